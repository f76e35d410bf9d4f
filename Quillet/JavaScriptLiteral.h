#pragma once

#include <QString>

namespace quillet {

// Text pasted into a script is always written as a string literal, so that no value can end
// the literal and add code of its own. Quotes, backslashes, line breaks, U+2028/U+2029,
// control characters and "<" (no "</script>") are escaped; the result includes the quotes.
QString javaScriptStringLiteral(const QString& text, QChar quote = u'"');
// The same without the surrounding quotes, for templates that hold the quotes themselves.
QString javaScriptStringContent(const QString& text, QChar quote);

// Whether the text can stand as a bare property name (a plain identifier).
bool isJavaScriptIdentifier(const QString& text);
// `.name` for a plain identifier, `["name"]` otherwise.
QString javaScriptMemberAccess(const QString& name);
// `name` for a plain identifier, `"name"` otherwise: a key of an object literal.
QString javaScriptPropertyKey(const QString& name);

} // namespace quillet
