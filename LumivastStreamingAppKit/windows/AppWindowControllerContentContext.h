#pragma once

#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"

#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

class AppWindowContentViewControllerCoordinator;

// Where a new main window's content comes from. A value: copies share the restored
// coordinator, and the last copy releases it.
class AppWindowControllerContentContext {
public:
    // The content of a window that went into picture-in-picture, with its pages and players,
    // comes back in this window and keeps its service set.
    struct Restore {
        std::shared_ptr<AppWindowContentViewControllerCoordinator> coordinator;
    };
    // New content with a new service set; the configuration is there when a page opened the
    // window, none for a window the user or the launch opened.
    struct NewWindow {
        std::optional<WebViewConfiguration> configuration;
    };

    static AppWindowControllerContentContext restore(std::shared_ptr<AppWindowContentViewControllerCoordinator> coordinator)
    {
        return AppWindowControllerContentContext(Restore{std::move(coordinator)});
    }
    static AppWindowControllerContentContext newWindow(std::optional<WebViewConfiguration> configuration = std::nullopt)
    {
        return AppWindowControllerContentContext(NewWindow{configuration});
    }

    const Restore* asRestore() const { return std::get_if<Restore>(&m_value); }
    const NewWindow* asNewWindow() const { return std::get_if<NewWindow>(&m_value); }

    // A new per-window service set is made exactly for new content.
    bool makesNewServiceSet() const { return asNewWindow() != nullptr; }
    // Only a window opened by the user or the launch may open the channel selector at start.
    bool isUnconfiguredNewWindow() const
    {
        const NewWindow* newWindow = asNewWindow();
        return newWindow && !newWindow->configuration;
    }

private:
    explicit AppWindowControllerContentContext(std::variant<Restore, NewWindow> value) : m_value(std::move(value)) {}
    std::variant<Restore, NewWindow> m_value;
};

} // namespace lumivast
