#pragma once

#include <QStringList>

#include <memory>

struct libvlc_instance_t;

namespace lumivast::vlc {

// One libVLC instance, shared by the players made on it.
class Library {
public:
    // Playback pauses on the last frame instead of stopping ("--play-and-pause"), so that the
    // end of a medium can be told from a stop.
    static const QStringList defaultArguments;

    // The program's instance with the default arguments, made when asked for while no player
    // holds one, and shared until the last holder lets it go; empty when libVLC cannot start
    // (no plug-ins found).
    static std::shared_ptr<Library> shared();
    // A new instance with these arguments; empty when libVLC refuses them.
    static std::shared_ptr<Library> make(const QStringList& arguments);

    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    libvlc_instance_t* instance() const { return m_instance; }

private:
    explicit Library(libvlc_instance_t* instance) : m_instance(instance) {}
    libvlc_instance_t* m_instance;
};

} // namespace lumivast::vlc
