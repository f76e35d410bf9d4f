/*
 * Exercises IOCContainer as a registry whose plug-ins are found by the C++ types they implement.
 * The small plug-in classes combine a name, an interface, lazy loading, Qt slots and custom
 * equality, so that each test can tell why an entry was found or skipped. Most tests fill a
 * registry of their own and compare the order of what comes back, also after removals and after
 * changes made during a walk. The shared registry is used only to check its identity and, in a
 * child process, its behaviour at exit.
 */
#include "LumivastStreamingAppKit/core/IOCContainer.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <cstdlib>

using namespace lumivast;

namespace plugins {

// Not derived from IOCPlugin, so a lookup has to cast across from one base to the other. The
// virtual destructor is what makes dynamic_cast from this type possible.
class BrowserWindowProvider {
public:
    virtual ~BrowserWindowProvider() = default;
};

class Named : public IOCPlugin {
public:
    explicit Named(QString name) : name(std::move(name)) {}
    // This text ends up in the log line, as in "Adding plugin d".
    QString description() const override { return name; }
    QString name;
};

class Provider : public Named, public BrowserWindowProvider {
public:
    using Named::Named;
};

class LazyProvider : public Provider, public LazyIOCPlugin {
public:
    using Provider::Provider;
    // Counts instead of loading just once, so the tests see each time the registry asks.
    void loadIfNeeded() override { ++loads; }
    int loads = 0;
};

// The meta-object made by Q_OBJECT lists presentSheet, which lets a lookup by slot name find this
// class. QObject has to stay the first base for moc.
class WindowController : public QObject, public IOCPlugin, public BrowserWindowProvider {
    Q_OBJECT
public slots:
    void presentSheet() {}
};

// A QObject without the slot, which separates having a meta-object from having the asked method.
class PlainController : public QObject, public IOCPlugin, public BrowserWindowProvider {
    Q_OBJECT
};

// Equal to any other plug-in with its key.
class Keyed : public IOCPlugin {
public:
    Keyed(int key, QString tag) : key(key), tag(std::move(tag)) {}
    bool isEqual(const IOCPlugin& other) const override
    {
        // A plug-in of another type gives a null pointer here and counts as unequal.
        const auto* keyed = dynamic_cast<const Keyed*>(&other);
        return keyed && keyed->key == key;
    }
    int key;
    // Plays no part in equality, so it shows which of two equal plug-ins is left.
    QString tag;
};

} // namespace plugins

using namespace plugins;

namespace {

// Swallows system log lines for as long as it lives, so it needs a named variable in the test.
struct QuietSystemLog {
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog, [](const QString&) {}};
};

QStringList names(const std::vector<std::shared_ptr<BrowserWindowProvider>>& found)
{
    QStringList result;
    // The reference cast throws std::bad_cast for a provider that is not Named, so this suits only
    // registries whose providers have names.
    for (const auto& plugin : found)
        result << dynamic_cast<Named&>(*plugin).name;
    return result;
}

TEST(IOCContainer, isOneRegistryForTheProcess)
{
    EXPECT_EQ(&IOCContainer::shared(), &IOCContainer::shared());
}

TEST(IOCContainer, logsOnlyPlugInsAddedOneByOne)
{
    QStringList lines;
    // Declared after lines, which it writes to, and therefore destroyed before it.
    const platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::systemLog,
                                       [&lines](const QString& line) { lines << line; });
    IOCContainer registry;

    // Added as a list, which logs nothing. "b" is left out of the lookup below because it does not
    // implement the interface.
    registry.add({std::make_shared<Provider>("a"), std::make_shared<Named>("b"), std::make_shared<Provider>("c")});
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(names(registry.pluginsThatConformTo<BrowserWindowProvider>()), (QStringList{"a", "c"}));

    registry.add(std::make_shared<Provider>("d"));
    registry.add(std::make_shared<Named>("e"));
    registry.add(std::make_shared<Provider>("f"));
    // "e" is logged although it is no provider: logging does not depend on what a plug-in offers.
    EXPECT_EQ(lines, (QStringList{"Adding plugin d", "Adding plugin e", "Adding plugin f"}));
    EXPECT_EQ(names(registry.pluginsThatConformTo<BrowserWindowProvider>()), (QStringList{"a", "c", "d", "f"}));
    EXPECT_EQ(registry.plugins().size(), 6u);
}

TEST(IOCContainer, describesAPlugInByItsTypeAndAddress)
{
    QStringList lines;
    const platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::systemLog,
                                       [&lines](const QString& line) { lines << line; });
    IOCContainer registry;
    // Keyed has no description of its own, so the text comes from the base class.
    registry.add(std::make_shared<Keyed>(1, "x"));
    ASSERT_EQ(lines.size(), 1);
    // The check stops at "0x" because the address differs from run to run.
    EXPECT_TRUE(lines.front().startsWith("Adding plugin <plugins::Keyed: 0x")) << qPrintable(lines.front());
}

