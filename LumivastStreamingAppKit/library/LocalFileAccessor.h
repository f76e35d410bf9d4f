#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <memory>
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

class SecuredLocalFileAccessor final : public LocalFileAccessor {
public:
    SecuredLocalFileAccessor(platform::Url url, std::optional<platform::Url> folder)
        : m_url(std::move(url)), m_folder(std::move(folder)) {}

    platform::Url url() const override { return m_url; }
    std::optional<platform::Url> folder() const override { return m_folder; }
    // No grant is held yet: the file is read with the user's own permissions.
    platform::Url startAccessing() override { return m_url; }
    void stopAccessing() override {}

private:
    platform::Url m_url;
    std::optional<platform::Url> m_folder;
};

// The keeper of the folders the user granted. A navigation to a local file needs one to be
// registered in the container.
class LocalFilesService {
public:
    virtual ~LocalFilesService() = default;

    // A new accessor for the file, reached through `folder` when given. Touches no file.
    std::shared_ptr<LocalFileAccessor> makeFileAccessor(const platform::Url& url,
                                                        const std::optional<platform::Url>& folder) const
    {
        return std::make_shared<SecuredLocalFileAccessor>(url, folder);
    }
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, LocalFilesService)

} // namespace lumivast
