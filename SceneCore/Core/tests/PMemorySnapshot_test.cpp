#include "SceneCore/Core/PMemorySnapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PMemorySnapshot_test
{
using namespace DAZE;

namespace
{
    void setGroup(PMemorySnapshot& s, const char* tag, const char* file, uint32_t line, int32_t count, int64_t bytes, int64_t second)
    {
        PMemoryAllocationGroup* g = s.findOrInsert(tag, file, line);
        ASSERT_NE(g, nullptr);
        g->count = count;
        g->bytes = bytes;
        g->secondBytes = second;
    }

    std::string describe(const PMemoryAllocationGroup& g)
    {
        return std::string(g.tag ? g.tag : "-") + "|" + (g.file ? g.file : "-") + "|" + std::to_string(g.line) + "|" +
               std::to_string(g.count) + "|" + std::to_string(g.bytes) + "|" + std::to_string(g.secondBytes);
    }

    std::vector<std::string> contents(const PMemorySnapshot& s)
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < s.getCount(); ++i)
            out.push_back(describe(s.get(i)));
        return out;
    }

    void collect(const PMemoryAllocationGroup& g, void* argument) { static_cast<std::vector<std::string>*>(argument)->push_back(describe(g)); }
}

TEST(PMemorySnapshot, TaggedGroupsComeFirstAndOneTagIsOneGroup)
{
    PMemorySnapshot s;
    setGroup(s, nullptr, "b.cpp", 7, 1, 10, 0);
    setGroup(s, nullptr, "a.cpp", 7, 1, 20, 0);
    setGroup(s, nullptr, "z.cpp", 3, 1, 30, 0);
    setGroup(s, "Texture", "x.cpp", 1, 1, 40, 0);
    setGroup(s, "Mesh", "y.cpp", 2, 1, 50, 0);
    // Same tag, another file and line: the same group.
    PMemoryAllocationGroup* again = s.findOrInsert("Texture", "other.cpp", 99);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->bytes, 40);
    // Same file, another line: another group.
    EXPECT_EQ(s.find(nullptr, "b.cpp", 8), nullptr);
    EXPECT_EQ(contents(s), (std::vector<std::string>{"Mesh|y.cpp|2|1|50|0", "Texture|x.cpp|1|1|40|0", "-|z.cpp|3|1|30|0",
                                                    "-|a.cpp|7|1|20|0", "-|b.cpp|7|1|10|0"}));
    PMemoryAllocationGroup* fresh = s.findOrInsert(nullptr, "b.cpp", 8);
    EXPECT_EQ(describe(*fresh), "-|b.cpp|8|0|0|0");
    s.clear();
    EXPECT_EQ(s.getCount(), 0u);
    EXPECT_EQ(s.find("Mesh", nullptr, 0), nullptr);
}

TEST(PMemorySnapshot, DifferenceCopiesSubtractsAndNegates)
{
    PMemorySnapshot before, after, diff;
    setGroup(before, "Gone", "g.cpp", 1, 2, 200, 20);
    setGroup(before, "Same", "s.cpp", 1, 3, 300, 30);
    setGroup(before, "Grown", "r.cpp", 1, 1, 100, 10);
    setGroup(before, "SecondOnly", "o.cpp", 1, 1, 100, 10);
    setGroup(after, "New", "n.cpp", 1, 4, 400, 40);
    setGroup(after, "Same", "s.cpp", 1, 3, 300, 30);
    setGroup(after, "Grown", "r.cpp", 1, 3, 700, 15);
    setGroup(after, "SecondOnly", "o.cpp", 1, 1, 100, 99); // only the second total changed: no difference
    setGroup(diff, "Stale", "x.cpp", 1, 1, 1, 1);
    EXPECT_EQ(PMemorySnapshot::s_difference(diff, before, after), PE_NO_ERROR);
    EXPECT_EQ(contents(diff), (std::vector<std::string>{"Gone|g.cpp|1|-2|-200|-20", "Grown|r.cpp|1|2|600|5", "New|n.cpp|1|4|400|40"}));

    // The target may be one of its inputs.
    EXPECT_EQ(PMemorySnapshot::s_difference(after, before, after), PE_NO_ERROR);
    EXPECT_EQ(contents(after), contents(diff));
}

TEST(PMemorySnapshot, ReportSortsBySignedFiguresAndStopsAtTheLimit)
{
    PMemorySnapshot s;
    setGroup(s, "A", "a", 1, 5, -100, 0);
    setGroup(s, "B", "b", 1, -2, 300, 0);
    setGroup(s, "C", "c", 1, 9, 50, 0);
    struct Case
    {
        uint32_t mode, limit;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {0, 0, {"A", "B", "C"}}, {1, 0, {"A", "C", "B"}}, {2, 0, {"B", "C", "A"}}, {3, 0, {"B", "A", "C"}},
        {4, 0, {"C", "A", "B"}}, {2, 2, {"B", "C"}},      {4, 9, {"C", "A", "B"}}, {77, 1, {"A"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> seen;
        uint32_t calls = s.report(&collect, c.mode, &seen, c.limit);
        EXPECT_EQ(calls, c.tags.size()) << c.mode;
        ASSERT_EQ(seen.size(), c.tags.size()) << c.mode;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].substr(0, seen[i].find('|')), c.tags[i]) << "mode " << c.mode << " entry " << i;
    }
    PMemorySnapshot empty;
    EXPECT_EQ(empty.report(&collect, 1, nullptr, 0), 0u);
}

TEST(PMemorySnapshot, BulletBytesAreBytesLessTheSecondTotal)
{
    PMemorySnapshot s;
    EXPECT_EQ(s.getBulletBytes(), 0);
    setGroup(s, "Bulletin", "b", 1, 1, 999, 0);
    EXPECT_EQ(s.getBulletBytes(), 0);
    setGroup(s, "Bullet", "physics.cpp", 10, 3, 5000, 1200);
    EXPECT_EQ(s.getBulletBytes(), 3800);
}
} // namespace PMemorySnapshot_test
