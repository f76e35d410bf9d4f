/*
 * Answers a film search client from a local HTTP server with generated titles, so a test can
 * predict each result from the query and the page size alone. The test passes client() to the code
 * it exercises and sets delays, limits or failures for single queries; answer() looks these up for
 * each search. The settings are shared between the test's calls and the server's handler, so one
 * mutex guards them. What was asked is not stored separately: the counting methods work it out
 * from the requests the server has recorded.
 */
#pragma once

#include "../discovery/DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "support/TestHttpServer.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace lumivast::test {

// The catalogue's film search on 127.0.0.1: a query is answered with as many titles as the
// request's page size, "<query> 1", "<query> 2", ..., each with a poster and every odd one with
// a description; a query may be given a delay.
class SearchCatalogue {
public:
    SearchCatalogue()
    {
        // The handler keeps a pointer to this object, so the object must stay where it is; the
        // mutex member already rules out copying and moving.
        server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    std::shared_ptr<tavrin::TavrinClient> client() const
    {
        // Each root is the same server address, which is why answer() has to tell the kinds of
        // request apart by their path.
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        return std::make_shared<tavrin::JustWatchDiscoveryClient>(
            tavrin::JustWatchEndpoints{root, root, tavrin::TitleAddressRoots{root, root, root}}, api::UrlSession::ephemeral());
    }

    void delay(const QString& query, int milliseconds)
    {
        // Matches the exact query, so a delay for "sta" leaves "st" alone. A later call replaces
        // the earlier value, and a failing query is answered without its delay.
        std::lock_guard lock(m_mutex);
        m_delays[query] = milliseconds;
    }

    // The query finds this many titles at most, fewer than a page asks for.
    void limit(const QString& query, int titles)
    {
        std::lock_guard lock(m_mutex);
        m_limits[query] = titles;
    }

    // The query's search answers 503 from now on.
    void fail(const QString& query)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert(query);
    }

    // The queries searched so far, in the order they came.
    QStringList queries() const
    {
        // Repeated and failing searches are listed too, since the record holds requests and not
        // results.
        QStringList found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path.endsWith("/popular"))
                found << QString::fromStdString(queryOf(body(request)));
        }
        return found;
    }
    // The page sizes asked for, in order.
    QList<qint64> pageSizes() const
    {
        QList<qint64> sizes;
        // Filters by the same path as queries(), so for the same set of requests entry i of both
        // lists belongs to one search. A search without a page size is listed as 0.
        for (const RecordedRequest& request : server.requests()) {
            if (request.path.endsWith("/popular"))
                sizes << pageSize(body(request));
        }
        return sizes;
    }
    int posterRequests() const
    {
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.path.startsWith("/poster/") ? 1 : 0;
        return count;
    }

    TestHttpServer server;

private:
    // Parsing is told not to throw; broken text gives a discarded value, which is no object and so
    // becomes an empty one. Callers can look up fields without checking first.
    static nlohmann::json body(const RecordedRequest& request)
    {
        const QString text = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue("body", QUrl::FullyDecoded);
        nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
        return parsed.is_object() ? parsed : nlohmann::json::object();
    }
    static std::string queryOf(const nlohmann::json& body)
    {
        const auto found = body.find("query");
        return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
    }
    // Takes a number or a numeric string, so 5 and "5" both give 5. Anything else gives 0, which
    // makes answer() return no titles.
    static qint64 pageSize(const nlohmann::json& body)
    {
        const auto found = body.find("page_size");
        if (found == body.end())
            return 0;
        if (found->is_number_integer())
            return found->get<qint64>();
        return found->is_string() ? QString::fromStdString(found->get<std::string>()).toLongLong() : 0;
    }

    CannedResponse answer(const RecordedRequest& request)
    {
        if (request.path == "/content/providers/locale/en_US")
            return CannedResponse::json(200, "[]");
        if (request.path.startsWith("/poster/")) {
            // "/poster/3/x" splits into "", "poster", "3" and "x", so index 2 is the title's
            // number. A missing or non-numeric part becomes 0.
            const int number = QString::fromLatin1(request.path.split('/').value(2)).toInt();
            return {200, {{"Content-Type", "image/png"}}, posterBytes(number)};
        }
        if (!request.path.endsWith("/popular"))
            return {404, {}, {}};
        const nlohmann::json query = body(request);
        const std::string term = queryOf(query);
        {
            // The inner block releases the lock before the next one is taken. The mutex is not
            // recursive, so nesting the two would deadlock.
            std::lock_guard lock(m_mutex);
            if (m_failing.count(QString::fromStdString(term)))
                return {503, {{"Content-Type", "text/plain"}}, "unavailable"};
        }
        qint64 found = pageSize(query);
        {
            std::lock_guard lock(m_mutex);
            // The limit can only lower the count: with a page size of 5, a limit of 2 gives two
            // titles and a limit of 10 still gives five.
            if (const auto limit = m_limits.find(QString::fromStdString(term)); limit != m_limits.end())
                found = std::min<qint64>(found, limit->second);
        }
        nlohmann::json items = nlohmann::json::array();
        for (qint64 number = 1; number <= found; ++number) {
            nlohmann::json item = {{"id", number},
                                   {"title", term + " " + std::to_string(number)},
                                   {"full_path", "/us/movie/title-" + std::to_string(number)},
                                   {"poster", "/poster/" + std::to_string(number) + "/{profile}"},
                                   {"object_type", "movie"}};
            if (number % 2 == 1)
                item["short_description"] = "A story told in " + std::to_string(number) + " parts.";
            items.push_back(item);
        }
        // Sizes and totals describe the titles actually sent, and there is one page, so two titles
        // for a page of five are reported as 2 of 2 with nothing further to fetch.
        const nlohmann::json answer = {{"page", 1}, {"page_size", items.size()}, {"total_pages", 1},
                                       {"total_results", items.size()}, {"items", items}};
        const std::string text = answer.dump();
        CannedResponse response = CannedResponse::json(200, QByteArray(text.data(), qsizetype(text.size())));
        std::lock_guard lock(m_mutex);
        // The count check keeps the lookup from inserting an entry for each undelayed query. The
        // delay is only noted in the response, so the lock is not held while it passes.
        response.delayMs = m_delays.count(QString::fromStdString(term)) ? m_delays[QString::fromStdString(term)] : 0;
        return response;
    }

    std::mutex m_mutex;
    std::map<QString, int> m_delays;
    std::map<QString, int> m_limits;
    std::set<QString> m_failing;
};

} // namespace lumivast::test
