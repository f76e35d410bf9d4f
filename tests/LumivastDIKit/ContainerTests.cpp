/*
 * Exercises a dependency container through what a caller can observe: the pointers that require
 * returns and the log lines the container emits. Factories are defined through a container scope
 * or a transient scope, take a Resolver to fetch their own dependencies, and may be preceded by a
 * given chain that collects dependencies for them. Most tests build a Logged, act on its container
 * and compare take(), which empties the record so that the next comparison starts afresh. The log
 * strings are matched exactly, down to the trailing space left where a tag would stand. The last
 * test turns to assemblies and the order of their two phases.
 */
#include "LumivastDIKit/Assembly.h"
#include "LumivastDIKit/Container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sample {

struct Service {
    virtual ~Service() = default;
    virtual int value() const = 0;
};
// The registered pair ends up in the log texts: a missing key prints
// "LumivastStreamingAppKit.Service", while success and failure lines print just "Service".
// Changing either argument breaks the expected strings below.
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Service)

struct ServiceImpl : Service {
    explicit ServiceImpl(int value = 1) : m_value(value) {}
    int value() const override { return m_value; }
    int m_value;
};

// Engine's 7 and Wheels' 4 differ so that a test reading them can tell which dependency arrived in
// which position.
struct Engine { int power = 7; };
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Engine)
struct Wheels { int count = 4; };
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Wheels)
struct Car {
    std::shared_ptr<Engine> engine;
    std::shared_ptr<Wheels> wheels;
};
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Car)
struct Unnamed {};

} // namespace sample

using namespace lumivast::di;
using sample::Car;
using sample::Engine;
using sample::Service;
using sample::ServiceImpl;
using sample::Wheels;

namespace {

// Pairs a container with the lines it logs. The log callback captures this, so a Logged has to
// stay where it was built; a copy or a move would leave the callback writing to the old object.
struct Logged {
    std::vector<std::string> lines;
    // Declared after lines, so the vector exists before the container can log and is destroyed
    // after it.
    Container container{[this](const std::string& line) { lines.push_back(line); }};

    // Hands over the lines and leaves an empty vector behind, so a later take() reports just what
    // was logged in between.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

TEST(Container, containerScopeCachesTheFirstInstanceAndLogsOnce)
{
    Logged log;
    int made = 0;
    log.container.containerScope()->define<Service>([&](Resolver&) { ++made; return std::make_shared<ServiceImpl>(); });

    // The first request runs the factory and caches its result; the second finds the cached
    // instance, so made stays at 1 and no second line is logged.
    auto first = log.container.require<Service>();
    auto second = log.container.require<Service>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.take(), Lines{"Cached Instance of type [Service] "});
}

TEST(Container, transientScopeMakesANewInstanceEveryTime)
{
    Logged log;
    log.container.transientScope()->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(); });

    auto first = log.container.require<Service>();
    auto second = log.container.require<Service>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The parentheses around the list keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(log.take(), (Lines{"Transient instance of type [Service] ", "Transient instance of type [Service] "}));
}

TEST(Container, aFactoryThatYieldsNothingFailsAndRunsAgain)
{
    Logged log;
    int runs = 0;
    // The return type is written out because a bare nullptr would make the lambda return
    // std::nullptr_t instead of a null shared_ptr.
    log.container.containerScope()->define<Service>([&](Resolver&) -> std::shared_ptr<Service> { ++runs; return nullptr; });

    EXPECT_FALSE(log.container.require<Service>());
    EXPECT_FALSE(log.container.require<Service>());
    // A null result is not cached even in the container scope: the second request runs the factory
    // again, giving two runs and two failure lines.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log.take(), (Lines{"Fail to resolve Service  : unknown error", "Fail to resolve Service  : unknown error"}));
}

TEST(Container, missingDefinitionsDescribeTheirKey)
{
    struct Case {
        Tag tag;
        std::string line;
    };
    // An absent tag and an empty one are different keys: the first prints nil, the second
    // Optional(""). The third case shows that quotes and newlines inside a tag come out escaped,
    // so the message stays on one line.
    const std::vector<Case> cases{
        {std::nullopt, "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: nil)"},
        {"a", "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: Optional(\"a\"))"},
        {"say \"hi\"\n", "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: Optional(\"say \\\"hi\\\"\\n\"))"},
        {"", "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: Optional(\"\"))"},
    };
    for (const auto& c : cases) {
        Logged log;
        EXPECT_FALSE(log.container.require<Service>(c.tag));
        EXPECT_EQ(log.take(), Lines{c.line});
    }
}

