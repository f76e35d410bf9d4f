#include "LumivastStreamingAppKit/widgets/ElidedText.h"

#include "LumivastStreamingAppKit/widgets/PlainText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>

namespace lumivast {

namespace {

constexpr char kFilterName[] = "elidedTextFilter";

// Kept by the label: the whole text, cut again on every change of what decides the cut.
class ElidedTextFilter : public QObject {
public:
    enum class Kind { oneLine, wholeLines };

    ElidedTextFilter(QLabel& label, Kind kind) : QObject(&label), m_label(label), m_kind(kind)
    {
        setObjectName(QString::fromLatin1(kFilterName));
        label.installEventFilter(this);
    }

    void setText(const QString& text, QWidget* toolTipOwner)
    {
        m_text = text;
        m_toolTipOwner = toolTipOwner;
        cut();
    }
    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_label) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
                cut();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void cut()
    {
        if (m_cutting)
            return;
        m_cutting = true;
        // A style sheet's font reaches the label's metrics only once it is polished.
        m_label.ensurePolished();
        const int room = m_label.contentsRect().width() - 2 * m_label.margin() - std::max(m_label.indent(), 0);
        if (m_kind == Kind::oneLine) {
            m_label.setText(m_label.fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(room, 0)));
        } else {
            const int height = m_label.contentsRect().height() - 2 * m_label.margin();
            const QString shown = wholeLines(m_text, m_label.font(), std::max(room, 0), std::max(height, 0));
            m_label.setText(shown);
            if (m_toolTipOwner)
                m_toolTipOwner->setToolTip(shown.simplified() == m_text.simplified() ? QString() : plainToolTip(m_text));
        }
        m_cutting = false;
    }

    // The lines of `text` wrapped to `width` that `height` holds, joined by line feeds; the last
    // one elided when text is left over.
    static QString wholeLines(const QString& text, const QFont& font, int width, int height)
    {
        const QFontMetrics metrics(font);
        const int fitting = metrics.lineSpacing() > 0 ? height / metrics.lineSpacing() : 0;
        if (fitting <= 0 || width <= 0 || text.isEmpty())
            return QString();
        QString flowing = text;
        flowing.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(flowing, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == fitting - 1) {
                // The last line that fits takes the rest, cut to its width.
                const QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            lines << flowing.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
        }
        layout.endLayout();
        return lines.join(u'\n');
    }

    QLabel& m_label;
    const Kind m_kind;
    QString m_text;
    QPointer<QWidget> m_toolTipOwner;
    bool m_cutting = false;
};

ElidedTextFilter* filterOf(const QLabel& label)
{
    // Only this file names a child so.
    return static_cast<ElidedTextFilter*>(label.findChild<QObject*>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly));
}

} // namespace

void showElidedText(QLabel& label, const QString& text, QWidget* toolTipOwner)
{
    ElidedTextFilter* filter = filterOf(label);
    if (!filter)
        filter = new ElidedTextFilter(label, ElidedTextFilter::Kind::oneLine);
    label.setWordWrap(false);
    label.setTextFormat(Qt::PlainText);
    filter->setText(text, nullptr);
    if (toolTipOwner)
        toolTipOwner->setToolTip(plainToolTip(text));
}

void showWholeLines(QLabel& label, const QString& text, QWidget* toolTipOwner)
{
    ElidedTextFilter* filter = filterOf(label);
    if (!filter) {
        filter = new ElidedTextFilter(label, ElidedTextFilter::Kind::wholeLines);
        // The lines are broken here, to the room the layout gives: a label sized by its text
        // would hold the layout at its full height and be cut by whatever comes below.
        label.setWordWrap(false);
        label.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    label.setTextFormat(Qt::PlainText);
    filter->setText(text, toolTipOwner);
}

QString elidedTextSource(const QLabel& label)
{
    const ElidedTextFilter* filter = filterOf(label);
    return filter ? filter->text() : QString();
}

} // namespace lumivast
