// Memory groups of the memory reports: allocation records keyed by tag, source file and line,
// kept in an ordered map, with the difference of two snapshots and a sorted report.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    // One group: key {tag (may be null), source file, line}, value {count, bytes, second byte
    // total}. In a difference map the values are signed differences.
    struct PMemoryAllocationGroup
    {
        const char* tag = nullptr;
        const char* file = nullptr;
        uint32_t line = 0;
        int32_t count = 0;
        int64_t bytes = 0;
        int64_t secondBytes = 0;
    };

    // An ordered map of groups. Order: tagged groups before untagged ones; two tagged groups
    // compare by tag text only (one tag is one group); two untagged ones by line, then file text.
    // Its storage comes from the system heap, not from the allocator it describes.
    class DAZE_API PMemorySnapshot
    {
    public:
        // Report orders of report().
        enum EOrder : uint32_t
        {
            EOrder_MapOrder = 0,
            EOrder_BytesAscending = 1,
            EOrder_BytesDescending = 2,
            EOrder_CountAscending = 3,
            EOrder_CountDescending = 4,
        };

        using ReportCallback = void (*)(const PMemoryAllocationGroup& group, void* argument);

        PMemorySnapshot() = default;
        ~PMemorySnapshot();
        PMemorySnapshot(const PMemorySnapshot&) = delete;
        PMemorySnapshot& operator=(const PMemorySnapshot&) = delete;

        // True when a orders before b.
        static bool s_less(const PMemoryAllocationGroup& a, const PMemoryAllocationGroup& b);

        // The group of that key, or null.
        PMemoryAllocationGroup* find(const char* tag, const char* file, uint32_t line);
        // The group of that key, inserted with a zero value when absent; null when out of memory.
        PMemoryAllocationGroup* findOrInsert(const char* tag, const char* file, uint32_t line);
        void clear();

        uint32_t getCount() const { return m_count; }
        // The groups in map order.
        const PMemoryAllocationGroup& get(uint32_t index) const { return m_groups[index]; }

        // target = after - before: groups only in after are copied, groups in both whose count or
        // bytes differ get after minus before, groups only in before get their negated values.
        // The target may be one of the inputs. PE_OUT_OF_MEMORY when a group cannot be inserted.
        static PResult s_difference(PMemorySnapshot& target, const PMemorySnapshot& before, const PMemorySnapshot& after);

        // Calls the callback for the first limit groups (all when limit is 0 or larger than the
        // map) in the given order (figures compared as signed numbers; any other mode keeps map
        // order) and returns the number of calls.
        uint32_t report(ReportCallback callback, uint32_t mode, void* argument, uint32_t limit) const;

        // Bytes minus second total of the group tagged "Bullet" (the physics library's memory);
        // 0 when there is none.
        int64_t getBulletBytes() const;

        void swap(PMemorySnapshot& other);

    private:
        // Index of the first group not ordered before the key.
        uint32_t lowerBound(const PMemoryAllocationGroup& key) const;

        PMemoryAllocationGroup* m_groups = nullptr;
        uint32_t m_count = 0;
        uint32_t m_capacity = 0;
    };
}
