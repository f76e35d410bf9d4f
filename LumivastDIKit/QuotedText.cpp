/*
 * Builds the quoted form in one pass over the bytes, with no knowledge of multi-byte characters.
 */
#include "LumivastDIKit/QuotedText.h"

#include <cstdio>

namespace lumivast::di {

std::string quotedForLog(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (const char character : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it would
        // pass the c < 0x20 test and be escaped.
        const auto c = static_cast<unsigned char>(character);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%02X}", c);
                out += escaped;
            } else {
                out += character;
            }
        }
    }
    return out + "\"";
}

} // namespace lumivast::di
