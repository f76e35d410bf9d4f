/*
 * Checks which answers a paging model still delivers when a second request goes out before the
 * first is answered. The client holds each request until the test answers it by index, so both
 * policies for late answers go through the same overlap. Answers arrive by way of the main queue,
 * which has to run before the results are read.
 */
#include "LumivastStreamingAppKit/discovery/MediasPagingModel.h"

#include "DiscoveryTestSupport.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

using namespace lumivast;
using test::ListingTavrinClient;
using test::page;
using test::titles;

tavrin::TavrinFilter pageFilter(qint64 number)
{
    // Everything but the page number is left empty, since the number alone tells the two requests
    // apart.
    return mediasRequestFilter(MediasFilter{}, {}, number, {});
}

// The grid relies on both of two requests counting; the strip on the newer one overtaking the
// older. Swapping the two would show a stale page in one of them.
TEST(MediasPagingModel, aNewerRequestMakesTheOlderAnswerLateOnlyWhereEveryRequestCounts)
{
    struct Row {
        const char* name;
        MediasPagingModel::LateAnswers lateAnswers;
        bool olderAnswerCounts;
    };
    const Row rows[] = {
        {"before the last restart", MediasPagingModel::LateAnswers::beforeTheLastRestart, true},
        {"of every earlier request", MediasPagingModel::LateAnswers::ofEveryEarlierRequest, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto client = std::make_shared<ListingTavrinClient>();
        auto paging = std::make_shared<MediasPagingModel>(client, row.lateAnswers, 1);
        QList<std::optional<qint64>> answered;
        const auto record = [&answered](const MediasPagingModel::Page& answer) { answered << answer.page; };
        paging->fetch(pageFilter(1), DiscoverableMediaFetchType::popular, 20, 1, record);
        paging->fetch(pageFilter(2), DiscoverableMediaFetchType::popular, 20, 1, record);
        client->answer(0, page(1, titles(0, 2), true));
        client->answer(1, page(2, titles(2, 2), true));
        test::runMainQueue();
        const QList<std::optional<qint64>> expected =
            row.olderAnswerCounts ? QList<std::optional<qint64>>{1, 2} : QList<std::optional<qint64>>{2};
        EXPECT_EQ(answered, expected);

        // The second request, index 1, is answered once more after the drop. Neither policy lets
        // it through, so the list stays at 1, 2 or at 2 alone.
        paging->dropEarlierAnswers();
        client->answer(1, page(2, titles(2, 2), true));
        test::runMainQueue();
        EXPECT_EQ(answered, expected) << "a restart drops every earlier answer";
    }
}

} // namespace
