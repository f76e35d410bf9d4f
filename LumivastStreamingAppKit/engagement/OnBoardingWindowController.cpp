/*
 * Builds the onboarding's top-level widget and hands it to the base class, from which close() and
 * the destructor fetch it again, doing nothing if there is none.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"

#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

namespace lumivast {

namespace {

const StoryboardScene<OnBoardingWindowController> scene(QStringLiteral("OnBoarding"));

} // namespace

OnBoardingWindowController::OnBoardingWindowController()
{
    auto* window = new QWidget;
    // The style rule below selects by this name, so the two must change together; the selector
    // keeps the background off the child widgets.
    window->setObjectName(QStringLiteral("OnBoardingWindow"));
    window->setWindowTitle(platform::Bundle::main().name());
    window->setFixedSize(windowSize);
    style::apply(*window, style::SheetRule{.background = style::onboardingPage::standard().windowBackground}, QStringLiteral("#OnBoardingWindow"));
    window->setAttribute(Qt::WA_StyledBackground);
    // At the first start it is the only window: Escape pressed by mistake would leave none.
    platform::closeOnClosingKeys(*window, {}, platform::ClosingKeySet::closeKeyOnly);
    setWindow(window);
}

OnBoardingWindowController::~OnBoardingWindowController()
{
    if (QWidget* window = this->window())
        window->hide();
}

void OnBoardingWindowController::close()
{
    // QWidget::close() hides the widget and deletes it only under WA_DeleteOnClose, which is not
    // set here.
    if (QWidget* window = this->window())
        window->close();
}

} // namespace lumivast
