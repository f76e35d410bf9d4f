#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class GeneralPreferencesControllerFactory;

// Adds the general pane to the preferences window's tabs, once. On release it writes
// "--- Deinit General prefs coordinator" to standard output. Main thread only.
class GeneralPreferencesViewControllerCoordinator : public ViewControllerCoordinator {
public:
    explicit GeneralPreferencesViewControllerCoordinator(std::shared_ptr<GeneralPreferencesControllerFactory> factory);
    ~GeneralPreferencesViewControllerCoordinator() override;

    QWidget* rootViewController() const { return m_rootViewController; }

    // The first start makes the pane and, when the root is a tab controller, adds it as the next
    // tab with the general icon; later starts do nothing.
    void start() override;

private:
    std::shared_ptr<GeneralPreferencesControllerFactory> m_factory;
    QPointer<QWidget> m_rootViewController;
};

} // namespace lumivast
