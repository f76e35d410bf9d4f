#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast {

class GeneralGlobalPreferencesViewController;

// What the general pane's coordinator is made from.
class GeneralPreferencesControllerFactory {
public:
    virtual ~GeneralPreferencesControllerFactory() = default;

    // The controller the pane is added to as a tab; none once Qt has deleted it.
    virtual QWidget* rootViewController() const = 0;
    virtual std::unique_ptr<GeneralGlobalPreferencesViewController> makeGeneralPreferencesViewController() const = 0;
};

class LVGeneralPreferencesControllerFactory : public GeneralPreferencesControllerFactory {
public:
    explicit LVGeneralPreferencesControllerFactory(QWidget* rootViewController) : m_rootViewController(rootViewController) {}

    QWidget* rootViewController() const override { return m_rootViewController; }
    // From the "GlobalPreferences" storyboard.
    std::unique_ptr<GeneralGlobalPreferencesViewController> makeGeneralPreferencesViewController() const override;

private:
    QPointer<QWidget> m_rootViewController;
};

} // namespace lumivast
