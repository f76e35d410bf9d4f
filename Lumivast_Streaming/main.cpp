#include "Lumivast_Streaming/AppDelegate.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    lumivast::AppDelegate delegate;

    const lumivast::platform::Notification willFinish{QStringLiteral("ApplicationWillFinishLaunching"), &application, {}};
    delegate.applicationWillFinishLaunching(willFinish);
    // As the event loop starts.
    QTimer::singleShot(0, &application, [&delegate, &application] {
        delegate.applicationDidFinishLaunching(
            lumivast::platform::Notification{QStringLiteral("ApplicationDidFinishLaunching"), &application, {}});
    });
    return application.exec();
}
