// Memory groups: a sorted array on the system heap, so that taking a snapshot of the allocator
// never changes what it measures.
#include "SceneCore/Core/PMemorySnapshot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace DAZE
{
    namespace
    {
        int compareText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

        bool sameKey(const PMemoryAllocationGroup& a, const PMemoryAllocationGroup& b)
        {
            return !PMemorySnapshot::s_less(a, b) && !PMemorySnapshot::s_less(b, a);
        }
    }

    PMemorySnapshot::~PMemorySnapshot() { std::free(m_groups); }

    bool PMemorySnapshot::s_less(const PMemoryAllocationGroup& a, const PMemoryAllocationGroup& b)
    {
        if ((a.tag != nullptr) != (b.tag != nullptr))
            return a.tag != nullptr;
        if (a.tag != nullptr)
            return std::strcmp(a.tag, b.tag) < 0;
        if (a.line != b.line)
            return a.line < b.line;
        return compareText(a.file, b.file) < 0;
    }

    uint32_t PMemorySnapshot::lowerBound(const PMemoryAllocationGroup& key) const
    {
        uint32_t low = 0;
        uint32_t high = m_count;
        while (low < high)
        {
            uint32_t middle = low + (high - low) / 2;
            if (s_less(m_groups[middle], key))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    PMemoryAllocationGroup* PMemorySnapshot::find(const char* tag, const char* file, uint32_t line)
    {
        PMemoryAllocationGroup key;
        key.tag = tag;
        key.file = file;
        key.line = line;
        uint32_t at = lowerBound(key);
        if (at < m_count && sameKey(m_groups[at], key))
            return &m_groups[at];
        return nullptr;
    }

    PMemoryAllocationGroup* PMemorySnapshot::findOrInsert(const char* tag, const char* file, uint32_t line)
    {
        PMemoryAllocationGroup key;
        key.tag = tag;
        key.file = file;
        key.line = line;
        uint32_t at = lowerBound(key);
        if (at < m_count && sameKey(m_groups[at], key))
            return &m_groups[at];
        if (m_count == m_capacity)
        {
            uint32_t capacity = m_capacity < 16 ? 16 : m_capacity * 2;
            if (capacity <= m_capacity)
                return nullptr;
            void* grown = std::realloc(m_groups, sizeof(PMemoryAllocationGroup) * capacity);
            if (grown == nullptr)
                return nullptr;
            m_groups = static_cast<PMemoryAllocationGroup*>(grown);
            m_capacity = capacity;
        }
        std::memmove(m_groups + at + 1, m_groups + at, sizeof(PMemoryAllocationGroup) * (m_count - at));
        m_groups[at] = key;
        ++m_count;
        return &m_groups[at];
    }

    void PMemorySnapshot::clear() { m_count = 0; }

    void PMemorySnapshot::swap(PMemorySnapshot& other)
    {
        std::swap(m_groups, other.m_groups);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }

    PResult PMemorySnapshot::s_difference(PMemorySnapshot& target, const PMemorySnapshot& before, const PMemorySnapshot& after)
    {
        // Built aside and swapped in, so the target may be one of the inputs.
        PMemorySnapshot result;
        uint32_t a = 0;
        uint32_t b = 0;
        while (a < before.m_count || b < after.m_count)
        {
            bool haveOld = a < before.m_count;
            bool haveNew = b < after.m_count;
            PMemoryAllocationGroup value;
            bool add = true;
            if (haveOld && (!haveNew || s_less(before.m_groups[a], after.m_groups[b])))
            {
                const PMemoryAllocationGroup& old = before.m_groups[a++];
                value = old;
                value.count = -old.count;
                value.bytes = -old.bytes;
                value.secondBytes = -old.secondBytes;
            }
            else if (haveNew && (!haveOld || s_less(after.m_groups[b], before.m_groups[a])))
            {
                value = after.m_groups[b++];
            }
            else
            {
                const PMemoryAllocationGroup& old = before.m_groups[a++];
                const PMemoryAllocationGroup& now = after.m_groups[b++];
                value = now;
                value.count = now.count - old.count;
                value.bytes = now.bytes - old.bytes;
                value.secondBytes = now.secondBytes - old.secondBytes;
                add = now.count != old.count || now.bytes != old.bytes;
            }
            if (!add)
                continue;
            PMemoryAllocationGroup* slot = result.findOrInsert(value.tag, value.file, value.line);
            if (slot == nullptr)
            {
                target.clear();
                return PE_OUT_OF_MEMORY;
            }
            *slot = value;
        }
        target.swap(result);
        return PE_NO_ERROR;
    }

    uint32_t PMemorySnapshot::report(ReportCallback callback, uint32_t mode, void* argument, uint32_t limit) const
    {
        if (m_count == 0)
            return 0;
        PMemoryAllocationGroup* sorted = static_cast<PMemoryAllocationGroup*>(std::malloc(sizeof(PMemoryAllocationGroup) * m_count));
        if (sorted == nullptr)
            return 0;
        std::memcpy(sorted, m_groups, sizeof(PMemoryAllocationGroup) * m_count);
        PMemoryAllocationGroup* end = sorted + m_count;
        switch (mode)
        {
        case EOrder_BytesAscending:
            std::stable_sort(sorted, end, [](const auto& x, const auto& y) { return x.bytes < y.bytes; });
            break;
        case EOrder_BytesDescending:
            std::stable_sort(sorted, end, [](const auto& x, const auto& y) { return x.bytes > y.bytes; });
            break;
        case EOrder_CountAscending:
            std::stable_sort(sorted, end, [](const auto& x, const auto& y) { return x.count < y.count; });
            break;
        case EOrder_CountDescending:
            std::stable_sort(sorted, end, [](const auto& x, const auto& y) { return x.count > y.count; });
            break;
        default:
            break;
        }
        uint32_t calls = limit == 0 || limit > m_count ? m_count : limit;
        for (uint32_t i = 0; i < calls; ++i)
            callback(sorted[i], argument);
        std::free(sorted);
        return calls;
    }

    int64_t PMemorySnapshot::getBulletBytes() const
    {
        PMemoryAllocationGroup key;
        key.tag = "Bullet";
        uint32_t at = lowerBound(key);
        if (at < m_count && sameKey(m_groups[at], key))
            return m_groups[at].bytes - m_groups[at].secondBytes;
        return 0;
    }
}
