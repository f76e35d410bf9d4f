#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"

#include "LumivastStreamingAppKit/platform/FolderGrants.h"
#include "LumivastStreamingAppKit/platform/Log.h"

namespace lumivast {

platform::Url SecuredLocalFileAccessor::startAccessing()
{
    if (m_folder) {
        if (!platform::FolderGrants::startAccessing(m_folder->localPath()))
            platform::standardOutput(QStringLiteral("Could not access file ") + m_url.absoluteString() + QStringLiteral(" in ")
                                     + m_folder->absoluteString());
    } else if (!platform::FolderGrants::startAccessing(m_url.localPath())) {
        platform::standardOutput(QStringLiteral("Could not access file ") + m_url.absoluteString());
    }
    return m_url;
}

void SecuredLocalFileAccessor::stopAccessing()
{
    platform::FolderGrants::stopAccessing(m_folder ? m_folder->localPath() : m_url.localPath());
}

} // namespace lumivast
