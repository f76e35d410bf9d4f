#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <queue>
#include <vector>

namespace lumivast {

// The URLs in list order, and an index for the prefix question: the entries that have a
// registrable domain, sorted by it (list order among equal domains), so the entries of one
// prefix form one run; over that order a tree of minimums gives the earliest entry of any run
// without walking it.
class BaseTopDomainsService::List {
public:
    explicit List(const QByteArray& csv);

    const QList<platform::Url>& urls() const { return m_urls; }
    QList<platform::Url> startingWith(const QString& prefix, int limit) const;

private:
    // The position, in sorted order, of the earliest list entry among positions [from, to).
    int earliest(int from, int to) const;

    QList<platform::Url> m_urls;
    std::vector<QString> m_sortedDomains;
    std::vector<int> m_entryAt;  // sorted position -> index in m_urls
    std::vector<int> m_earliest; // the tree: leaves at [n, 2n) hold their positions
};

BaseTopDomainsService::List::List(const QByteArray& csv)
{
    QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        for (const QString& field : line.split(QLatin1Char(','))) {
            if (std::optional<platform::Url> url = platform::Url::fromString(QStringLiteral("https://") + field))
                m_urls.append(std::move(*url));
        }
    }

    std::vector<QString> domains(size_t(m_urls.size()));
    for (qsizetype entry = 0; entry < m_urls.size(); ++entry) {
        if (const std::optional<QString> host = m_urls[entry].host()) {
            if (std::optional<QString> domain = PublicSuffix::registrableDomain(*host)) {
                domains[size_t(entry)] = std::move(*domain);
                m_entryAt.push_back(int(entry));
            }
        }
    }
    std::stable_sort(m_entryAt.begin(), m_entryAt.end(),
                     [&](int left, int right) { return domains[size_t(left)] < domains[size_t(right)]; });
    m_sortedDomains.reserve(m_entryAt.size());
    for (const int entry : m_entryAt)
        m_sortedDomains.push_back(std::move(domains[size_t(entry)]));

    const size_t count = m_entryAt.size();
    m_earliest.resize(2 * count);
    std::iota(m_earliest.begin() + qsizetype(count), m_earliest.end(), 0);
    for (qsizetype node = qsizetype(count) - 1; node >= 1; --node) {
        const int left = m_earliest[size_t(2 * node)];
        const int right = m_earliest[size_t(2 * node + 1)];
        m_earliest[size_t(node)] = m_entryAt[size_t(left)] < m_entryAt[size_t(right)] ? left : right;
    }
}

int BaseTopDomainsService::List::earliest(int from, int to) const
{
    const int count = int(m_entryAt.size());
    int best = -1;
    auto consider = [&](int position) {
        if (best < 0 || m_entryAt[size_t(position)] < m_entryAt[size_t(best)])
            best = position;
    };
    for (int low = from + count, high = to + count; low < high; low /= 2, high /= 2) {
        if (low % 2)
            consider(m_earliest[size_t(low++)]);
        if (high % 2)
            consider(m_earliest[size_t(--high)]);
    }
    return best;
}

QList<platform::Url> BaseTopDomainsService::List::startingWith(const QString& prefix, int limit) const
{
    QList<platform::Url> found;
    if (limit <= 0)
        return found;
    const QString lowered = prefix.toLower();
    const auto first = std::lower_bound(m_sortedDomains.begin(), m_sortedDomains.end(), lowered);
    const auto end = std::partition_point(first, m_sortedDomains.end(),
                                          [&](const QString& domain) { return domain.startsWith(lowered); });

    // Runs of sorted positions still to take from, the one holding the earliest entry first;
    // taking an entry splits its run in two.
    struct Run {
        int entry;
        int position;
        int from;
        int to;
        bool operator>(const Run& other) const { return entry > other.entry; }
    };
    std::priority_queue<Run, std::vector<Run>, std::greater<>> runs;
    auto addRun = [&](int from, int to) {
        if (from >= to)
            return;
        const int position = earliest(from, to);
        runs.push({m_entryAt[size_t(position)], position, from, to});
    };
    addRun(int(first - m_sortedDomains.begin()), int(end - m_sortedDomains.begin()));
    while (!runs.empty() && found.size() < limit) {
        const Run run = runs.top();
        runs.pop();
        found.append(m_urls[run.entry]);
        addRun(run.from, run.position);
        addRun(run.position + 1, run.to);
    }
    return found;
}

BaseTopDomainsService::Made BaseTopDomainsService::make(const QString& name, const platform::Bundle& bundle)
{
    const std::optional<QString> path = bundle.pathForResource(name, QString());
    if (!path) {
        return DependencyError{QStringLiteral("Dependency"), 1,
                               {{QStringLiteral("Reason"), QStringLiteral("No such file: %1 found").arg(name)}}};
    }

    std::shared_ptr<BaseTopDomainsService> service(new BaseTopDomainsService());
    const std::weak_ptr<BaseTopDomainsService> weakService = service;
    platform::BackgroundQueue::async([weakService, path = *path] {
        QFile file(path);
        auto list = std::make_shared<const List>(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        platform::MainQueue::async([weakService, list = std::move(list)]() mutable {
            if (const std::shared_ptr<BaseTopDomainsService> owner = weakService.lock()) {
                owner->m_list = std::move(list);
                return;
            }
            // Nobody asks any more: a long list is not taken apart on the main thread either.
            platform::BackgroundQueue::async([list = std::move(list)] {});
        });
    });
    return service;
}

BaseTopDomainsService::BaseTopDomainsService(const QByteArray& csv) : m_list(std::make_shared<const List>(csv)) {}

BaseTopDomainsService::~BaseTopDomainsService() = default;

QList<platform::Url> BaseTopDomainsService::topDomains() const
{
    return m_list ? m_list->urls() : QList<platform::Url>();
}

QList<platform::Url> BaseTopDomainsService::topDomainsStartingWith(const QString& prefix, int limit) const
{
    return m_list ? m_list->startingWith(prefix, limit) : QList<platform::Url>();
}

} // namespace lumivast
