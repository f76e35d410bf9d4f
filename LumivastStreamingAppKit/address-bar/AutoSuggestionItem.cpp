#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"

#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPointer>

namespace lumivast {

QColor AutoSuggestionItem::highlightColor()
{
    return style::suggestionList().rowHighlight;
}

AutoSuggestionItem::AutoSuggestionItem(QWidget* parent) : QWidget(parent)
{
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
        if (!row || row->m_highlightShown == isHighlighted)
            return;
        row->m_highlightShown = isHighlighted;
        row->update();
    }));
}

void AutoSuggestionItem::paintEvent(QPaintEvent*)
{
    if (!m_highlightShown && !m_hovered)
        return;
    QColor fill = highlightColor();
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
    update();
    QWidget::leaveEvent(event);
}

} // namespace lumivast