TEST(Container, tagsAreQuotedWithTheEscapesOfAStringLiteral)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"it's", R"("it\'s")"},
        {R"(back\slash)", R"("back\\slash")"},
        {"tab\tcr\r", R"("tab\tcr\r")"},
        {std::string("nul\0end", 7), R"("nul\0end")"},
        {"\x01\x1b\x1f\x7f", R"("\u{01}\u{1B}\u{1F}\u{7F}")"},
        {"caf\xc3\xa9 \xe2\x86\x92 ~", "\"caf\xc3\xa9 \xe2\x86\x92 ~\""},
    };
    for (const auto& [tag, quoted] : cases) {
        Logged log;
        EXPECT_FALSE(log.container.require<Service>(tag));
        EXPECT_EQ(log.take(), Lines{"No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: Optional("
                                    + quoted + "))"});
    }
}

TEST(Container, typesWithoutARegisteredNameFallBackToTheCompilersName)
{
    Logged log;
    // Unnamed has no LUMIVAST_DI_TYPE line, so its key is built from the C++ name, with the
    // namespace in the place of the module.
    log.container.require<sample::Unnamed>();
    EXPECT_EQ(log.take(), Lines{"No factory for key: FactoryKey(factoryType: sample.Unnamed, tag: nil)"});

    struct Case {
        std::string full;
        TypeNames names;
    };
    // The cut falls at the last "::" that is outside angle brackets and parentheses. For
    // "ns::Box<ns::Item, other::Thing>" a plain search from the end would cut inside the template
    // arguments and leave "Thing>" as the name. Without any "::" the module is empty.
    const std::vector<Case> cases{
        {"Plain", {"", "Plain"}},
        {"a::b::Leaf", {"a::b", "Leaf"}},
        {"ns::Box<ns::Item, other::Thing>", {"ns", "Box<ns::Item, other::Thing>"}},
        {"std::function<void (ns::Item)>", {"std", "function<void (ns::Item)>"}},
        {"(anonymous namespace)::Local", {"(anonymous namespace)", "Local"}},
    };
    for (const auto& c : cases) {
        const TypeNames names = splitTypeName(c.full);
        EXPECT_EQ(names.module, c.names.module) << c.full;
        EXPECT_EQ(names.name, c.names.name) << c.full;
    }
}

TEST(Container, aContainerWithoutALogFunctionStillResolves)
{
    // A default-constructed Log has nothing to call. The test goes through a failing and a
    // succeeding request, since both would otherwise write a line.
    Container container{Container::Log()};
    EXPECT_FALSE(container.require<Service>());
    container.containerScope()->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(5); });
    EXPECT_EQ(container.require<Service>()->value(), 5);
}

TEST(Container, taggedAndUntaggedDefinitionsAreIndependent)
{
    Logged log;
    auto scope = log.container.containerScope();
    // define can be chained, and the tag is part of the key, so the second call adds an entry
    // beside the first instead of replacing it.
    scope->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(1); })
        .define<Service>("b", [](Resolver&) { return std::make_shared<ServiceImpl>(2); });

    EXPECT_EQ(log.container.require<Service>()->value(), 1);
    EXPECT_EQ(log.container.require<Service>("b")->value(), 2);
    EXPECT_FALSE(log.container.require<Service>("c"));
    // A tag follows the space after the bracket, which is why the untagged line ends in a space
    // and the tagged one in "b".
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Service] ", "Cached Instance of type [Service] b",
                                 "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Service, tag: Optional(\"c\"))"}));
}

TEST(Container, aSecondDefinitionReplacesTheEntryAndItsInstance)
{
    Logged log;
    log.container.containerScope()->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(1); });
    // Holding the first instance keeps its address in use, so the inequality below cannot fail
    // through a reused address.
    auto old = log.container.require<Service>();
    // Redefining drops the cached instance along with the factory. If the cache survived, the next
    // request would return old, with value 1.
    log.container.containerScope()->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(2); });
    auto replaced = log.container.require<Service>();

    EXPECT_NE(old, replaced);
    EXPECT_EQ(replaced->value(), 2);
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Service] ", "Cached Instance of type [Service] "}));
}

TEST(Container, dependenciesResolvedInsideAFactoryLogFirst)
{
    Logged log;
    auto scope = log.container.containerScope();
    scope->define<Engine>([](Resolver&) { return std::make_shared<Engine>(); });
    // Engine is created while Car's factory is still running, and Car is logged after its factory
    // has returned, so Engine's line comes first.
    scope->define<Car>([](Resolver& r) { return std::make_shared<Car>(Car{r.require<Engine>(), nullptr}); });

    EXPECT_EQ(log.container.require<Car>()->engine->power, 7);
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Engine] ", "Cached Instance of type [Car] "}));
}

