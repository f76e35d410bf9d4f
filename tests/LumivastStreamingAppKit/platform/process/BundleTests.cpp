/*
 * Checks how resources are found and decoded: the parser for strings files, the bundle built into
 * the program, a bundle in a folder, and the region code taken from a locale. The parser is given
 * bytes directly, while the TestBundle tests write a real folder tree and open a Bundle on it.
 * Missing or malformed input is expected as nullopt, which keeps it apart from a valid but empty
 * result. The info dictionary differs: without its file it is simply empty.
 */
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace lumivast::platform;

namespace {

using Table = QMap<QString, QString>;

// Encodes by hand, one 16-bit unit at a time, after a byte-order mark that tells the parser which
// order follows. U+00E9 becomes E9 00 in little endian and 00 E9 in big endian.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        if (littleEndian)
            bytes.append(low).append(high);
        else
            bytes.append(high).append(low);
    }
    return bytes;
}

// An expected value of nullopt means the bytes are refused as a whole; an empty Table means a
// valid file without entries.
struct StringsCase {
    const char* what;
    QByteArray bytes;
    std::optional<Table> expected;
};

TEST(StringsFile, parsesEntriesCommentsEscapesAndEncodings)
{
    const QString sample = QStringLiteral("/* header */\n\"NETFLIX_URL\" = \"https://example.com/fr\";\n");
    // Raw literals pass their backslashes on to the parser instead of the compiler. In the file's
    // own escapes, \U takes four hex digits, so a character beyond U+FFFF needs two of them: D83D
    // and DE00 combine to U+1F600, while D800 alone is refused. In the invalid UTF-8 case, C3
    // announces a second byte that 28 cannot be.
    const std::vector<StringsCase> cases = {
        {"empty file", "", Table{}},
        {"only comments and space", "/* a */\n// b\n  \t\n", Table{}},
        {"one entry", "\"KEY\" = \"value\";", Table{{"KEY", "value"}}},
        {"no spaces", "\"a\"=\"b\";\"c\"=\"d\";", Table{{"a", "b"}, {"c", "d"}}},
        {"comments everywhere", "/* c1 */ \"A\" /* c2 */ = // c3\n \"B\" /* c4 */ ; // end",
         Table{{"A", "B"}}},
        {"comment markers inside a string are text", "\"A\" = \"/* not */ // either\";",
         Table{{"A", "/* not */ // either"}}},
        {"escapes", R"("k" = "q\"b\\s\nn\tt\rr";)", Table{{"k", "q\"b\\s\nn\tt\rr"}}},
        {"unicode escape", R"("k" = "caf\U00e9 \U20AC";)", Table{{"k", QStringLiteral("café €")}}},
        {"surrogate pair from escapes", R"("k" = "\UD83D\UDE00";)", Table{{"k", QStringLiteral("😀")}}},
        {"unknown escape stands for itself", R"("k" = "a\'b\qc";)", Table{{"k", "a'bqc"}}},
        {"raw newline inside a string", "\"k\" = \"one\ntwo\";", Table{{"k", "one\ntwo"}}},
        {"unquoted key and value", "key_1.a-b = value-2.0;", Table{{"key_1.a-b", "value-2.0"}}},
        {"key alone maps to itself", "\"Done\";", Table{{"Done", "Done"}}},
        {"repeated key keeps the last value", "\"a\" = \"1\";\n\"a\" = \"2\";", Table{{"a", "2"}}},
        {"raw UTF-8 text", "\"clé\" = \"été\";", Table{{QStringLiteral("clé"), QStringLiteral("été")}}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\"a\" = \"b\";", Table{{"a", "b"}}},
        {"UTF-16 little endian", utf16(sample, true), Table{{"NETFLIX_URL", "https://example.com/fr"}}},
        {"UTF-16 big endian", utf16(QStringLiteral("\"é\" = \"ü\";"), false),
         Table{{QStringLiteral("é"), QStringLiteral("ü")}}},
        {"empty key and value", "\"\" = \"\";", Table{{"", ""}}},

        {"missing semicolon", "\"a\" = \"b\"", std::nullopt},
        {"missing semicolon between entries", "\"a\" = \"b\"\n\"c\" = \"d\";", std::nullopt},
        {"unterminated string", "\"a\" = \"b;", std::nullopt},
        {"unterminated comment", "\"a\" = \"b\"; /* open", std::nullopt},
        {"missing value", "\"a\" = ;", std::nullopt},
        {"missing equals", "\"a\" \"b\";", std::nullopt},
        {"stray equals", "= \"b\";", std::nullopt},
        {"bare text with a space", "a b = c;", std::nullopt},
        {"bare text with other punctuation", "a = http://x;", std::nullopt},
        {"backslash at the end", "\"a\" = \"b\\", std::nullopt},
        {"unicode escape without digits", R"("a" = "\Uxyz";)", std::nullopt},
        {"lone surrogate", R"("a" = "\UD800";)", std::nullopt},
        {"invalid UTF-8", "\"a\" = \"\xC3\x28\";", std::nullopt},
        {"UTF-16 of odd length", utf16(sample, true) + QByteArray("x"), std::nullopt},
        {"a plain sentence", "This is not a strings file.", std::nullopt},
    };
    for (const StringsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseStringsFile(c.bytes), c.expected);
    }
}

