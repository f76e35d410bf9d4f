#pragma once

#include <QString>

namespace quillet {

// Runs script text in the page, in the world where the bridge scripts live, and returns at
// once: the script's own result is not waited for. The bridge controller implements it.
class JavascriptEngine {
public:
    virtual ~JavascriptEngine() = default;
    virtual void evaluateJavascript(const QString& script) = 0;
};

} // namespace quillet
