#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

QStringList texts(const QList<platform::Url>& urls)
{
    QStringList result;
    for (const platform::Url& url : urls)
        result << url.absoluteString();
    return result;
}

TEST(BaseTopDomainsService, everyFieldAfterTheHeaderBecomesASecureAddress)
{
    const struct {
        const char* name;
        QByteArray csv;
        QStringList domains;
    } rows[] = {
        {"header only", "domain\n", {}},
        {"one per line", "domain\nexample.com\nvideo.example.org\n", {"https://example.com", "https://video.example.org"}},
        {"several fields, left to right", "a,b\nexample.com,example.net\r\nexample.org,example.com",
         {"https://example.com", "https://example.net", "https://example.org", "https://example.com"}},
        {"a field with a blank is no address", "domain\nexa mple.com,example.com\n", {"https://example.com"}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texts(BaseTopDomainsService(row.csv).topDomains()), row.domains);
    }
}

TEST(BaseTopDomainsService, isMadeFromThePackagesFileAndNotWithoutIt)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("TopDomains.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("domain\nexample.com\n");
    file.close();
    const platform::Bundle bundle(folder.path());

    const auto made = BaseTopDomainsService::make("TopDomains.csv", bundle);
    ASSERT_TRUE(made);
    EXPECT_EQ(texts(made->topDomains()), QStringList{"https://example.com"});
    EXPECT_EQ(BaseTopDomainsService::make("Missing.csv", bundle), nullptr);
}

} // namespace
