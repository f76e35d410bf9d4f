#pragma once

#include "Quillet/WebPlugin.h"

namespace quillet {

// The bridge's self-check: getHello: answers "World". Pages get it first in their list.
class TestPlugin : public WebPlugin {
public:
    TestPlugin();
};

} // namespace quillet
