#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivast::tavrin {

// The JSON text the catalogue's listings take in their "body" query item, assembled piece by
// piece: the service reads it as text, so member order and spacing are fixed. Both bodies have
// the same twenty members in the same order, with no blank around ":" or between members:
//   "age_certifications", "content_types", "genres", "languages", "min_price", "max_price",
//   "presentation_types", "release_year_from", "release_year_until", "scoring_filter_types",
//   "timeline_type", "q", "person_id", "sort_by", "sort_asc", "providers", "query",
//   "monetization_types", "page", "page_size".
// Lists of strings are written ["a", "b"] (a comma and one blank between strings), the empty
// list []. Numbers go out unchecked: zero, negative and reversed years included.
struct JustWatchRequestBody {
    // The popular and new-releases body: content types of the filter's type ("movie", "show" or
    // both), its genres' short names, its years, its scoring filters (null when they cannot be
    // written), the provider codes of its domains ([] for none, never null), the query or null,
    // ["flatrate"], its page and the page size. Prints the provider line (providerCodes()).
    static QString filterBody(const TavrinFilter& filter, qint64 pageSize, const std::optional<QString>& query);
    // The search body: nothing of any filter; the query (null when absent or not writable),
    // ["flatrate"], page 1 and the page size; every other member empty or null.
    static QString searchBody(const std::optional<QString>& query, qint64 pageSize);

    // The service's codes of the streaming sites the addresses are on, one per recognised
    // address, in address order, repeats kept. Host labels are compared as written, so only
    // lower-case hosts are recognised. Prints "*** provider: " and the list to standard output.
    static QStringList providerCodes(const QList<platform::Url>& domains);
    // {"tomato:meter":{"min_scoring_value":0},...}: one member per filter of a known rating
    // source, in the order first seen (a later filter of the same source replaces the value);
    // "{}" when none is known. A whole number is written without a fraction, any other as the
    // shortest text that reads back; none when a minimum is no finite number.
    static std::optional<QString> scoringFilterTypes(const QList<MediaScoringFilter>& scoringFilters);
    // The text as a JSON string: '"' and '\' escaped with a backslash, "/" written "\/", control
    // characters escaped (\n, \r, \t, \b, \f, else \u00xx), everything else as it is (non-ASCII
    // included). None for text that is no valid Unicode (a lone surrogate).
    static std::optional<QString> jsonFragment(const QString& text);
};

} // namespace lumivast::tavrin
