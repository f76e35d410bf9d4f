#pragma once

#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace lumivast {

// A quit the user asks for (a menu, Ctrl+Q, the tray, the last window closing) while changes to
// the channels and saved titles are not in their file: the program gives them one more attempt,
// and when that does not store them it keeps them in a side file and asks, over the current
// window, whether to quit. The question says what keeps them from the file, where they are kept
// for the next start (or that quitting loses them), and offers to keep running, its default
// (Return, Escape), or to quit. A quit that cannot ask (a signal) does not come here. Main thread
// only.
class UnstoredChangesAtQuit {
public:
    using WindowProvider = std::function<QWidget*()>;
    // The words of the question's window, which tests find it by.
    static QString title() { return QStringLiteral("Changes Not Stored"); }

    explicit UnstoredChangesAtQuit(WindowProvider currentWindow,
                                   std::chrono::milliseconds patience = RealmPersistenceService::lastWriteWait);
    ~UnstoredChangesAtQuit();
    UnstoredChangesAtQuit(const UnstoredChangesAtQuit&) = delete;
    UnstoredChangesAtQuit& operator=(const UnstoredChangesAtQuit&) = delete;

    // Calls `reply` with true to quit: at once when every change is stored, once they are stored
    // meanwhile (the question, if shown, closes), or when the user chooses to quit; with false
    // when the user keeps the program running. A call while the question shows brings it
    // forward, and the latest reply is the one answered.
    void confirmQuit(std::function<void(bool quit)> reply);
    // Whether the user chose to quit while changes were not stored (they are kept already).
    bool quitWithoutStoring() const { return m_quitWithoutStoring; }
    // The question on show, if any.
    QMessageBox* question() const;
    // Closes the question without an answer (the program ends another way).
    void dismiss();

    // The question's explanation for what settling gave.
    static QString explanation(const RealmPersistenceService::UnstoredAtQuit& unstored);

private:
    void ask(const RealmPersistenceService::UnstoredAtQuit& unstored);
    void answer(bool quit);

    WindowProvider m_currentWindow;
    std::chrono::milliseconds m_patience;
    std::function<void(bool)> m_reply;
    bool m_settling = false;
    bool m_quitWithoutStoring = false;
    QPointer<QMessageBox> m_question;
    // Tells late answers of an earlier settling, or of one that outlived this object, apart.
    std::shared_ptr<int> m_round = std::make_shared<int>(0);
};

} // namespace lumivast
