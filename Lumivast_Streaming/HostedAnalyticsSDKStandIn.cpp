/*
 * Queues events until start() and passes them to the transport from then on. One mutex covers the
 * flag, the queue and the transport calls, so events are delivered in the order their calls took
 * the lock.
 */
#include "Lumivast_Streaming/HostedAnalyticsSDKStandIn.h"

namespace lumivast {

HostedAnalyticsSDKStandIn::HostedAnalyticsSDKStandIn(Transport transport) : m_transport(std::move(transport)) {}

void HostedAnalyticsSDKStandIn::start(const QString&, const QList<Service>&)
{
    const QMutexLocker lock(&m_mutex);
    if (m_started)
        return;
    m_started = true;
    std::vector<Event> waiting;
    // Empties the queue even without a transport, in which case the waiting events are dropped.
    waiting.swap(m_waiting);
    if (m_transport) {
        for (const Event& event : waiting)
            m_transport(event);
    }
}

void HostedAnalyticsSDKStandIn::trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties)
{
    const QMutexLocker lock(&m_mutex);
    Event event{name, properties};
    if (!m_started)
        m_waiting.push_back(std::move(event));
    else if (m_transport)
        m_transport(event);
}

bool HostedAnalyticsSDKStandIn::isStarted() const
{
    const QMutexLocker lock(&m_mutex);
    return m_started;
}

} // namespace lumivast
