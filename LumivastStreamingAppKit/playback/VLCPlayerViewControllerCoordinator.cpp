#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"

#include <QStackedWidget>

namespace lumivast {

void VLCPlayerViewControllerCoordinator::start()
{
    if (viewController())
        return;
    std::unique_ptr<VLCPlayerViewController> player = VLCPlayerViewController::instantiate(QStringLiteral("VLCPlayer"));
    player->setViewModel(m_factory->makeViewModel());
    VLCPlayerViewController* made = player.release();
    setViewController(made);
    if (auto* tabs = qobject_cast<QStackedWidget*>(m_rootViewController.data()))
        tabs->addWidget(made);
}

} // namespace lumivast
