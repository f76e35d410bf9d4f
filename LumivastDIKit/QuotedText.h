#pragma once

#include <string>
#include <string_view>

namespace lumivast::di {

// Text as a quoted literal for a log line, so that no quote, line break or control character
// in it can blur the line: "a" becomes "\"a\""; quotes (single ones too) and the backslash get a
// backslash; NUL, tab, line feed and carriage return read \0 \t \n \r; other ASCII controls read
// "\u{1B}" (two upper-case digits); other bytes (UTF-8 included) stay as they are. The one quoting
// of every library's log lines.
std::string quotedForLog(std::string_view text);

} // namespace lumivast::di
