#include "Common/CommonCore/ccResourceNameCollector.h"
#include "Common/CommonCore/ccResourceNameList.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccResourceNameCollector_test
{
using namespace CommonCore;

namespace
{
    // A target whose entries are the names it was given.
    class NameRecorder : public ccResourceNameList
    {
    public:
        ~NameRecorder() override { destroyEntries(); }
        void setDirty(bool dirty) override { m_dirty = dirty ? 1 : 0; }
        void notify() override {}
        void* createEntry(ccFileNameRef fileName) override { return new std::string(fileName.c_str()); }
        void destroyEntry(void* entry) override { delete static_cast<std::string*>(entry); }
        uint32_t loadStep(bool) override { return kStatusFinished; }
        uint32_t unloadStep(bool) override { return kStatusFinished; }

        std::vector<std::string> names() const
        {
            std::vector<std::string> result;
            for (uint32_t i = 0; i < getEntryCount(); ++i)
                result.push_back(*static_cast<const std::string*>(getEntry(i)));
            return result;
        }
    };
}

TEST(ccResourceNameCollectorTest, NamesReachTheTargetList)
{
    const int64_t liveAtStart = ccTestHost::liveBlocks();
    {
        NameRecorder target;
        ccResourceNameCollector collector(target);
        EXPECT_EQ(&collector.getTarget(), &target);
        ccResourceNameCollector& asInterface = collector;
        asInterface.addName("bank_forest.bnk");
        asInterface.addName("");
        asInterface.addName(ccFileName("walk_cycle.anm"));
        EXPECT_EQ(target.names(), (std::vector<std::string>{"bank_forest.bnk", "walk_cycle.anm"})) << "blank names are ignored";
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), liveAtStart);
}
} // namespace ccResourceNameCollector_test
