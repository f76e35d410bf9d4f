/*
 * Builds the filter anew on each call, so its last year follows the system's current local date.
 */
#include "LumivastStreamingAppKit/address-bar/MovieSearchFilter.h"

#include <QDate>

namespace lumivast {

tavrin::TavrinFilter movieSearchFilter()
{
    return tavrin::TavrinFilter(QStringLiteral("en_US"), QStringLiteral("US"), {}, tavrin::MediaType::all, {}, 1900,
                                QDate::currentDate().year(), 1, {});
}

} // namespace lumivast
