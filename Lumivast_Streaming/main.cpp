#include "Lumivast_Streaming/AppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/ApplicationRunner.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine shares its GL contexts with the widgets; Qt asks for this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // Ties the windows to the installed desktop entry (name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivast-streaming"));
    lumivast::AppDelegate delegate;
    return lumivast::ApplicationRunner::run(delegate, {QCoreApplication::arguments(), std::nullopt});
}
