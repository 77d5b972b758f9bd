// Tests of circuit search hits.
#include "Common/CommonCore/ccCircuitSearchResult.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitSearchResult_test
{
using namespace CommonCore;

TEST(ccCircuitSearchResult, HoldsTheHitAndItsPlace)
{
    const int64_t liveAtStart = ccTestHost::liveBlocks();
    {
        ccCircuitSearchResult empty;
        EXPECT_TRUE(empty.getModuleId().isEmpty());
        EXPECT_TRUE(empty.getConnectionId().isEmpty());
        EXPECT_TRUE(empty.getDocumentId().isEmpty());
        EXPECT_TRUE(empty.getMatchedString().empty());

        ccCircuitSearchResult hit("Node_4", "", "QuestGraph", u"open the gate");
        EXPECT_STREQ(hit.getModuleId().c_str(), "Node_4");
        EXPECT_TRUE(hit.getConnectionId().isEmpty());
        EXPECT_STREQ(hit.getDocumentId().c_str(), "QuestGraph");
        EXPECT_EQ(std::u16string(hit.getMatchedString().c_str()), u"open the gate");

        ccCircuitSearchResult copy(hit);
        EXPECT_NE(copy.getMatchedString().c_str(), hit.getMatchedString().c_str());
        EXPECT_EQ(std::u16string(copy.getMatchedString().c_str()), u"open the gate");

        ccCircuitSearchResult noText("", "Link_1", "", nullptr);
        EXPECT_STREQ(noText.getConnectionId().c_str(), "Link_1");
        EXPECT_TRUE(noText.getMatchedString().empty());
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), liveAtStart);
}
} // namespace ccCircuitSearchResult_test
