#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <memory>
#include <optional>

namespace lumivast {

// Access to a local media file, possibly through a bookmarked folder.
class LocalFileAccessor {
public:
    virtual ~LocalFileAccessor() = default;
    virtual platform::Url url() const = 0;
    virtual std::optional<platform::Url> folder() const = 0;
};

class SecuredLocalFileAccessor final : public LocalFileAccessor {
public:
    SecuredLocalFileAccessor(platform::Url url, std::optional<platform::Url> folder)
        : m_url(std::move(url)), m_folder(std::move(folder)) {}

    platform::Url url() const override { return m_url; }
    std::optional<platform::Url> folder() const override { return m_folder; }

private:
    platform::Url m_url;
    std::optional<platform::Url> m_folder;
};

// The keeper of bookmarked folders; here only what navigations need of it.
class LocalFilesService {
public:
    virtual ~LocalFilesService() = default;
    virtual std::shared_ptr<LocalFileAccessor> localFileAccessor(const platform::Url& url,
                                                                 const std::optional<platform::Url>& folder) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, LocalFilesService)

} // namespace lumivast
