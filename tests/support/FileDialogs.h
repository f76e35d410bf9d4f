#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

namespace lumivast::test {

// Waits for the modal file dialog, hands it to `answer`, and gives up after a while so that a
// dialog that never shows cannot hang the test.
inline void whenThePanelShows(std::function<void(QFileDialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer), attempts = 0]() mutable {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (panel || ++attempts > 500) {
            timer->stop();
            timer->deleteLater();
        }
        if (panel)
            answer(*panel);
    });
    timer->start();
}

} // namespace lumivast::test