TEST(IOCContainer, anEmptyRegistryFindsNothing)
{
    IOCContainer registry;
    EXPECT_EQ(registry.plugin<BrowserWindowProvider>(), nullptr);
    EXPECT_TRUE(registry.pluginsThatConformTo<BrowserWindowProvider>().empty());
    int calls = 0;
    registry.foreachPlugins<BrowserWindowProvider>([&calls](const auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(IOCContainer, removingTakesOutTheFirstEqualRegistrationOnly)
{
    IOCContainer registry;
    const auto twice = std::make_shared<Provider>("twice");
    registry.add({twice, std::make_shared<Provider>("other"), twice});
    registry.remove(*twice);
    // From twice, other, twice the first entry went. Removing the last one would have left twice,
    // other.
    EXPECT_EQ(names(registry.pluginsThatConformTo<BrowserWindowProvider>()), (QStringList{"other", "twice"}));
    registry.remove(Provider("never added"));
    EXPECT_EQ(registry.plugins().size(), 2u);

    registry.add({std::make_shared<Keyed>(1, "first"), std::make_shared<Keyed>(1, "second")});
    // This object was not registered. It equals both entries through its key, and the earlier one
    // is removed.
    registry.remove(Keyed(1, "lookalike"));
    const auto keyed = registry.pluginsThatConformTo<Keyed>();
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_EQ(keyed.front()->tag, "second");
}

TEST(IOCContainer, lazyPlugInsLoadEachTimeTheyAreHandedOut)
{
    QuietSystemLog quiet;
    IOCContainer registry;
    const auto first = std::make_shared<LazyProvider>("first");
    const auto second = std::make_shared<LazyProvider>("second");
    const auto unrelated = std::make_shared<LazyProvider>("unrelated");
    registry.add({first, second});

    EXPECT_EQ(registry.plugin<BrowserWindowProvider>(), first);
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 1); // also loaded, though not the one returned
    // The block does nothing, yet visiting the plug-ins counts as handing them out.
    registry.foreachPlugins<BrowserWindowProvider>([](const auto&) {});
    EXPECT_EQ(first->loads, 2);
    EXPECT_EQ(second->loads, 2);

    registry.add(std::shared_ptr<IOCPlugin>(std::make_shared<Named>("not lazy")));
    // Both lazy plug-ins are Named by inheritance, so this lookup loads them a third time.
    registry.pluginsThatConformTo<Named>();
    EXPECT_EQ(first->loads, 3);
    // It was not added to the registry, so no lookup can reach it.
    EXPECT_EQ(unrelated->loads, 0);
    // Keyed is no Provider: nothing is handed out, nothing loads.
    registry.pluginsThatConformTo<Keyed>();
    EXPECT_EQ(first->loads, 3);
}

TEST(IOCContainer, foreachByCapabilityOnlyReachesPlugInsOfferingIt)
{
    IOCContainer registry;
    const auto controller = std::make_shared<WindowController>();
    const auto plain = std::make_shared<PlainController>();
    const auto notAnObject = std::make_shared<Provider>("not a QObject");
    registry.add({notAnObject, plain, controller, std::make_shared<Keyed>(1, "other type")});

    std::vector<BrowserWindowProvider*> reached;
    const auto collect = [&reached](const std::shared_ptr<BrowserWindowProvider>& plugin) {
        reached.push_back(plugin.get());
    };
    // An entry needs both the type and the slot: notAnObject has no meta-object, plain lacks the
    // slot and Keyed lacks the type.
    registry.foreachPlugins<BrowserWindowProvider>("presentSheet", collect);
    EXPECT_EQ(reached, (std::vector<BrowserWindowProvider*>{controller.get()}));

    reached.clear();
    registry.foreachPlugins<BrowserWindowProvider>("dismissSheet", collect);
    EXPECT_TRUE(reached.empty());
}

TEST(IOCContainer, aBlockThatChangesTheRegistryAffectsLaterLookupsOnly)
{
    QuietSystemLog quiet;
    IOCContainer registry;
    const auto first = std::make_shared<Provider>("first");
    registry.add({first, std::make_shared<Provider>("second")});

    QStringList seen;
    // The walk covers the plug-ins present when it began. The first call leaves second, added; the
    // second call adds another, and its removal finds nothing. If the walk followed the live list,
    // each added entry would be visited and add one more.
    registry.foreachPlugins<BrowserWindowProvider>([&](const std::shared_ptr<BrowserWindowProvider>& plugin) {
        seen << dynamic_cast<Named&>(*plugin).name;
        registry.add(std::make_shared<Provider>("added"));
        registry.remove(*first);
    });
    EXPECT_EQ(seen, (QStringList{"first", "second"}));
    EXPECT_EQ(names(registry.pluginsThatConformTo<BrowserWindowProvider>()), (QStringList{"second", "added", "added"}));
}

TEST(IOCContainer, anEmptyBlockIsNotCalled)
{
    IOCContainer registry;
    // The vector type is spelled out because a braced single pointer could also be read as one
    // plug-in. The entry matches both calls below, so an empty block has to be noticed before it
    // is called.
    registry.add(std::vector<IOCContainer::Plugin>{std::make_shared<WindowController>()});
    EXPECT_NO_THROW(registry.foreachPlugins<BrowserWindowProvider>({}));
    EXPECT_NO_THROW(registry.foreachPlugins<BrowserWindowProvider>("presentSheet", {}));
}

// Ends the process with status 3 when released.
class ReleasedAtExit : public IOCPlugin {
public:
    // _Exit ends the process on the spot, so the status cannot become 0 again afterwards.
    ~ReleasedAtExit() override { std::_Exit(3); }
};

TEST(IOCContainerDeathTest, keepsItsPlugInsThroughProcessExit)
{
    // In this style the child runs the test program afresh up to this statement, instead of going
    // on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit destroys static objects. If that released the plug-in, the status would be 3
    // instead of 0.
    EXPECT_EXIT(
        {
            IOCContainer::shared().add(std::vector<IOCContainer::Plugin>{std::make_shared<ReleasedAtExit>()});
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

#include "IOCContainerTests.moc"
