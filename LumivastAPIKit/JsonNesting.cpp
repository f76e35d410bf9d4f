/*
 * Scans JSON text once, byte by byte, tracking bracket depth without checking that the text is
 * well formed.
 */
#include "LumivastAPIKit/JsonNesting.h"

namespace lumivast::api {

bool jsonNestingWithin(const QByteArray& json, int maximumDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a maximum of 2, "[[" passes and the third bracket of "[[[" returns false.
            if (++depth > maximumDepth)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace lumivast::api