TEST(Bundle, mainBundleReadsItsInfoDictionaryFromTheResources)
{
    Bundle& bundle = Bundle::main();
    // Both calls must give the same object, not merely an equal one.
    EXPECT_EQ(&bundle, &Bundle::main());
    EXPECT_EQ(bundle.root(), ":/bundle");
    // A path starting with ":/" lies in Qt's resource system, so these files come from within the
    // program and not from the disk.
    EXPECT_EQ(bundle.pathForResource("Info", "plist"), QString(":/bundle/Info.plist"));

    const QVariantMap info = bundle.infoDictionary();
    EXPECT_EQ(info.value("CFBundleIdentifier"), QVariant(QString("com.lumivast.streaming")));
    EXPECT_EQ(info.value("CFBundleShortVersionString"), QVariant(QString("1.0.0")));
    EXPECT_EQ(info.value("CFBundleVersion"), QVariant(QString("1")));
    EXPECT_EQ(info.value("CFBundleName"), QVariant(QString("Lumivast Streaming")));
    // The getters must agree with the raw keys above. The two versions are easy to swap:
    // shortVersion is CFBundleShortVersionString and buildVersion is CFBundleVersion.
    EXPECT_EQ(bundle.bundleIdentifier(), "com.lumivast.streaming");
    EXPECT_EQ(bundle.shortVersion(), "1.0.0");
    EXPECT_EQ(bundle.buildVersion(), "1");
    EXPECT_EQ(bundle.name(), "Lumivast Streaming");
}

// GoogleTest makes a new fixture for each test, so each one gets its own temporary folder, which
// is removed with m_dir. The bundle is a subfolder of it, which leaves room for a file outside the
// root.
class TestBundle : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("bundle/fr.lproj"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("bundle/en.lproj"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("bundle/Scripts"));
        write("bundle/fr.lproj/SiteURL.strings",
              "/* Where each service lives in France. */\n"
              "\"NETFLIX_URL\" = \"https://www.example.fr/\";\n"
              "\"HULU_URL\" = \"https://video.example.fr/?q=\\\"a\\\"\"; // quoted\n");
        // The missing semicolon is intended: the language must still be listed although its table
        // cannot be parsed.
        write("bundle/en.lproj/SiteURL.strings", "\"NETFLIX_URL\" = \"https://www.example.com/\"");
        write("bundle/Scripts/bridge.js", "window.x = 1;");
        write("bundle/Settings.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>count</key><integer>3</integer></dict></plist>");
        write("bundle/Broken.plist", "not a property list");
        write("secret.txt", "outside the bundle");
    }

    // A failed open ends only this helper, but it counts as a fatal failure, so during SetUp it
    // keeps the test body from running.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Opens a new Bundle at each call, so no expectation depends on what an earlier object had
    // read, and files that a test adds later can be found.
    Bundle bundle() const { return Bundle(m_dir.filePath("bundle")); }

    QTemporaryDir m_dir;
};

TEST_F(TestBundle, readsStringsTablesByLanguage)
{
    // The French folder is created first, yet English is expected first: the order is
    // alphabetical, not that of creation.
    EXPECT_EQ(bundle().localizations(), QStringList({"en", "fr"}));
    EXPECT_EQ(bundle().stringsTable("SiteURL", "fr"),
              Table({{"NETFLIX_URL", "https://www.example.fr/"}, {"HULU_URL", "https://video.example.fr/?q=\"a\""}}));
    EXPECT_EQ(bundle().stringsTable("SiteURL", "en"), std::nullopt) << "malformed: missing semicolon";
    EXPECT_EQ(bundle().stringsTable("SiteURL", "de"), std::nullopt);
    EXPECT_EQ(bundle().stringsTable("Missing", "fr"), std::nullopt);
    // An empty language must not fall back to one of the tables that exist.
    EXPECT_EQ(bundle().stringsTable("SiteURL", ""), std::nullopt);
}

