#pragma once

namespace lumivast {

// Whether the toolbar strip under the channel selector's pages takes room. One observable
// property of it (platform::Property<ToolbarState>) exists per selector, shared by the
// selector's root and its toolbar.
enum class ToolbarState { visible, hidden };

} // namespace lumivast
