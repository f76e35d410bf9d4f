#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

class QLabel;
class QTextDocument;
class QWidget;

namespace lumivast::style {

// Qt style sheets written from typed looks: the only place a widget is given a style sheet, so
// that no colour or sheet text is spelled out in a screen. A field left unset writes nothing and
// the widget keeps what its palette and font give it.

// A line around a box; a width of 0 is "no border".
struct Border {
    int width = 0;
    QColor color = {};
};

// The look of one selector: each field that is set becomes one declaration.
struct SheetRule {
    std::optional<QColor> text = std::nullopt;
    std::optional<QColor> background = std::nullopt;
    std::optional<Border> border = std::nullopt;
    int cornerRadius = 0;
    QMargins padding = {};
    int fontPixelSize = 0;
    int fontWeight = 0; // as in a style sheet: 600, 700 for bold
    int letterSpacing = 0;
    bool underline = false;
};

// A push or tool button, with what changes while the pointer is over it and while it is down.
struct ButtonSheet {
    enum class Kind { pushButton, toolButton };
    Kind kind = Kind::pushButton;
    SheetRule normal = {};
    std::optional<SheetRule> hover = std::nullopt;
    std::optional<SheetRule> pressed = std::nullopt;
};

// A vertical scroll bar with no arrows: a track, a rounded handle and its margins.
struct ScrollBarSheet {
    int width = 10;
    QMargins margin = {};
    QColor handle = {};
    int handleRadius = 0;
    int handleMinHeight = 24;
    std::optional<QColor> page = std::nullopt; // unset: no brush behind the handle
};

// A text browser's text over a clear background, with its own scroll bar.
struct TextBrowserSheet {
    QColor text = {};
    ScrollBarSheet scrollBar = {};
};

// A rich text's colours where its own markup gives none: the body and the links.
struct DocumentSheet {
    QColor body = {};
    QColor link = {};
};

// A tool bar: its fill, a line under it, the room between and around its items.
struct ToolBarSheet {
    QColor background = {};
    QColor bottomLine = {};
    int spacing = 0;
    QMargins padding = {};
};

// A label's text as its font and palette give it, for the labels that size with the desktop's
// font: a colour, a point size (0: the font's own) and bold or not.
struct LabelText {
    QColor color = {};
    int pointSize = 0;
    bool bold = false;
};

// A colour as a style sheet writes it: "transparent", "rgb(r, g, b)" or "rgba(r, g, b, a)"
// with the alpha from 2 to 255 (an alpha of 1 as the fraction it is).
QString cssColor(const QColor& color);

// The sheet applies to the selector when one is given ("#name", "QLabel#name"), otherwise
// to the widget and everything inside it.
void apply(QWidget& widget, const SheetRule& rule, const QString& selector = {});
void apply(QWidget& widget, const ButtonSheet& sheet);
void apply(QWidget& widget, const ScrollBarSheet& sheet);
void apply(QWidget& widget, const TextBrowserSheet& sheet);
void apply(QWidget& widget, const ToolBarSheet& sheet, const QString& selector);
void apply(QTextDocument& document, const DocumentSheet& sheet);
void apply(QLabel& label, const LabelText& text);

// A clear background for the widget and what it holds, or for the selector when given.
void clearBackground(QWidget& widget, const QString& selector = {});

} // namespace lumivast::style
