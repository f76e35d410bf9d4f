/*
 * Holds what a suggestion row needs whatever its content: the view model, the highlight flag and
 * the hover flag. setViewModel() ends the old subscriptions and calls the derived row's
 * configure(), which can use followHighlight() to track the view model's flag. A change there is
 * stored, repainted and announced to assistive technology, and the accessible interface reads the
 * same stored flag as paintEvent().
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"

#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QPainter>
#include <QPointer>

#include <mutex>

namespace lumivast {

namespace {

// A row reads as an item of the list, by what it shows; the row the keys chose is the selected
// one (the keyboard stays in the field above); its press opens it as a click does.
class AutoSuggestionItemAccessible : public QAccessibleWidget {
public:
    explicit AutoSuggestionItemAccessible(AutoSuggestionItem* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        // A name set on the widget itself wins; the labels' text stands in only when there is
        // none.
        if (kind != QAccessible::Name || !own.isEmpty())
            return own;
        return platform::textOfLabels(*row());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isHighlightShown();
        return state;
    }

    // Replaces the base class's list, so pressing is the one action offered.
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            emit row()->openRequested();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because rowFactory() creates this interface only for an AutoSuggestionItem.
    AutoSuggestionItem* row() const { return static_cast<AutoSuggestionItem*>(object()); }
};

QAccessibleInterface* rowFactory(const QString& /*className*/, QObject* object)
{
    if (auto* row = qobject_cast<AutoSuggestionItem*>(object))
        return new AutoSuggestionItemAccessible(row);
    // Null leaves other objects to the remaining factories.
    return nullptr;
}

} // namespace

QColor AutoSuggestionItem::highlightColor()
{
    return style::suggestionList().rowHighlight;
}

AutoSuggestionItem::AutoSuggestionItem(QWidget* parent) : QWidget(parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(rowFactory); });
    QPalette text = palette();
    text.setColor(QPalette::WindowText, style::suggestionList().text);
    setPalette(text);
}

void AutoSuggestionItem::setViewModel(std::shared_ptr<AutoSuggestionCellViewModel> viewModel)
{
    m_subscriptions.dispose();
    m_viewModel = std::move(viewModel);
    if (m_viewModel)
        configure(m_viewModel);
}

void AutoSuggestionItem::followHighlight(const platform::Property<bool>& highlighted)
{
    const QPointer<AutoSuggestionItem> row(this);
    m_subscriptions.add(highlighted.observe([row](bool isHighlighted) {
        // Observing reports the current value at once, so a new row whose flag is false stops here
        // without a repaint or an announcement. A reused row that was highlighted goes from true
        // to false and continues.
        if (!row || row->m_highlightShown == isHighlighted)
            return;
        row->m_highlightShown = isHighlighted;
        row->update();
        // A screen reader hears the row the keys chose, as the bar above shows it.
        QAccessible::State changed;
        // Marks which state changed, not its new value. A reader gets the value from state(), so
        // m_highlightShown has to be set before the event is sent.
        changed.selected = true;
        QAccessibleStateChangeEvent event(row.data(), changed);
        QAccessible::updateAccessibility(&event);
        if (isHighlighted) {
            QAccessibleEvent selection(row.data(), QAccessible::Selection);
            QAccessible::updateAccessibility(&selection);
        }
    }));
}

void AutoSuggestionItem::paintEvent(QPaintEvent*)
{
    if (!m_highlightShown && !m_hovered)
        return;
    QColor fill = highlightColor();
    // Hover alone gets half the opacity: an alpha of 0.4 becomes 0.2. A highlighted row keeps the
    // full colour under the pointer.
    if (!m_highlightShown)
        fill.setAlphaF(fill.alphaF() * 0.5);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
}

void AutoSuggestionItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AutoSuggestionItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Without a repaint the faint fill would stay on screen after the pointer has left.
    update();
    QWidget::leaveEvent(event);
}

} // namespace lumivast
