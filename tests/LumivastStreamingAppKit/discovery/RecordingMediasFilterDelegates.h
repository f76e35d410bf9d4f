#pragma once

#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"

#include <QStringList>

#include <optional>

namespace lumivast::test {

// Stands in for the discovery grid: keeps every filter applied and writes "update" to the log.
struct RecordingMediasFilterUpdater : MediasFilterUpdater {
    explicit RecordingMediasFilterUpdater(QStringList& log) : log(log) {}

    void updateMediasFilter(const MediasFilter& filter) override
    {
        applied.append(filter);
        log.append(QStringLiteral("update"));
    }

    QStringList& log;
    QList<MediasFilter> applied;
};

// Stands in for the sheet's coordinator: answers with `defaultFilter` ("default" in the log) and
// writes "dismiss" when asked to close.
struct RecordingMediasFilterViewModelDelegate : MediasFilterViewControllerViewModelDelegate {
    RecordingMediasFilterViewModelDelegate(QStringList& log, std::optional<MediasFilter> defaultFilter)
        : log(log), defaultFilter(std::move(defaultFilter))
    {
    }

    std::optional<MediasFilter> defaultMediasFilter() override
    {
        log.append(QStringLiteral("default"));
        return defaultFilter;
    }
    void dismissMediasFilter() override { log.append(QStringLiteral("dismiss")); }

    QStringList& log;
    std::optional<MediasFilter> defaultFilter;
};

} // namespace lumivast::test
