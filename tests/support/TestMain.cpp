/*
 * Runs the GoogleTest suite inside one QApplication; the temporary home is declared first, so it
 * outlives the application.
 */
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    lumivast::test::prepareTestProcess(home);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
