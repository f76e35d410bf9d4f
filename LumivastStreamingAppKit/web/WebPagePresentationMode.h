#pragma once

#include <variant>

namespace lumivast {

// How a web page is presented; a page keeps the mode it was made with for its whole life.
class WebPagePresentationMode {
public:
    // A window of its own with this content size.
    struct Popup {
        double width = 0;
        double height = 0;
        bool operator==(const Popup&) const = default;
    };
    // The content of a browsing tab.
    struct Tab {
        bool operator==(const Tab&) const = default;
    };

    static WebPagePresentationMode popup(double width, double height) { return {Popup{width, height}}; }
    static WebPagePresentationMode tab() { return {Tab{}}; }

    const Popup* asPopup() const { return std::get_if<Popup>(&m_value); }
    bool isTab() const { return std::holds_alternative<Tab>(m_value); }

    bool operator==(const WebPagePresentationMode&) const = default;

private:
    WebPagePresentationMode(std::variant<Popup, Tab> value) : m_value(value) {}
    std::variant<Popup, Tab> m_value;
};

} // namespace lumivast
