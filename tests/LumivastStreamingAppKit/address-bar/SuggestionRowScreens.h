/*
 * Builds a fixed-width dark container for row widgets and saves a picture of it among the
 * "address-bar" test artifacts. The caller adds its rows through the list's layout between the two
 * calls.
 */
#pragma once

#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace lumivast::test {

// Rows as the suggestion list shows them: under one another on the list's dark ground.
inline std::unique_ptr<QWidget> darkRowList(int width)
{
    auto list = std::make_unique<QWidget>();
    list->setAutoFillBackground(true);
    QPalette ground = list->palette();
    ground.setColor(QPalette::Window, QColor(0x23, 0x23, 0x23));
    list->setPalette(ground);
    list->setFixedWidth(width);
    auto* rows = new QVBoxLayout(list.get());
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(0);
    return list;
}

inline void saveRowsScreenshot(QWidget& list, const QString& name)
{
    // Fits the list to the rows added since it was built, so the grab takes them all in.
    list.adjustSize();
    const QImage picture = list.grab().toImage();
    EXPECT_TRUE(picture.save(QDir(testArtifactsFolder(QStringLiteral("address-bar"))).filePath(name)));
}

} // namespace lumivast::test
