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

// Answers the panel with `file`, as a user who types its full path. The panel fills its name
// field only while that field has no focus (it keeps what a user is typing), and the field takes
// the focus as soon as the panel's window is active: whether that happened before the answer
// depends on the machine's load, so the focus goes first. A panel that still shows after the
// answer refused it; it is cancelled so that the test fails instead of waiting for ever.
inline void chooseFile(QFileDialog& panel, const QString& file)
{
    if (QWidget* focused = panel.focusWidget())
        focused->clearFocus();
    panel.selectFile(file);
    static_cast<QDialog&>(panel).accept();
    if (panel.isVisible())
        panel.reject();
}

} // namespace lumivast::test
