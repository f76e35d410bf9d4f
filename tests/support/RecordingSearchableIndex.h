#pragma once

#include "LumivastStreamingAppKit/platform/storage/SearchableIndex.h"

#include <QList>

#include <optional>

namespace lumivast::test {

// Keeps each call's items instead of indexing them, and completes at once with `error`.
class RecordingSearchableIndex : public platform::SearchableIndex {
public:
    void indexSearchableItems(const QList<platform::SearchableItem>& items, Completion completion) override
    {
        calls.append(items);
        if (completion)
            completion(error);
    }

    std::optional<QString> error;
    QList<QList<platform::SearchableItem>> calls;
};

} // namespace lumivast::test
