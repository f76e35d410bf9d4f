/*
 * Shows a web suggestion as a row of icon and text. The constructor creates both labels and lays
 * them out; configure() then fills them from a view model and hands on its highlight property.
 */
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItem.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lumivast {

WebAutoCompleteCollectionViewItem::WebAutoCompleteCollectionViewItem(QWidget* parent)
    : AutoSuggestionItem(parent)
    , m_iconImageView(new QLabel(this))
    , m_suggestionLabel(new QLabel(this))
{
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_suggestionLabel->setObjectName(QStringLiteral("suggestionLabel"));
    layOutSuggestionRow(this, m_iconImageView, m_suggestionLabel);
}

bool WebAutoCompleteCollectionViewItem::configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel)
{
    const auto web = std::dynamic_pointer_cast<WebAutoCompleteCollectionViewItemViewModel>(viewModel);
    // A null model or one of another kind is turned away before either label changes, so the row
    // keeps its earlier content.
    if (!web)
        return false;
    showSuggestionRowIcon(m_iconImageView, web->icon());
    m_suggestionLabel->setText(web->label());
    followHighlight(web->mouseInside);
    return true;
}

} // namespace lumivast
