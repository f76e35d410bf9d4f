/*
 * Checks a flag service that is built either from a property list in a bundle or from a ready map,
 * and the coded form of a single flag. The loading cases write files into a temporary folder,
 * build a service over it and compare both its answers and the lines it prints. CapturedOutput is
 * created before the service there, so that a line printed during construction is caught as well.
 */
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"

#include "FeatureFlagsTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using lumivast::test::CapturedOutput;

namespace {

const QByteArray kPlistStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
const QByteArray kPlistEnd = "\n</plist>\n";

// The directory is deleted together with this object, so a service that reads from it has to be
// built while the folder is alive.
class BundleFolder {
public:
    void write(const QString& fileName, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(fileName));
        // ASSERT_TRUE leaves the enclosing function with a plain return, which is why write() must
        // return void. The calling test is not stopped by it: it runs on with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    platform::Bundle bundle() const { return platform::Bundle(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(BaseFeatureFlagsService, thePackagedTableHasProductionModeOff)
{
    CapturedOutput output;
    // Reads the table packaged with the running program, not a temporary one, so adding a flag to
    // that table or switching this one on makes the test fail.
    BaseFeatureFlagsService service(std::nullopt, platform::Bundle::main());

    EXPECT_TRUE(service.specifiesFeatureFlagValue("inProductionMode"));
    EXPECT_FALSE(service.isEnabled("inProductionMode"));
    EXPECT_EQ(output.lines(),
              QStringList{R"(Feature flags ["inProductionMode": FeatureFlag(identifier: "inProductionMode", enabled: false)])"});
}

TEST(BaseFeatureFlagsService, readsTheNamedPropertyList)
{
    BundleFolder folder;
    // The file has b before a, while the expected line below has a first: the output follows the
    // sorted keys of the QMap, not the order in the file.
    folder.write("featureFlags.plist", kPlistStart + "<dict><key>b</key><true/><key>a</key><false/></dict>" + kPlistEnd);
    folder.write("other.plist", kPlistStart + "<dict><key>c</key><true/></dict>" + kPlistEnd);

    {
        CapturedOutput output;
        // Without a name the service reads featureFlags.plist; the name "other" further down
        // selects other.plist, so the extension is not part of the name.
        BaseFeatureFlagsService service(std::nullopt, folder.bundle());
        const QMap<QString, FeatureFlag> expected{{"a", {"a", false}}, {"b", {"b", true}}};
        EXPECT_EQ(service.featureFlags(), expected);
        EXPECT_TRUE(service.isEnabled("b"));
        EXPECT_FALSE(service.isEnabled("a"));
        EXPECT_TRUE(service.specifiesFeatureFlagValue("a"));
        EXPECT_FALSE(service.isEnabled("c"));
        // isEnabled gives false both for a flag that is off and for an unknown one. This question
        // tells the two apart and shows that other.plist was not read.
        EXPECT_FALSE(service.specifiesFeatureFlagValue("c"));
        EXPECT_EQ(output.lines(), QStringList{R"(Feature flags ["a": FeatureFlag(identifier: "a", enabled: false), )"
                                              R"("b": FeatureFlag(identifier: "b", enabled: true)])"});
    }
    BaseFeatureFlagsService other(QString("other"), folder.bundle());
    EXPECT_TRUE(other.isEnabled("c"));
    EXPECT_FALSE(other.specifiesFeatureFlagValue("b"));
}

TEST(BaseFeatureFlagsService, anUnusableFileLeavesTheTableEmpty)
{
    // A missing file is an accepted state and stays silent, whereas a file that exists but cannot
    // be used prints one failure line.
    struct Case {
        const char* name;
        std::optional<QByteArray> file; // none: no file at all
        bool printsFailure;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"not a property list", QByteArray("{\"inProductionMode\": true}"), true},
        {"an array at the top", kPlistStart + "<array><true/></array>" + kPlistEnd, true},
        {"one value is text", kPlistStart + "<dict><key>a</key><true/><key>b</key><string>yes</string></dict>" + kPlistEnd, true},
        {"one value is a number", kPlistStart + "<dict><key>a</key><true/><key>b</key><integer>1</integer></dict>" + kPlistEnd, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BundleFolder folder;
        if (testCase.file)
            folder.write("featureFlags.plist", *testCase.file);
        CapturedOutput output;
        BaseFeatureFlagsService service(std::nullopt, folder.bundle());

        // In the last two cases a is a valid true entry beside a bad b, so an empty table shows
        // that one wrong value rejects the whole file and not just its own key.
        EXPECT_TRUE(service.featureFlags().isEmpty());
        EXPECT_FALSE(service.specifiesFeatureFlagValue("a"));
        EXPECT_FALSE(service.isEnabled("a"));
        if (testCase.printsFailure) {
            // Stops the test unless there is exactly one line, because first() must not be called
            // on an empty list.
            ASSERT_EQ(output.lines().size(), 1);
            EXPECT_TRUE(output.lines().first().startsWith("Failed loading featureFlags ")) << output.lines().first().toStdString();
        } else {
            EXPECT_TRUE(output.lines().isEmpty());
        }
    }
}

TEST(BaseFeatureFlagsService, forcingChangesNothingAndAnnouncesNothing)
{
    BaseFeatureFlagsService service(QMap<QString, FeatureFlag>{{"a", {"a", false}}});
    const auto recorder = test::ChangeRecorder::observing(service);
    // One identifier is in the table and one is not: force must neither change an entry nor add
    // one.
    service.force("a", true);
    service.force("b", true);
    EXPECT_FALSE(service.isEnabled("a"));
    EXPECT_FALSE(service.specifiesFeatureFlagValue("b"));
    EXPECT_TRUE(recorder->events.empty());
}

TEST(FeatureFlagsService, isEnabledWithCallbackAnswersBeforeReturning)
{
    BaseFeatureFlagsService service(QMap<QString, FeatureFlag>{{"on", {"on", true}}, {"off", {"off", false}}});
    for (const auto& [identifier, expected] : {std::pair{"on", true}, {"off", false}, {"unknown", false}}) {
        CapturedOutput output;
        // Starts out empty, so a callback that has not run by the time isEnabled returns is told
        // apart from one that answered false.
        std::optional<bool> answer;
        service.isEnabled(identifier, [&](bool enabled) { answer = enabled; });
        EXPECT_EQ(answer, expected) << identifier;
        EXPECT_EQ(output.lines(), QStringList{QString("[FeatureFlagsService] isEnabled async %1 %2")
                                                  .arg(identifier, expected ? "true" : "false")});
    }
}

TEST(FeatureFlag, codedFormHasIdentifierAndEnabled)
{
    const FeatureFlag flag{"inProductionMode", true};
    EXPECT_EQ(FeatureFlag::decode(flag.encode()), flag);
    EXPECT_EQ(FeatureFlag::decode(R"({"identifier": "x", "enabled": false})"), (FeatureFlag{"x", false}));

    // The inputs lack enabled, give 1 where a Boolean is needed, give a number as identifier, have
    // an array at the top, or are no JSON. The number 1 is not taken for true.
    for (const char* rejected : {R"({"identifier": "x"})", R"({"identifier": "x", "enabled": 1})",
                                 R"({"identifier": 3, "enabled": true})", R"([])", "not json"})
        EXPECT_FALSE(FeatureFlag::decode(rejected)) << rejected;
}
