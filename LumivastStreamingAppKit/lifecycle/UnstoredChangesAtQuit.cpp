/*
 * Decides whether a requested quit may go ahead while changes are not in their file. confirmQuit()
 * keeps the reply, answers at once when nothing is unstored, and otherwise starts one settling
 * whose callbacks either answer or show the question through ask(). Each path to an answer ends in
 * answer(), which uses the reply up. The shared round number ties the callbacks to the settling
 * that started them; dismiss() and destruction make them stale.
 */
#include "LumivastStreamingAppKit/lifecycle/UnstoredChangesAtQuit.h"

#include "LumivastStreamingAppKit/widgets/StorageMessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace lumivast {

UnstoredChangesAtQuit::UnstoredChangesAtQuit(WindowProvider currentWindow, std::chrono::milliseconds patience)
    : m_currentWindow(std::move(currentWindow)), m_patience(patience)
{
}

UnstoredChangesAtQuit::~UnstoredChangesAtQuit()
{
    dismiss();
}

QMessageBox* UnstoredChangesAtQuit::question() const
{
    return m_question.data();
}

void UnstoredChangesAtQuit::dismiss()
{
    // A settling still under way finds another round number and drops its callbacks.
    ++*m_round;
    m_settling = false;
    m_reply = nullptr;
    if (QMessageBox* box = m_question.data()) {
        m_question = nullptr;
        // Signals are cut before the close, so that closing cannot reach the click handler.
        box->disconnect();
        box->close();
        delete box;
    }
}

void UnstoredChangesAtQuit::confirmQuit(std::function<void(bool quit)> reply)
{
    // The newer reply replaces one still waiting, and the replaced reply is never called.
    m_reply = std::move(reply);
    if (QMessageBox* box = m_question.data()) {
        box->show();
        box->raise();
        box->activateWindow();
        return;
    }
    if (m_settling)
        return;
    if (!RealmPersistenceService::anyUnstoredChanges()) {
        answer(true);
        return;
    }
    // Set before the call below, so that a callback run right away can reset it without being
    // overwritten.
    m_settling = true;
    const int round = ++*m_round;
    const std::weak_ptr<int> rounds = m_round;
    // The first settling gets round 1; a dismiss() makes it 2, so callbacks holding 1 no longer
    // match. The weak pointer expires with the object, which is why current() must be asked before
    // a callback touches this.
    const auto current = [rounds, round] {
        const std::shared_ptr<int> now = rounds.lock();
        return now && *now == round;
    };
    RealmPersistenceService::settleBeforeQuitting(
        m_patience,
        [this, current](const RealmPersistenceService::UnstoredAtQuit& unstored) {
            if (!current())
                return;
            m_settling = false;
            if (unstored.stored)
                answer(true);
            else
                ask(unstored);
        },
        [this, current] {
            // Stored while the question shows: nothing stands in the way of the quit asked for.
            if (!current() || !m_question)
                return;
            QMessageBox* box = m_question.data();
            m_question = nullptr;
            box->disconnect();
            box->close();
            answer(true);
        });
}

QString UnstoredChangesAtQuit::explanation(const RealmPersistenceService::UnstoredAtQuit& unstored)
{
    QString text = unstored.cause.isEmpty()
        ? QStringLiteral("They are still being written to the channel database.")
        : QStringLiteral("They cannot be written to the channel database: %1.").arg(unstored.cause);
    if (unstored.keptIn) {
        text += QStringLiteral(" If you quit now, they are kept in \"%1\" and stored at the next start.").arg(*unstored.keptIn);
        text += QStringLiteral(" Keep the program running to have them stored as soon as that is solved.");
    } else {
        // Which places refused, and why, is said on standard output; here it would bury the choice.
        text += QStringLiteral(" They cannot be kept anywhere else either, so quitting now loses them.");
        text += QStringLiteral(" Keep the program running, solve that, and quit once they are stored.");
    }
    return text;
}

void UnstoredChangesAtQuit::ask(const RealmPersistenceService::UnstoredAtQuit& unstored)
{
    QWidget* window = m_currentWindow ? m_currentWindow() : nullptr;
    QMessageBox* box = makeStorageMessageBox(
        window, QStringLiteral("Your latest changes to channels and saved titles are not stored."), explanation(unstored));
    box->setObjectName(QStringLiteral("unstoredChangesQuestion"));
    // A question without a parent window has none to block, so it blocks the whole application
    // instead.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(title());
    QPushButton* keepRunning = box->addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole);
    QPushButton* quit = box->addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    keepRunning->setObjectName(QStringLiteral("keepRunning"));
    quit->setObjectName(QStringLiteral("quitAnyway"));
    // Closing the question, Return and Escape all keep the work: only a deliberate choice loses it.
    box->setDefaultButton(keepRunning);
    box->setEscapeButton(keepRunning);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [this, box, quit](QAbstractButton* clicked) {
        if (m_question != box)
            return;
        // Cleared before the answer, so a reply that calls confirmQuit() again does not find the
        // finished question.
        m_question = nullptr;
        if (clicked == quit)
            m_quitWithoutStoring = true;
        answer(clicked == quit);
    });
    m_question = box;
    box->show();
    box->raise();
    box->activateWindow();
    keepRunning->setFocus();
}

void UnstoredChangesAtQuit::answer(bool quit)
{
    // The reply is moved out before it is called: it runs at most once, and it may itself call
    // confirmQuit() and leave a new reply.
    if (std::function<void(bool)> reply = std::exchange(m_reply, nullptr))
        reply(quit);
}

} // namespace lumivast
