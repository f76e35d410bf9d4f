#include "Lumivast_Streaming/vlc/Library.h"

#include <vlc/vlc.h>

#include <QByteArrayList>

#include <vector>

namespace lumivast::vlc {

// Without Xlib, libVLC draws into a native window through XCB alone: it shares no Xlib
// connection state with the toolkit, and its XCB output scales in software for less than the
// OpenGL one takes on a display without a GPU.
const QStringList Library::defaultArguments = {QStringLiteral("--play-and-pause"), QStringLiteral("--no-xlib")};

std::shared_ptr<Library> Library::shared()
{
    // Only the players keep the instance: once the last one has ended, libVLC unloads its
    // plug-ins and the codec libraries they brought, tens of megabytes a user who played one
    // file would otherwise carry for the rest of the session. A player keeps its instance while
    // it is torn down, during exit too; the holder itself is never destroyed.
    static auto* const kept = new std::weak_ptr<Library>();
    if (std::shared_ptr<Library> library = kept->lock())
        return library;
    std::shared_ptr<Library> made = make(defaultArguments);
    *kept = made;
    return made;
}

std::shared_ptr<Library> Library::make(const QStringList& arguments)
{
    QByteArrayList encoded;
    for (const QString& argument : arguments)
        encoded.append(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& argument : encoded)
        argv.push_back(argument.constData());
    libvlc_instance_t* instance = libvlc_new(int(argv.size()), argv.data());
    if (!instance)
        return nullptr;
    return std::shared_ptr<Library>(new Library(instance));
}

Library::~Library()
{
    libvlc_release(m_instance);
}

} // namespace lumivast::vlc
