#pragma once

#include <QString>

#include <memory>

namespace quillet {

// Runs script text in the page, in the world where the bridge scripts live, and returns at
// once: the script's own result is not waited for. The bridge controller implements it.
class JavascriptEngine {
public:
    virtual ~JavascriptEngine() = default;
    virtual void evaluateJavascript(const QString& script) = 0;

    // A reference that plug-ins keep without keeping the engine: it reads empty once the
    // engine is destroyed.
    std::weak_ptr<JavascriptEngine* const> weakReference() const { return m_anchor; }

protected:
    JavascriptEngine() = default;
    JavascriptEngine(const JavascriptEngine&) {}
    JavascriptEngine& operator=(const JavascriptEngine&) { return *this; }

private:
    std::shared_ptr<JavascriptEngine* const> m_anchor =
        std::make_shared<JavascriptEngine* const>(this);
};

} // namespace quillet
