#pragma once

#include <QString>

#include <optional>

namespace lumivast::platform {

// A rectangle in the window system's coordinates, and its text form "{{x, y}, {w, h}}".
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    // Numbers in %g style, as short as reads back exactly: "{{0, -10}, {0.5, 1920}}".
    QString toString() const;
    // Reads leniently as the text form's readers do: the first four numbers in order, whatever
    // stands between them ("1 2 3 4" works); missing ones are 0. Empty when the text holds no
    // number or one out of range; callers wanting the classic zero rectangle use value_or({}).
    static std::optional<Rect> fromString(const QString& text);
};

} // namespace lumivast::platform
