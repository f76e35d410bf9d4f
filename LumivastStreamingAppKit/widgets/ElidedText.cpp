#include "LumivastStreamingAppKit/widgets/ElidedText.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace lumivast {

namespace {

constexpr char kFilterName[] = "elidedTextFilter";

// Kept by the label: the whole text, cut again on every change of what decides the cut.
class ElidedTextFilter : public QObject {
public:
    explicit ElidedTextFilter(QLabel& label) : QObject(&label), m_label(label)
    {
        setObjectName(QString::fromLatin1(kFilterName));
        label.installEventFilter(this);
    }

    void setText(const QString& text)
    {
        m_text = text;
        cut();
    }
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
        m_label.setText(m_label.fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(room, 0)));
        m_cutting = false;
    }

    QLabel& m_label;
    QString m_text;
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
        filter = new ElidedTextFilter(label);
    label.setWordWrap(false);
    filter->setText(text);
    if (toolTipOwner)
        toolTipOwner->setToolTip(text);
}

QString elidedTextSource(const QLabel& label)
{
    const ElidedTextFilter* filter = filterOf(label);
    return filter ? filter->text() : QString();
}

} // namespace lumivast
