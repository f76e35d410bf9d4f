#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"

namespace lumivast {

// What a film search typed by the user asks of the catalogue: any kind of title of any year
// from 1900 up to this one, in the catalogue's American listing, first page.
tavrin::TavrinFilter movieSearchFilter();

} // namespace lumivast
