#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast::platform {

// As Url::fromString() for a text that may hold letters beyond ASCII, as a user types an
// address or a page shows one: a host with such letters becomes its ASCII form ("münchen.de"
// gives "xn--mnchen-3ya.de"), every other such character its UTF-8 percent-encoding, and the
// rest stays as written. Empty where Url::fromString() refuses the text for anything else (a
// blank of any script included), and for a host that has no ASCII form.
std::optional<Url> internationalUrl(const QString& text);

} // namespace lumivast::platform
