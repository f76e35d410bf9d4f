#pragma once

namespace lumivast {

// Whether a page shows its editing controls (delete, reorder). A screen that has them keeps one
// observable property of it (platform::Property<EditMode>, first `off`) and hands copies of
// that property, which share the one value, to every part that reads or switches it.
enum class EditMode { on, off };

} // namespace lumivast
