/*
 * Starts and stops access to one file through the same path, the granted folder's or else the
 * file's own, with an atomic count that a successful start raises and a stop lowers.
 */
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"

namespace lumivast {

QString SecuredLocalFileAccessor::accessedPath() const
{
    return m_folder ? m_folder->localPath() : m_url.localPath();
}

platform::Url SecuredLocalFileAccessor::startAccessing()
{
    if (platform::FolderGrants::startAccessing(accessedPath()))
        ++m_startedAccesses;
    else if (m_folder)
        platform::standardOutput(QStringLiteral("Could not access file ") + m_url.absoluteString() + QStringLiteral(" in ")
                                 + m_folder->absoluteString());
    else
        platform::standardOutput(QStringLiteral("Could not access file ") + m_url.absoluteString());
    return m_url;
}

void SecuredLocalFileAccessor::stopAccessing()
{
    int started = m_startedAccesses.load();
    // A failed exchange reloads `started`: of two stops racing for a count of 1, one takes it and
    // the other sees 0 and leaves the grant alone.
    while (started > 0 && !m_startedAccesses.compare_exchange_weak(started, started - 1)) {
    }
    if (started > 0)
        platform::FolderGrants::stopAccessing(accessedPath());
}

} // namespace lumivast
