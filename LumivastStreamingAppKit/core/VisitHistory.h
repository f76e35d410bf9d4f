#pragma once

#include "LumivastStreamingAppKit/core/Navigation.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

namespace platform {
class UserDefaults;
}

// One visit. The identifier is for lists on screen only: every load makes new ones.
struct HistoryEntry {
    Navigation navigation;
    std::optional<QDateTime> date;
    QUuid uniqueIdentifier;
    QString title;

    // The form earlier versions stored it in.
    QVariantMap dictionary() const;
};

// The visit history of a settings store (newest first, one entry per address), kept in a
// database beside the store's file (databasePath()), so that a history of years costs neither
// memory nor a reading of every visit: a visit, a title or a menu of recent visits touches only
// the rows it needs. The main thread appends to the database's log; the log is folded into the
// file off the main thread.
//
// A history that earlier versions kept in the settings ("historyEntries", or "siteIdHistory"
// before that), or in a file of its own beside them, moves into the database when the first
// history of the store is made: at once, or once the first screen is up and then off the main
// thread, with the visits and titles made meanwhile recorded once it is in, newer than all of
// it. The old places lose it only once the database holds it.
//
// Main thread only. Histories made on one store share its database.
class VisitHistory {
public:
    // `resolver` serves the services that stored navigations need (local files). The store
    // must outlive the history.
    enum class Moving { atOnce, afterFirstScreen };
    VisitHistory(platform::UserDefaults& settings, std::shared_ptr<di::Resolver> resolver, Moving moving = Moving::atOnce);
    ~VisitHistory();
    VisitHistory(const VisitHistory&) = delete;
    VisitHistory& operator=(const VisitHistory&) = delete;

    // "<settings file without .plist>.history.sqlite"
    static QString databasePath(const QString& settingsFilePath);

    // Every entry with a new identifier; entries that no longer read back (a local file while
    // no local-files service is registered) are left out.
    QList<HistoryEntry> entries();
    // entries().mid(0, count), reading no more than it takes.
    QList<HistoryEntry> firstEntries(qsizetype count);
    // Replaces the history with `entries`, in their order.
    void save(const QList<HistoryEntry>& entries);
    // Moves the address to the front with the time of this visit, keeping its title.
    void add(const platform::Url& url, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Gives the newest entry of the address this title, and hands it to `titled` when it had
    // another one. Only the first of the entries that bear `title` stays when
    // `keepOnlyTheFrontOfTitle` (a site that gives many pages one title), unless it is the only one.
    void setTitle(const platform::Url& url, const QString& title, bool keepOnlyTheFrontOfTitle,
                  std::function<void(const HistoryEntry&)> titled = {});
    // Removes the newest entry of that address (of entries without one when none), then runs
    // `removed`; nothing when there is none.
    void remove(const std::optional<platform::Url>& address, std::function<void()> removed = {});
    void clear(std::function<void()> cleared = {});

    // Runs `change` once the history moving in from older places is in (at once when none is
    // moving), after the changes that waited before it.
    void whenMovedIn(std::function<void()> change);
    // For the quit: waits for a history still moving in, then records what waited for it.
    void finishMovingIn();

    struct Place;

private:
    std::shared_ptr<Place> m_place;
    std::shared_ptr<di::Resolver> m_resolver;
};

} // namespace lumivast
