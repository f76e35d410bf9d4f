/*
 * Checks boolean and rectangle preferences that live together in one dictionary under the
 * "preferences" key of a settings file. A change becomes visible to readers only after the main
 * queue has run, so the tests run it between writing and reading. Reaching the file is a further
 * step: the store writes later by itself, or at once on synchronize(). Opening a second
 * UserDefaults on the same path then shows what a restart would find.
 */
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

using namespace lumivast;
using platform::Rect;
using platform::UserDefaults;

namespace {

using test::runMainQueue;
using test::runMainQueueUntil;

struct PreferencesFixture : ::testing::Test {
    QTemporaryDir folder;
    // The declaration order matters: the path needs the folder, and the store needs the path.
    // Destruction runs backwards, so the store goes before its folder is removed.
    QString file = folder.filePath("defaults.plist");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(file);
    Dispatcher dispatcher;

    std::shared_ptr<StoreBasedPreferencesService> makeService()
    {
        return std::make_shared<StoreBasedPreferencesService>(*defaults, dispatcher);
    }
    // What the file holds once what is pending is written, as quitting writes it.
    QVariantMap storedPreferences()
    {
        defaults->synchronize();
        // A fresh UserDefaults shows what is in the file, not what `defaults` merely holds in
        // memory. A missing dictionary becomes an empty map.
        return UserDefaults(file).dictionary("preferences").value_or(QVariantMap());
    }
};

TEST_F(PreferencesFixture, everyKeyReadsItsDefaultWhenNothingIsStored)
{
    auto service = makeService();
    for (const auto& key : preference::allBooleans)
        EXPECT_EQ(BoolPreference(service, key).value(), key.defaultValue) << key.key;
    EXPECT_FALSE(NSRectPreference(service, preference::windowFrame).value());
    EXPECT_FALSE(NSRectPreference(service, preference::pipWindowFrame).value());

    int calls = 0;
    // A default given as a function is evaluated on each read and not cached, so two reads make
    // two calls.
    BoolPreference computed(service, "custom", [&] { ++calls; return true; });
    EXPECT_TRUE(computed.value());
    EXPECT_TRUE(computed.value());
    EXPECT_EQ(calls, 2);
    // An empty function as the default reads as false instead of being called.
    EXPECT_FALSE(BoolPreference(service, "custom", std::function<bool()>()).value());
}

TEST_F(PreferencesFixture, aWriteIsVisibleAfterTheMainQueueRanAndSurvivesARestart)
{
    auto service = makeService();
    BoolPreference keepOnTop(service, preference::keepWindowOnTop);
    NSRectPreference frame(service, preference::windowFrame);
    keepOnTop.setValue(true);
    frame.setValue(Rect{10, 20, 800, 600.5});
    // Still the default: setValue() changes nothing for readers until the main queue runs.
    EXPECT_FALSE(keepOnTop.value());
    runMainQueue();
    EXPECT_TRUE(keepOnTop.value());
    EXPECT_EQ(frame.value(), (Rect{10, 20, 800, 600.5}));
    // storedPreferences() also synchronizes. The store opened next depends on that, because it is
    // constructed before the assignment destroys the old one.
    EXPECT_EQ(storedPreferences().value("keepWindowOnTop"), QVariant(true));

    // A new store on the same file: the values are back.
    defaults = std::make_unique<UserDefaults>(file);
    Dispatcher another;
    auto reopened = std::make_shared<StoreBasedPreferencesService>(*defaults, another);
    EXPECT_TRUE(BoolPreference(reopened, preference::keepWindowOnTop).value());
    EXPECT_EQ(NSRectPreference(reopened, preference::windowFrame).value(), (Rect{10, 20, 800, 600.5}));
}

TEST_F(PreferencesFixture, changesAreWrittenOffTheMainThreadAndAllOfThemAtQuit)
{
    struct Writes {
        QMutex mutex;
        int count = 0;
        int onMainThread = 0;
    };
    // Shared with the writer, which the fixture's store keeps beyond the end of this test body.
    // The mutex is needed because writes happen on another thread.
    auto writes = std::make_shared<Writes>();
    defaults->setFileWriter([writes](const QString& path, const QByteArray& bytes) {
        QMutexLocker lock(&writes->mutex);
        ++writes->count;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++writes->onMainThread;
        // The counting writer still does the real write, so the file can be read back at the end.
        return UserDefaults::writeFileAtomically(path, bytes);
    });
    const auto counted = [writes] {
        QMutexLocker lock(&writes->mutex);
        // Both numbers are read under one lock, so the pair describes a single moment.
        return std::pair(writes->count, writes->onMainThread);
    };
    auto service = makeService();

    NSRectPreference frame(service, preference::windowFrame);
    // Five frames, one boolean and one deletion make seven changes, spread over several runs of
    // the main queue, yet only one write may follow.
    for (int step = 0; step < 5; ++step) {
        frame.setValue(Rect{double(step), 0, 800, 600});
        runMainQueue();
    }
    BoolPreference(service, preference::keepWindowOnTop).setValue(true);
    service->deletePreference("hideDockIcon");
    runMainQueue();
    EXPECT_EQ(counted().second, 0) << "the main thread wrote the settings file";
    ASSERT_TRUE(runMainQueueUntil([&] { return counted().first > 0; }));
    EXPECT_EQ(counted(), std::pair(1, 0)) << "the changes went out in one write, off the main thread";

    // Quitting writes what is still pending before the program ends.
    frame.setValue(Rect{40, 50, 640, 480});
    runMainQueue();
    EXPECT_TRUE(defaults->synchronize());
    // A rectangle is stored as text, origin first and then size. The boolean checked after it
    // shows that the second write carried the whole dictionary.
    EXPECT_EQ(UserDefaults(file).dictionary("preferences").value_or(QVariantMap()).value("windowFrame"),
              QVariant("{{40, 50}, {640, 480}}"));
    EXPECT_EQ(UserDefaults(file).dictionary("preferences").value_or(QVariantMap()).value("keepWindowOnTop"), QVariant(true));
}

TEST_F(PreferencesFixture, wronglyTypedValuesFallBackWithoutLosingOtherKeys)
{
    // Only showMiniBrowser has a usable value here; somethingElse is a key that no preference in
    // this test reads.
    defaults->set("preferences", QVariantMap{{"hideDockIcon", "yes"},
                                             {"showMiniBrowser", false},
                                             {"windowFrame", 12},
                                             {"pipWindowFrame", "not a rectangle"},
                                             {"somethingElse", "kept"}});
    defaults->synchronize();
    auto service = makeService();
    EXPECT_FALSE(BoolPreference(service, preference::hideDockIcon).value());
    EXPECT_FALSE(BoolPreference(service, preference::showMiniBrowser).value());
    EXPECT_FALSE(NSRectPreference(service, preference::windowFrame).value());
    // Text that is no rectangle reads as the zero rectangle, while a value of another type, such
    // as the 12 above, reads as absent.
    EXPECT_EQ(NSRectPreference(service, preference::pipWindowFrame).value(), Rect{});

    // Saving one key writes the dictionary again, which is where the other entries could get lost.
    BoolPreference(service, preference::statusItemHidden).setValue(true);
    runMainQueue();
    const QVariantMap stored = storedPreferences();
    EXPECT_EQ(stored.value("somethingElse"), QVariant("kept"));
    EXPECT_EQ(stored.value("showMiniBrowser"), QVariant(false));
    EXPECT_EQ(stored.value("statusItemHidden"), QVariant(true));
}

TEST_F(PreferencesFixture, updatesNotifyWithoutKeysAndMalformedUpdatesAndDeletionsDoNot)
{
    auto service = makeService();
    struct Watcher {
        int calls = 0;
        bool sawKeys = false;
    };
    auto watcher = std::make_shared<Watcher>();
    auto token = service->onChange(watcher, [](Watcher& w, PreferencesService*, const std::optional<QStringList>& keys) {
        ++w.calls;
        w.sawKeys = w.sawKeys || keys.has_value();
    });

    // Both updates are queued before the main queue runs, and each still notifies separately,
    // giving two calls.
    service->update({{"hideDockIcon", true}});
    service->update({{"savePipResizing", true}});
    runMainQueue();
    EXPECT_EQ(watcher->calls, 2);
    EXPECT_FALSE(watcher->sawKeys);
    EXPECT_EQ(storedPreferences().value("hideDockIcon"), QVariant(true)); // the second save kept the first key

    // The first action lacks the "preferences" entry and the second has one of the wrong type.
    // Both are ignored.
    PreferencesActionCreator(dispatcher).dispatch("updatePreferences", {{"other", 1}});
    PreferencesActionCreator(dispatcher).dispatch("updatePreferences", {{"preferences", "not a dictionary"}});
    service->deletePreference("hideDockIcon");
    runMainQueue();
    EXPECT_EQ(watcher->calls, 2);
    EXPECT_FALSE(BoolPreference(service, preference::hideDockIcon).value());
    EXPECT_FALSE(storedPreferences().contains("hideDockIcon"));
    EXPECT_TRUE(storedPreferences().contains("savePipResizing"));
}

TEST_F(PreferencesFixture, deletingWithNothingStoredOnlyForgetsTheKeyInMemory)
{
    auto service = makeService();
    service->update({{"keepWindowOnTop", true}});
    runMainQueue();
    // Empties the store behind the service's back, so the key now exists only in the service's
    // memory. The deletion must not write that memory back.
    defaults->remove("preferences");
    service->deletePreference("keepWindowOnTop");
    runMainQueue();
    EXPECT_FALSE(BoolPreference(service, preference::keepWindowOnTop).value());
    EXPECT_TRUE(storedPreferences().isEmpty());
}

} // namespace
