/*
 * Turns arbitrary text into JavaScript source, with one character loop escaping whatever ends up
 * in a string literal and one identifier test deciding whether a name may stand bare or must fall
 * back to such a literal.
 */
#include "Quillet/JavaScriptLiteral.h"

namespace quillet {

QString javaScriptStringContent(const QString& text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c == quote || c == u'\\')
            out += u'\\', out += c;
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == u'<' || u == u'>'
                 || u == u'"' || u == u'\'' || u == u'`')
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString javaScriptStringLiteral(const QString& text, QChar quote)
{
    return quote + javaScriptStringContent(text, quote) + quote;
}

bool isJavaScriptIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'$';
        const bool digit = u >= u'0' && u <= u'9';
        // A digit counts only after the first character: a1 passes, while 1a fails and is accessed
        // as ["1a"].
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString javaScriptMemberAccess(const QString& name)
{
    return isJavaScriptIdentifier(name) ? QStringLiteral(".") + name
                                        : QStringLiteral("[") + javaScriptStringLiteral(name) + QStringLiteral("]");
}

QString javaScriptPropertyKey(const QString& name)
{
    return isJavaScriptIdentifier(name) ? name : javaScriptStringLiteral(name);
}

} // namespace quillet
