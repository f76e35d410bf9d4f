#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

enum class ContentViewerType { local, browser };

// The media currently shown, as the chrome and sharing show it.
struct ContentViewerCurrentMedia {
    QString title;
    QString displayName;
    std::optional<platform::Url> url;
};

// Tracks what the window's content viewer shows.
class ContentViewerService {
public:
    virtual ~ContentViewerService() = default;
    virtual void updateCurrentMedia(const std::optional<ContentViewerCurrentMedia>& media, ContentViewerType viewerType) = 0;
    virtual const std::optional<ContentViewerCurrentMedia>& currentContentMedia() const = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ContentViewerService)

class BaseContentViewService : public ContentViewerService {
public:
    // Media of another viewer than the current one clears what is shown.
    void updateCurrentMedia(const std::optional<ContentViewerCurrentMedia>& media, ContentViewerType viewerType) override
    {
        m_currentContentMedia = viewerType == m_contentViewerType ? media : std::nullopt;
    }
    const std::optional<ContentViewerCurrentMedia>& currentContentMedia() const override { return m_currentContentMedia; }
    ContentViewerType contentViewerType() const { return m_contentViewerType; }

private:
    ContentViewerType m_contentViewerType = ContentViewerType::browser;
    std::optional<ContentViewerCurrentMedia> m_currentContentMedia;
};

} // namespace lumivast
