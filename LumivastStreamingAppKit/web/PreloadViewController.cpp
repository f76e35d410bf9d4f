/*
 * Builds the widget tree of the loading cover: a centred container with a label above a progress
 * bar. It sets no text or progress itself; the page does that through the accessors.
 */
#include "LumivastStreamingAppKit/web/PreloadViewController.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace lumivast {

namespace {
const StoryboardScene<PreloadViewController> scene(storyboardIdentifier<PreloadViewController>());
}

PreloadViewController::PreloadViewController(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_containerView = new QWidget(this);
    // Equal stretches above and below share the spare height, which keeps the container in the
    // middle.
    layout->addStretch();
    layout->addWidget(m_containerView, 0, Qt::AlignCenter);
    layout->addStretch();

    auto* containerLayout = new QVBoxLayout(m_containerView);
    m_domainLabel = new QLabel(m_containerView);
    m_domainLabel->setAlignment(Qt::AlignCenter);
    // Otherwise QLabel guesses the format and could render markup found in the text.
    m_domainLabel->setTextFormat(Qt::PlainText);
    m_progressIndicator = new QProgressBar(m_containerView);
    m_progressIndicator->setRange(0, 100);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedWidth(240);
    containerLayout->addWidget(m_domainLabel);
    containerLayout->addWidget(m_progressIndicator);

    setAutoFillBackground(true);
}

} // namespace lumivast
