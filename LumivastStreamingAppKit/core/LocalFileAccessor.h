#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <atomic>
#include <optional>

namespace lumivast {

// A local file together with the folder grant that makes it readable. Users call
// startAccessing() before they open the file and stopAccessing() when they no longer need it.
class LocalFileAccessor {
public:
    virtual ~LocalFileAccessor() = default;

    virtual platform::Url url() const = 0;
    // The granted folder the file was reached through; none for a file opened directly.
    virtual std::optional<platform::Url> folder() const = 0;
    // Returns the URL to open: always url().
    virtual platform::Url startAccessing() = 0;
    virtual void stopAccessing() = 0;
};

// Access goes to the granted folder when there is one, else to the file itself
// (platform::FolderGrants): each start that succeeds is counted until its stop. A failed start
// prints "Could not access file <url>" (with " in <folder>" for a folder) and the file is tried
// all the same. Besides its two URLs it counts its own starts that succeeded: a failed start
// takes no count, so the stop that its user sends all the same ends nobody else's access to
// the same place, and neither does a second stop.
class SecuredLocalFileAccessor final : public LocalFileAccessor {
public:
    SecuredLocalFileAccessor(platform::Url url, std::optional<platform::Url> folder)
        : m_url(std::move(url)), m_folder(std::move(folder)) {}

    platform::Url url() const override { return m_url; }
    std::optional<platform::Url> folder() const override { return m_folder; }
    platform::Url startAccessing() override;
    void stopAccessing() override;

private:
    QString accessedPath() const;

    platform::Url m_url;
    std::optional<platform::Url> m_folder;
    std::atomic<int> m_startedAccesses{0};
};

} // namespace lumivast
