#pragma once

#include <QString>

#include <any>

namespace quillet {

// The outcome of one page call of a plug-in.
class WebPluginCallResult {
public:
    enum class Kind { value, none, error };

    // An empty std::any is a value holding nothing (JSON null).
    static WebPluginCallResult value(std::any value = {}) { return WebPluginCallResult(Kind::value, std::move(value)); }
    // The call ran and has nothing to answer (the page's "void").
    static WebPluginCallResult voidResult() { return WebPluginCallResult(Kind::none, {}); }
    // The plug-in has no such method.
    static WebPluginCallResult error() { return WebPluginCallResult(Kind::error, {}); }

    Kind kind() const { return m_kind; }
    const std::any& heldValue() const { return m_value; }

    // What the page receives, a JavaScript expression rather than strict JSON:
    //   void  -> "null"
    //   error -> "{error: 'Could not run method'}"
    //   value -> {"value": v} as indented JSON; a wrapper (AnyCodable, AnyEncodable) stands
    //            for what it holds; "{error: 'Could not serialize result'}" when v has a
    //            kind that JSON cannot carry.
    QString json() const;

private:
    WebPluginCallResult(Kind kind, std::any value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind;
    std::any m_value;
};

} // namespace quillet
