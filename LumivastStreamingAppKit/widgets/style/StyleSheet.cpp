/*
 * Turns the typed looks into Qt style sheet text and sets it on widgets. A SheetRule becomes a run
 * of declarations, block() wraps them in a selector, and each widget overload hands over the
 * finished string in a single setStyleSheet call. That call replaces the widget's earlier sheet,
 * so two looks applied to one widget do not add up: the last one stays. Labels go through their
 * font and palette instead, and documents through their default sheet.
 */
#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace lumivast::style {

namespace {

QString px(int value)
{
    return QString::number(value) + QStringLiteral("px");
}

// Top, right, bottom, left: the order a style sheet reads four lengths in.
QString lengths(const QMargins& margins)
{
    return px(margins.top()) + u' ' + px(margins.right()) + u' ' + px(margins.bottom()) + u' ' + px(margins.left());
}

// Writes the fields that are set, parted by spaces; a rule with none set gives an empty string.
// White text with a corner radius of 4 gives "color: rgb(255, 255, 255); border-radius: 4px;".
QString declarations(const SheetRule& rule)
{
    QString out;
    const auto add = [&out](const QString& property, const QString& value) {
        if (!out.isEmpty())
            out += u' ';
        out += property + QStringLiteral(": ") + value + u';';
    };
    if (rule.text)
        add(QStringLiteral("color"), cssColor(*rule.text));
    // A clear colour is still a set one: it writes "background: transparent", while an unset field
    // writes nothing.
    if (rule.background)
        add(QStringLiteral("background"), cssColor(*rule.background));
    // A border of width 0 writes "border: none" and so removes a frame; an unset border leaves the
    // frame alone.
    if (rule.border) {
        add(QStringLiteral("border"), rule.border->width == 0
                                          ? QStringLiteral("none")
                                          : px(rule.border->width) + QStringLiteral(" solid ") + cssColor(rule.border->color));
    }
    if (rule.cornerRadius != 0)
        add(QStringLiteral("border-radius"), px(rule.cornerRadius));
    // Null means all four margins are 0; one non-zero side is enough to write all four.
    if (!rule.padding.isNull())
        add(QStringLiteral("padding"), lengths(rule.padding));
    if (rule.fontPixelSize != 0)
        add(QStringLiteral("font-size"), px(rule.fontPixelSize));
    if (rule.fontWeight != 0)
        add(QStringLiteral("font-weight"), QString::number(rule.fontWeight));
    if (rule.letterSpacing != 0)
        add(QStringLiteral("letter-spacing"), px(rule.letterSpacing));
    if (rule.underline)
        add(QStringLiteral("text-decoration"), QStringLiteral("underline"));
    return out;
}

QString block(const QString& selector, const QString& body)
{
    return selector + QStringLiteral(" { ") + body + QStringLiteral(" }");
}

QString scrollBarRules(const ScrollBarSheet& sheet)
{
    const QString page = sheet.page ? cssColor(*sheet.page) : QStringLiteral("none");
    // The zero height of the add and sub lines is what removes the arrows.
    return block(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background: transparent; width: %1; margin: %2;")
                                                            .arg(px(sheet.width), lengths(sheet.margin)))
           + block(QStringLiteral("QScrollBar::handle:vertical"),
                   QStringLiteral("background: %1; border-radius: %2; min-height: %3;")
                       .arg(cssColor(sheet.handle), px(sheet.handleRadius), px(sheet.handleMinHeight)))
           + block(QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"), QStringLiteral("height: 0;"))
           + block(QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"),
                   QStringLiteral("background: %1;").arg(page));
}

} // namespace

QString cssColor(const QColor& color)
{
    // Alpha is tested first, so a fully clear colour loses its red, green and blue here.
    if (color.alpha() == 0)
        return QStringLiteral("transparent");
    if (color.alpha() == 255)
        return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
    // A sheet reads an alpha of 0 to 1 as a fraction: 1 of 255 is written as one.
    const QString alpha = color.alpha() == 1 ? QStringLiteral("0.004") : QString::number(color.alpha());
    // Alpha goes out on the 0 to 255 scale: black at 128 becomes "rgba(0, 0, 0, 128)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

void apply(QWidget& widget, const SheetRule& rule, const QString& selector)
{
    widget.setStyleSheet(selector.isEmpty() ? declarations(rule) : block(selector, declarations(rule)));
}

void apply(QWidget& widget, const ButtonSheet& sheet)
{
    // The selector names the widget's class, so the kind must match the button it is applied to,
    // or no block takes effect.
    const QString kind = sheet.kind == ButtonSheet::Kind::toolButton ? QStringLiteral("QToolButton") : QStringLiteral("QPushButton");
    SheetRule normal = sheet.normal;
    // A normal state without a border gets width 0, hence "border: none" in place of the style's
    // own frame. Hover and pressed get no such default and state only what they change.
    if (!normal.border)
        normal.border = Border{};
    QString text = block(kind, declarations(normal));
    if (sheet.hover)
        text += block(kind + QStringLiteral(":hover"), declarations(*sheet.hover));
    // Pressed comes after hover: a button held down under the pointer matches both, and the later
    // of two equally specific rules wins.
    if (sheet.pressed)
        text += block(kind + QStringLiteral(":pressed"), declarations(*sheet.pressed));
    widget.setStyleSheet(text);
}

void apply(QWidget& widget, const ScrollBarSheet& sheet)
{
    widget.setStyleSheet(scrollBarRules(sheet));
}

// Text and scroll bar rules go into one string because a second setStyleSheet would discard the
// first.
void apply(QWidget& widget, const TextBrowserSheet& sheet)
{
    widget.setStyleSheet(block(QStringLiteral("QTextBrowser"),
                               QStringLiteral("background: transparent; color: %1;").arg(cssColor(sheet.text)))
                         + scrollBarRules(sheet.scrollBar));
}

void apply(QWidget& widget, const ToolBarSheet& sheet, const QString& selector)
{
    // The bottom line comes after "border: none", which would otherwise take it away.
    widget.setStyleSheet(block(selector, QStringLiteral("background: %1; border: none; border-bottom: 1px solid %2; spacing: %3; padding: %4px %5px;")
                                             .arg(cssColor(sheet.background), cssColor(sheet.bottomLine), px(sheet.spacing))
                                             .arg(sheet.padding.top())
                                             .arg(sheet.padding.left())));
}

// Qt uses the default sheet when HTML is put into the document, so this must run before the
// content is set.
void apply(QTextDocument& document, const DocumentSheet& sheet)
{
    document.setDefaultStyleSheet(block(QStringLiteral("body"), QStringLiteral("color: %1;").arg(cssColor(sheet.body)))
                                  + u' ' + block(QStringLiteral("a"), QStringLiteral("color: %1;").arg(cssColor(sheet.link))));
}

// Starts from the label's current font and palette, so family and other roles survive. Bold is
// written either way: false also takes away an earlier bold.
void apply(QLabel& label, const LabelText& text)
{
    QFont font = label.font();
    if (text.pointSize != 0)
        font.setPointSize(text.pointSize);
    font.setBold(text.bold);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, text.color);
    label.setPalette(palette);
}

void clearBackground(QWidget& widget, const QString& selector)
{
    apply(widget, SheetRule{.background = palette::clear()}, selector);
}

} // namespace lumivast::style
