#pragma once

// The shared colours moved to the style table; this header stays for the files that still include it.
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
