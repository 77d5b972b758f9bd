// A container element that counts its constructions, copies, moves, assignments and destructions, so
// container tests can check element lifetimes; and helpers to pick a container's records from ccTestHost.
#pragma once

#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ccTestElements
{
    struct Counts
    {
        int constructed = 0; // default and value constructions
        int copied = 0;
        int moved = 0;
        int copyAssigned = 0;
        int moveAssigned = 0;
        int destroyed = 0;

        int live() const { return constructed + copied + moved - destroyed; }
    };

    inline Counts s_counts;

    inline void resetCounts() { s_counts = Counts(); }

    // Not trivially copyable: containers must move it element by element.
    struct Counted
    {
        int value;

        Counted() : value(0) { ++s_counts.constructed; }
        Counted(int v) : value(v) { ++s_counts.constructed; }
        Counted(const Counted& other) : value(other.value) { ++s_counts.copied; }
        Counted(Counted&& other) noexcept : value(other.value)
        {
            other.value = -1;
            ++s_counts.moved;
        }
        Counted& operator=(const Counted& other)
        {
            value = other.value;
            ++s_counts.copyAssigned;
            return *this;
        }
        Counted& operator=(Counted&& other) noexcept
        {
            value = other.value;
            other.value = -1;
            ++s_counts.moveAssigned;
            return *this;
        }
        ~Counted() { ++s_counts.destroyed; }

        bool operator==(const Counted& other) const { return value == other.value; }
    };

    inline std::vector<ccTestHost::Allocation> allocationsFrom(const std::string& file)
    {
        std::vector<ccTestHost::Allocation> picked;
        for (const ccTestHost::Allocation& allocation : ccTestHost::allocations())
        {
            if (allocation.file == file)
                picked.push_back(allocation);
        }
        return picked;
    }

    inline std::vector<ccTestHost::Free> freesFrom(const std::string& file)
    {
        std::vector<ccTestHost::Free> picked;
        for (const ccTestHost::Free& release : ccTestHost::frees())
        {
            if (release.file == file)
                picked.push_back(release);
        }
        return picked;
    }
}

namespace ccTestElements
{
    // Fixture of the container tests: a fresh host and fresh counts; every block and every element
    // made during the test must be gone at its end.
    class ContainerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            resetCounts();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override
        {
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            EXPECT_EQ(s_counts.live(), 0) << "an element was not destroyed";
        }
        int64_t m_liveAtStart = 0;
    };
}
