/*
 * Lays out a temporary directory of strings tables, one per language folder plus one at the root,
 * and wraps it in a bundle for a chosen region. Tests can add or replace tables through the same
 * write() the constructor uses.
 */
#pragma once

#include "LumivastStreamingAppKit/core/SiteURL.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace lumivast::test {

// A package of its own with "SiteURL" tables.
class SiteURLBundle {
public:
    SiteURLBundle()
    {
        write("de.lproj/SiteURL.strings", R"("NETFLIX_URL" = "https://de.example/netflix";)"
                                          "\n"
                                          R"("BROKEN_URL" = "not a url";)"
                                          "\n"
                                          R"("EMPTY_URL" = "";)");
        write("en-US.lproj/SiteURL.strings", R"("NETFLIX_URL" = "https://us.example/netflix";)");
        write("en-GB.lproj/SiteURL.strings", R"("NETFLIX_URL" = "https://gb.example/netflix";)");
        write("SiteURL.strings", R"("NETFLIX_URL" = "https://main.example/netflix";)");
        // A folder whose table cannot be read.
        write("it.lproj/SiteURL.strings", R"("NETFLIX_URL" = "https://it.example/netflix)");
    }

    SiteURLLocalization in(const QString& region) const { return {region, platform::Bundle(m_dir.path())}; }

    // ASSERT_TRUE returns from the enclosing function, so this must stay void and apart from the
    // constructor; a failed open skips only this file. WriteOnly truncates, so writing a path
    // again replaces its table.
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(relative);
        // QFile does not create missing parent folders such as de.lproj.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    // Deletes the folder on destruction, so keep this object alive while its tables are needed.
    QTemporaryDir m_dir;
};

} // namespace lumivast::test