TEST_F(TestBundle, findsResourcesInsideItsRootOnly)
{
    const QString root = bundle().root();
    EXPECT_EQ(bundle().pathForResource("bridge", "js", "Scripts"), root + "/Scripts/bridge.js");
    // The folder may be part of the name, and with an empty type the name is taken as it is, with
    // no dot added.
    EXPECT_EQ(bundle().pathForResource("Scripts/bridge.js", ""), root + "/Scripts/bridge.js");
    EXPECT_EQ(bundle().resourceData("bridge", "js", "Scripts"), QByteArray("window.x = 1;"));
    // Subfolders are not searched: the script is found only when its folder is given.
    EXPECT_EQ(bundle().pathForResource("bridge", "js"), std::nullopt);
    EXPECT_EQ(bundle().resourceData("Scripts", ""), std::nullopt) << "a folder has no data";

    // Followed literally, this path leads to the file that SetUp wrote next to the bundle. The
    // refusal therefore comes from the rule about the root, not from a missing file.
    EXPECT_EQ(bundle().pathForResource("secret", "txt", ".."), std::nullopt);
    EXPECT_EQ(bundle().resourceData("../secret", "txt"), std::nullopt);
    EXPECT_EQ(bundle().stringsTable("../../secret", "fr"), std::nullopt);
    EXPECT_EQ(bundle().pathForResource("", ""), std::nullopt);
}

TEST_F(TestBundle, readsNamedPropertyListsAndHasNoInfoWithoutInfoPlist)
{
    const std::optional<QVariant> settings = bundle().propertyList("Settings");
    ASSERT_TRUE(settings);
    // Converted before comparing, so the test does not depend on which integer type the property
    // list reader stores.
    EXPECT_EQ(settings->toMap().value("count").toLongLong(), 3);
    EXPECT_EQ(bundle().propertyList("Broken"), std::nullopt);
    EXPECT_EQ(bundle().propertyList("Missing"), std::nullopt);

    // This bundle has no Info.plist, and callers get an empty map and an empty identifier instead
    // of an optional to check.
    EXPECT_TRUE(bundle().infoDictionary().isEmpty());
    EXPECT_EQ(bundle().bundleIdentifier(), QString());
}

TEST_F(TestBundle, readsImageAssetsByName)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("bundle/images"));
    // Width and height differ, so swapping them would show in the size check.
    QImage square(6, 4, QImage::Format_ARGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(m_dir.filePath("bundle/images/site_favicon.png")));
    // The name and extension are right but the contents are not, so the file is found and the
    // decoding has to fail.
    write("bundle/images/broken.png", "not a picture");

    const std::optional<QImage> image = bundle().image("site_favicon");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(6, 4));
    EXPECT_EQ(bundle().image("broken"), std::nullopt);
    EXPECT_EQ(bundle().image("missing"), std::nullopt);
    // Followed literally, this leads back to the picture that was just read. It is refused all the
    // same: a name that climbs out of the images folder is not accepted even if it ends up inside
    // again.
    EXPECT_EQ(bundle().image("../images/site_favicon"), std::nullopt);
    // The application's own icon ships in the package.
    EXPECT_TRUE(Bundle::main().image("lumivastStreaming"));
}

TEST(RegionCode, comesFromTheLocaleTerritoryWithUSAsFallback)
{
    // The language plays no part: German in Switzerland gives CH. The last two have no two-letter
    // territory to offer, since the C locale names none and Latin America is a region numbered
    // 419, so both fall back to US.
    const std::vector<std::pair<QLocale, QString>> cases = {
        {QLocale("en_US"), "US"},
        {QLocale("fr_FR"), "FR"},
        {QLocale("de_CH"), "CH"},
        {QLocale("pt_BR"), "BR"},
        {QLocale(QLocale::French, QLocale::Canada), "CA"},
        {QLocale::c(), "US"},
        {QLocale(QLocale::Spanish, QLocale::LatinAmerica), "US"},
    };
    for (const auto& [locale, expected] : cases) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(regionCode(locale), expected);
    }

    // The result depends on the machine running the test, so only its form is checked: two
    // characters, in upper case.
    const QString system = currentRegionCode();
    EXPECT_EQ(system.size(), 2);
    EXPECT_EQ(system, system.toUpper());
}

} // namespace
