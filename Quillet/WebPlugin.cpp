/*
 * Keeps a plug-in's methods in a list of selectors and runs the one that a page call names. The
 * declare functions wrap each kind of method into one common signature, and handle picks the
 * selector and decides from the method's prefix what becomes of the returned value. Declaring
 * belongs before the first call, because handle works on a pointer into the list, which adding an
 * entry can invalidate.
 */
#include "Quillet/WebPlugin.h"

#include "Quillet/Console.h"

#include "LumivastDIKit/TypeName.h"

#include <typeinfo>

namespace quillet {

namespace {

QString urlText(const QUrl& url)
{
    return url.isEmpty() ? QStringLiteral("nil") : url.toString(QUrl::FullyEncoded);
}

} // namespace

WebPlugin::WebPlugin()
{
    declareAction(QStringLiteral("init"), [](const Arguments&) {});
}

// typeid on the object gives its most derived class, so subclasses need no override. Called from a
// constructor, it gives the class being constructed instead.
QString WebPlugin::name() const
{
    const std::string full = lumivast::di::demangledName(typeid(*this));
    return QString::fromStdString(lumivast::di::splitTypeName(full).name);
}

WebPluginCallResult WebPlugin::handle(const QString& method, const Arguments& arguments, const Callback& callback)
{
    const bool isGetter = method.startsWith(QLatin1String("get"));
    const bool isAsync = method.startsWith(QLatin1String("async"));
    // With only "getHello:" declared, "getHello" with arguments finds it, while the same call
    // without arguments looks for "getHello" and ends in an error.
    const QString selector = (arguments || isAsync) ? method + QLatin1Char(':') : method;

    const Entry* entry = find(selector);
    if (!entry)
        return WebPluginCallResult::error();

    if (isGetter) {
        std::any returned = entry->method(arguments, {});
        if (!arguments)
            consoleLine(QStringLiteral("Returned value: ") + AnyCodable(returned).description());
        return WebPluginCallResult::value(std::move(returned));
    }
    if (isAsync && callback) {
        // The callback is captured by copy because the completion may run long after handle has
        // returned.
        entry->method(arguments, [callback](std::any answer) { callback(WebPluginCallResult::value(std::move(answer))); });
        return WebPluginCallResult::voidResult();
    }
    // The completion passed here is empty, and calling an empty std::function throws, so a method
    // given straight to declareMethod must test it first.
    entry->method(arguments, {});
    return WebPluginCallResult::voidResult();
}

void WebPlugin::willLoad(const QUrl& url, JavascriptEngine&, QWebEnginePage*)
{
    consoleLine(name() + QStringLiteral(": webview willLoad ") + urlText(url) + QLatin1Char(' ') + urlText(url));
}

QStringList WebPlugin::methodNames() const
{
    QStringList names;
    for (const Entry& entry : m_methods)
        names << entry.selector;
    return names;
}

bool WebPlugin::respondsTo(const QString& selector) const
{
    return find(selector) != nullptr;
}

void WebPlugin::declareMethod(const QString& selector, Method method)
{
    // Replacing in place keeps the entry's position, so a subclass that declares "init" again
    // leaves it first.
    for (Entry& entry : m_methods) {
        if (entry.selector == selector) {
            entry.method = std::move(method);
            return;
        }
    }
    m_methods.push_back({selector, std::move(method)});
}

void WebPlugin::declareAction(const QString& selector, std::function<void(const Arguments&)> action)
{
    declareMethod(selector, [action = std::move(action)](const Arguments& arguments, const Completion&) {
        action(arguments);
        return std::any();
    });
}

void WebPlugin::declareGetter(const QString& selector, std::function<std::any(const Arguments&)> getter)
{
    declareMethod(selector, [getter = std::move(getter)](const Arguments& arguments, const Completion&) {
        return getter(arguments);
    });
}

void WebPlugin::declareAsync(const QString& selector,
                             std::function<void(const Arguments&, const Completion&)> method)
{
    declareMethod(selector, [method = std::move(method)](const Arguments& arguments, const Completion& completion) {
        // Reached without a callback (a call without promise identifier), the completion
        // answers nobody.
        method(arguments, completion ? completion : Completion([](std::any) {}));
        return std::any();
    });
}

const WebPlugin::Entry* WebPlugin::find(const QString& selector) const
{
    for (const Entry& entry : m_methods) {
        if (entry.selector == selector)
            return &entry;
    }
    return nullptr;
}

// "setItem:forKey:" becomes "setItem_forKey". Different selectors can share a page name: "getCSS"
// and "getCSS:" both give "getCSS", and handle tells them apart by the presence of arguments.
QString pageMethodName(const QString& selector)
{
    QString name = selector;
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name;
}

} // namespace quillet
