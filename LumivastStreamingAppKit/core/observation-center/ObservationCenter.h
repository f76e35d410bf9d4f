#pragma once

#include "LumivastStreamingAppKit/core/observation-center/ObservationToken.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace lumivast {

// A service's announcements of one kind of change. Observers are held weakly: one that goes
// away is not called again and leaves the table at the next notification. Used from one
// thread at a time.
template <class Sender, class Change>
class ObservationCenter {
public:
    using Handler = std::function<void(const Sender&, const Change&)>;

    ObservationCenter() : m_handlers(std::make_shared<Table>()) {}
    ObservationCenter(const ObservationCenter&) = delete;
    ObservationCenter& operator=(const ObservationCenter&) = delete;

    template <class Observer, class OnEvent>
    ObservationToken addObserver(const std::shared_ptr<Observer>& observer, OnEvent onEvent)
    {
        std::weak_ptr<Observer> weakObserver = observer;
        return add([weakObserver, onEvent = std::move(onEvent)](const Sender& sender, const Change& change) {
            const std::shared_ptr<Observer> strong = weakObserver.lock();
            if (!strong)
                return false;
            onEvent(*strong, sender, change);
            return true;
        });
    }

    template <class Observer, class OnEvent>
        requires std::is_base_of_v<QObject, Observer>
    ObservationToken addObserver(Observer* observer, OnEvent onEvent)
    {
        QPointer<Observer> weakObserver(observer);
        return add([weakObserver, onEvent = std::move(onEvent)](const Sender& sender, const Change& change) {
            if (!weakObserver)
                return false;
            onEvent(*weakObserver, sender, change);
            return true;
        });
    }

    // Calls every registration present when the call starts, whatever the handlers change.
    void notify(const Change& change, const Sender& sender)
    {
        // Held here, not reached through `this`: a handler may end the centre's owner.
        const std::shared_ptr<Table> table = m_handlers;
        const std::vector<std::pair<std::uint64_t, std::shared_ptr<Entry>>> snapshot(table->begin(), table->end());
        for (const auto& [key, entry] : snapshot) {
            if (!(*entry)(sender, change))
                table->erase(key);
        }
    }

    std::size_t registrationCount() const { return m_handlers->size(); }

private:
    // Returns false when its observer is gone.
    using Entry = std::function<bool(const Sender&, const Change&)>;
    using Table = std::map<std::uint64_t, std::shared_ptr<Entry>>;

    ObservationToken add(Entry entry)
    {
        const std::uint64_t key = m_nextKey++;
        m_handlers->emplace(key, std::make_shared<Entry>(std::move(entry)));
        std::weak_ptr<Table> weakTable = m_handlers;
        return ObservationToken([weakTable, key] {
            if (const auto table = weakTable.lock())
                table->erase(key);
        });
    }

    std::shared_ptr<Table> m_handlers;
    std::uint64_t m_nextKey = 0;
};

} // namespace lumivast