TEST(Container, aFactoryMayRedefineItsOwnEntryWhileItRuns)
{
    Logged log;
    // The factory replaces its own entry in mid-run. The call in progress still returns its own
    // instance, 1, but that instance must not be cached over the new entry, or the second request
    // would give 1 instead of 9.
    log.container.containerScope()->define<Service>([&](Resolver&) {
        log.container.transientScope()->define<Service>([](Resolver&) { return std::make_shared<ServiceImpl>(9); });
        return std::make_shared<ServiceImpl>(1);
    });
    EXPECT_EQ(log.container.require<Service>()->value(), 1);
    EXPECT_EQ(log.container.require<Service>()->value(), 9);
}

TEST(Container, aCycleOfFactoriesStopsWithTheChainOfKeys)
{
    Logged log;
    auto scope = log.container.containerScope();
    // The three factories form a ring: Car asks for the spare Wheels, Wheels for Engine, and
    // Engine for Car again. Each returns null when its dependency is null, so the failure travels
    // back up the ring.
    scope->define<Engine>([](Resolver& r) { return r.require<Car>() ? std::make_shared<Engine>() : nullptr; });
    scope->define<Wheels>("spare", [](Resolver& r) { return r.require<Engine>() ? std::make_shared<Wheels>() : nullptr; });
    scope->define<Car>([](Resolver& r) {
        return r.require<Wheels>("spare") ? std::make_shared<Car>() : nullptr;
    });

    EXPECT_FALSE(log.container.require<Car>());
    // The cycle is reported at the inner request for Car, before any factory has returned. The
    // failures then follow from the inside out: Engine, Wheels, Car.
    EXPECT_EQ(log.take(), (Lines{
                              "Dependency cycle: FactoryKey(factoryType: LumivastStreamingAppKit.Car, tag: nil) -> "
                              "FactoryKey(factoryType: LumivastStreamingAppKit.Wheels, tag: Optional(\"spare\")) -> "
                              "FactoryKey(factoryType: LumivastStreamingAppKit.Engine, tag: nil) -> "
                              "FactoryKey(factoryType: LumivastStreamingAppKit.Car, tag: nil)",
                              "Fail to resolve Engine  : unknown error",
                              "Fail to resolve Wheels spare : unknown error",
                              "Fail to resolve Car  : unknown error",
                          }));

    // A factory asking for itself is the shortest cycle; once it is broken, everything resolves.
    scope->define<Engine>([](Resolver& r) { return r.require<Engine>() ? nullptr : std::make_shared<Engine>(); });
    // The inner request for Engine is the one refused as a cycle and yields null. The outer
    // factory takes that as its cue to build an Engine, after which Wheels and Car succeed.
    EXPECT_TRUE(log.container.require<Car>());
    EXPECT_EQ(log.take().front(),
              "Dependency cycle: FactoryKey(factoryType: LumivastStreamingAppKit.Engine, tag: nil) -> "
              "FactoryKey(factoryType: LumivastStreamingAppKit.Engine, tag: nil)");
}

TEST(Requirements, aMissingFirstDependencyStopsTheChainUntilItIsDefined)
{
    Logged log;
    bool wheelsAsked = false;
    log.container.containerScope()
        ->given<Engine>()
        .given<Wheels>([&](Resolver& r) { wheelsAsked = true; return r.require<Wheels>(); })
        .define<Car>([](std::shared_ptr<Engine> e, std::shared_ptr<Wheels> w, Resolver&) { return std::make_shared<Car>(Car{e, w}); });
    // Wheels is defined on purpose, so wheelsAsked staying false shows that the chain stopped at
    // the missing Engine and not for want of Wheels.
    log.container.containerScope()->define<Wheels>([](Resolver&) { return std::make_shared<Wheels>(); });

    EXPECT_FALSE(log.container.require<Car>());
    EXPECT_FALSE(wheelsAsked);
    EXPECT_EQ(log.take(), (Lines{"No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Engine, tag: nil)",
                                 "Fail to resolve Car  : unknown error"}));

    // Dependencies are looked up when Car is requested, not when it is defined, so adding Engine
    // now is enough and Car needs no new definition.
    log.container.containerScope()->define<Engine>([](Resolver&) { return std::make_shared<Engine>(); });
    auto car = log.container.require<Car>();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->wheels->count, 4);
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Engine] ", "Cached Instance of type [Wheels] ",
                                 "Cached Instance of type [Car] "}));
    // Car is cached by now, so this request touches neither its factory nor its dependencies and
    // logs nothing.
    EXPECT_EQ(log.container.require<Car>(), car);
    EXPECT_TRUE(log.take().empty());
}

