#pragma once

#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"

#include <QList>

namespace lumivast::test {

// Records the URLs handed to the desktop instead of opening them; answers with `accepts`.
class RecordingUrlOpener : public platform::UrlOpener {
public:
    bool openUrl(const platform::Url& url) override
    {
        opened.append(url.absoluteString());
        return accepts;
    }

    bool accepts = true;
    QStringList opened;
};

} // namespace lumivast::test
