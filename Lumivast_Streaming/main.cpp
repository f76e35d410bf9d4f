#include "Lumivast_Streaming/AppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/ApplicationRunner.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Ties the windows to the installed desktop entry (name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivast-streaming"));
    lumivast::AppDelegate delegate;
    return lumivast::ApplicationRunner::run(delegate, {QCoreApplication::arguments(), std::nullopt});
}