TEST(Requirements, sixDependenciesArriveInGivenOrder)
{
    Logged log;
    auto scope = log.container.containerScope();
    scope->define<Engine>([](Resolver&) { return std::make_shared<Engine>(); });
    scope->define<Wheels>([](Resolver&) { return std::make_shared<Wheels>(); });
    scope->define<Service>("x", [](Resolver&) { return std::make_shared<ServiceImpl>(3); });
    std::vector<int> seen;
    // The chain mixes the three ways to name a dependency: by type, by type and tag, and by a
    // function that asks the resolver itself.
    scope->given<Engine>()
        .given<Wheels>()
        .given<Service>("x")
        .given<Engine>()
        .given<Wheels>()
        .given<Service>([](Resolver& r) { return r.require<Service>("x"); })
        .define<Car>([&](auto e1, auto w1, auto s1, auto e2, auto w2, auto s2, Resolver&) {
            seen = {e1->power, w1->count, s1->value(), e2->power, w2->count, s2->value()};
            return std::make_shared<Car>(Car{e1, w1});
        });

    ASSERT_TRUE(log.container.require<Car>());
    EXPECT_EQ(seen, (std::vector<int>{7, 4, 3, 7, 4, 3}));
    // Six dependencies give three lines, because the repeated ones come from the container scope's
    // cache. Car's own line is last.
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Engine] ", "Cached Instance of type [Wheels] ",
                                 "Cached Instance of type [Service] x", "Cached Instance of type [Car] "}));
}

TEST(Requirements, aSharedPrefixStaysUnchanged)
{
    Logged log;
    auto scope = log.container.transientScope();
    scope->define<Engine>([](Resolver&) { return std::make_shared<Engine>(); });
    auto prefix = scope->given<Engine>();
    // given returns a longer chain and leaves prefix as it was. The next definition relies on
    // that: its factory takes one engine and the resolver, with no wheels.
    prefix.given<Wheels>().define<Car>([](auto e, auto w, Resolver&) { return std::make_shared<Car>(Car{e, w}); });
    prefix.define<Service>([](auto engine, Resolver&) { return std::make_shared<ServiceImpl>(engine->power); });

    // Wheels is not defined, so Car fails, while Service, which needs Engine alone, still
    // resolves.
    EXPECT_FALSE(log.container.require<Car>());
    ASSERT_TRUE(log.container.require<Service>());
    EXPECT_EQ(log.container.require<Service>()->value(), 7);
}

TEST(Requirements, theCallersFactoryMayYieldNothing)
{
    Logged log;
    log.container.containerScope()->define<Engine>([](Resolver&) { return std::make_shared<Engine>(); });
    log.container.transientScope()->given<Engine>().define<Car>([](auto, Resolver&) { return std::shared_ptr<Car>(); });
    EXPECT_FALSE(log.container.require<Car>());
    // The dependency succeeded and was logged, yet a null from the final factory fails the request
    // with the same line as a missing dependency.
    EXPECT_EQ(log.take(), (Lines{"Cached Instance of type [Engine] ", "Fail to resolve Car  : unknown error"}));
}

TEST(Assembler, definesEverythingBeforeAnyAssemblyResolves)
{
    // Writes its phase and name into a vector it holds by reference, so that vector has to outlive
    // the assembly.
    struct Recording : Assembly {
        Recording(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
        void defineServices(Container&) override { calls.push_back("define " + name); }
        void didDefineServices(Resolver&) override { calls.push_back("did " + name); }
        std::string name;
        std::vector<std::string>& calls;
    };
    std::vector<std::string> calls;
    Assembler assembler({std::make_shared<Recording>("a", calls), std::make_shared<Recording>("b", calls)},
                        [](const std::string&) {});
    // Both assemblies define before either is told that definitions are done, so didDefineServices
    // can resolve services of an assembly listed later.
    EXPECT_EQ(calls, (std::vector<std::string>{"define a", "define b", "did a", "did b"}));

    calls.clear();
    // A later run puts just the new assembly through the two phases; a and b are not called again.
    assembler.run({std::make_shared<Recording>("c", calls)});
    EXPECT_EQ(calls, (std::vector<std::string>{"define c", "did c"}));
}

} // namespace
