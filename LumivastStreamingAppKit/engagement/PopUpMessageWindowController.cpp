#include "LumivastStreamingAppKit/engagement/PopUpMessageWindowController.h"

#include "LumivastStreamingAppKit/engagement/PopUpMessageViewController.h"
#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<PopUpMessageWindowController> scene(QStringLiteral("PopUpMessage"));

// Closing the window is the content's close control: the caller must hear of it, since the
// engagement flow waits for the message before it shows anything else.
class PopUpMessageWindow : public QWidget {
public:
    PopUpMessageWindow()
    {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setWindowTitle(QString());
        platform::closeOnClosingKeys(*this, [this] {
            if (auto* content = findChild<PopUpMessageViewController*>())
                content->closeButtonPressed();
        });
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (auto* content = findChild<PopUpMessageViewController*>())
            content->closeButtonPressed();
        event->accept();
    }
    // Hidden by something else than the user (its sheet's window closed or was hidden).
    void hideEvent(QHideEvent* event) override
    {
        if (!event->spontaneous()) {
            if (auto* content = findChild<PopUpMessageViewController*>())
                content->windowDidHide();
        }
        QWidget::hideEvent(event);
    }
};

} // namespace

PopUpMessageWindowController::PopUpMessageWindowController()
{
    auto* window = new PopUpMessageWindow;
    window->setObjectName(QStringLiteral("PopUpMessageWindow"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new PopUpMessageViewController(window));
    setWindow(window);
}

PopUpMessageWindowController::~PopUpMessageWindowController()
{
    if (QWidget* window = this->window())
        window->hide();
}

PopUpMessageViewController* PopUpMessageWindowController::popUpMessageViewController() const
{
    QWidget* window = this->window();
    return window ? window->findChild<PopUpMessageViewController*>() : nullptr;
}

} // namespace lumivast
