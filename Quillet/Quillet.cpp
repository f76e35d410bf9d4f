#include "Quillet/Quillet.h"
