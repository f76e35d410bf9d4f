#pragma once

#include "Quillet/AnyCodable.h"
#include "Quillet/WebPluginCallResult.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class QWebEnginePage;

namespace quillet {

class JavascriptEngine;

// A native object that page scripts call through the bridge. A plug-in declares its
// page-callable methods by selector name, the way an object runtime lists them: a method that
// takes the call's arguments ends in ":" ("getCSS:"), one without arguments has none
// ("showSiteSelector"). The page knows a selector by its registered name (":" -> "_", one
// trailing "_" dropped, so "getCSS:" is "getCSS").
//
// Dispatch of a page call of method m (handle):
//  1. selector = m + ":" when arguments are present; without arguments m + ":" when m begins
//     with "async", else m unchanged;
//  2. no such selector -> error;
//  3. m begins with "get" -> the method's returned value (empty = holding nothing); called
//     without arguments it also writes "Returned value: <value>" to the console;
//  4. m begins with "async" and a callback is given -> the method gets a completion that hands
//     the callback value(o); the call itself answers void;
//  5. otherwise the method runs, its returned value is dropped, the answer is void.
// Prefixes are compared case-sensitively, "get" before "async". Main thread only.
class WebPlugin {
public:
    // The call's arguments as decoded from the page's JSON; none when the call has none.
    using Arguments = std::optional<AnyCodable>;
    using Callback = std::function<void(const WebPluginCallResult&)>;
    // What an "async" method calls, any time later on the main thread, with its answer.
    using Completion = std::function<void(std::any)>;
    using Method = std::function<std::any(const Arguments& arguments, const Completion& completion)>;

    virtual ~WebPlugin() = default;

    // The unqualified class name ("ChromeWebPlugin") unless a plug-in says otherwise.
    virtual QString name() const;
    // The companion script that the page runs with the registered plug-in; none by default.
    virtual std::optional<QString> scriptName() const { return std::nullopt; }

    virtual WebPluginCallResult handle(const QString& method, const Arguments& arguments,
                                       const Callback& callback = {});

    // Called before the main frame loads `url`. By default writes
    // "<name>: webview willLoad <url> <url>" (the request and its URL).
    virtual void willLoad(const QUrl& url, JavascriptEngine& javascriptEngine, QWebEnginePage* page);

    // The declared selectors in declaration order; "init" (a no-op, as every plug-in class
    // declares its initializer) comes first.
    QStringList methodNames() const;
    bool respondsTo(const QString& selector) const;

protected:
    WebPlugin();

    // Declares (or replaces) a selector.
    void declareMethod(const QString& selector, Method method);
    // Shorthands: an action returns nothing, a getter a value, an async method answers later.
    void declareAction(const QString& selector, std::function<void(const Arguments&)> action);
    void declareGetter(const QString& selector, std::function<std::any(const Arguments&)> getter);
    void declareAsync(const QString& selector, std::function<void(const Arguments&, const Completion&)> method);

private:
    struct Entry {
        QString selector;
        Method method;
    };
    const Entry* find(const QString& selector) const;

    std::vector<Entry> m_methods;
};

// The page-side name of a selector: every ":" becomes "_", then one trailing "_" is dropped.
QString pageMethodName(const QString& selector);

} // namespace quillet
