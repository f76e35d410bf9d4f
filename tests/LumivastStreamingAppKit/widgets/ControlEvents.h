#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumivast::test {

// Counts the mouse presses that reach it, by button.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QList<Qt::MouseButton> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.append(event->button()); }
};

// Pointer events as the application delivers them to one widget.
inline void enter(QWidget* widget)
{
    const QPointF inside(1, 1);
    QEnterEvent event(inside, inside, widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

inline void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonPress, widget->rect().center(), button);
}

inline void release(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonRelease, widget->rect().center(), button);
}

// A mouse event handed to a shown top-level window, which picks the widget under the pointer
// and sends enter and leave events as a user's pointer would.
inline void mouseInWindow(QWidget* topLevel, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    QWindow* window = topLevel->windowHandle();
    ASSERT_NE(window, nullptr);
    const Qt::MouseButtons held =
        (type == QEvent::MouseButtonPress) ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(type, at, at, topLevel->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// Colours compared channel by channel, with room for antialiasing and rounding.
inline ::testing::AssertionResult colorNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    const bool near = std::abs(actual.red() - expected.red()) <= tolerance
                      && std::abs(actual.green() - expected.green()) <= tolerance
                      && std::abs(actual.blue() - expected.blue()) <= tolerance
                      && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// What the widget and its children paint, on a transparent ground (grab() would lay the
// window background under a widget drawn on its own).
inline QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace lumivast::test
