// ccLibSwap: run lists, their written form and the byte reversal they describe.
#include "Common/CommonCore/ccLibSwap.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccLibSwap";

        void writeWord(void* destination, uint32_t index, uint32_t value)
        {
            std::memcpy(static_cast<char*>(destination) + uint64_t(index) * sizeof value, &value, sizeof value);
        }

        uint32_t readWord(const void* source, uint32_t index)
        {
            uint32_t value = 0;
            std::memcpy(&value, static_cast<const char*>(source) + uint64_t(index) * sizeof value, sizeof value);
            return value;
        }

        // Walks the written pairs over a block of dataSize bytes; calls visit (byte offset, word count,
        // word size) for each run. False, before any visit, when a run leaves the block.
        template <typename Visit>
        bool walkRuns(const ccLibSwap::SHeader& header, const void* runs, uint64_t dataSize, Visit visit)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                const bool check = pass == 0;
                int64_t offset = 0;
                uint32_t pair = 0;
                for (uint32_t list = 0; list < 2; ++list)
                {
                    const uint32_t wordSize = list == 0 ? 4 : 8;
                    const uint32_t count = list == 0 ? header.runs32 : header.runs64;
                    for (uint32_t i = 0; i < count; ++i, ++pair)
                    {
                        int32_t distance = static_cast<int32_t>(readWord(runs, pair * 2));
                        uint32_t words = readWord(runs, pair * 2 + 1);
                        offset += int64_t(distance) * wordSize;
                        int64_t end = offset + int64_t(words) * wordSize;
                        if (check && (offset < 0 || end > int64_t(dataSize)))
                            return false;
                        if (!check)
                            visit(uint64_t(offset), words, wordSize);
                        offset = end;
                    }
                }
            }
            return true;
        }
    }

    ccLibSwap::ccLibSwap() : m_lists{{nullptr, 0, 0, 4}, {nullptr, 0, 0, 8}} {}

    void ccLibSwap::add(EList, void*, uint32_t) {}

    uint32_t ccLibSwap::getImageSize() const { return 8 * (m_lists[EList_32].count + m_lists[EList_64].count); }

    bool ccLibSwap::insert(EList list, uint32_t index, const SRun& run)
    {
        SRunList& runs = m_lists[list];
        if (runs.count == runs.capacity)
        {
            uint32_t capacity = runs.capacity == 0 ? kFirstCapacity : runs.capacity * 2;
            void* grown = memoryRealloc(runs.entries, uint64_t(capacity) * sizeof(SRun), kSourceFile, __LINE__, ccTypeName<SRun>::name_());
            if (grown == nullptr)
                return false;
            runs.entries = static_cast<SRun*>(grown);
            runs.capacity = capacity;
        }
        if (index > runs.count)
            index = runs.count;
        std::memmove(runs.entries + index + 1, runs.entries + index, sizeof(SRun) * (runs.count - index));
        runs.entries[index] = run;
        ++runs.count;
        return true;
    }

    bool ccLibSwap::merge(EList list, uint32_t first, uint32_t second)
    {
        SRunList& runs = m_lists[list];
        if (first >= runs.count || second >= runs.count || first == second)
            return false;
        runs.entries[first].count += runs.entries[second].count;
        runs.entries[first].secondValue = runs.entries[second].secondValue;
        std::memmove(runs.entries + second, runs.entries + second + 1, sizeof(SRun) * (runs.count - second - 1));
        --runs.count;
        return true;
    }

    void ccLibSwap::write(SHeader& header, void* destination, const void* base) const
    {
        header.runs32 = m_lists[EList_32].count;
        header.runs64 = m_lists[EList_64].count;
        const char* previousEnd = static_cast<const char*>(base);
        uint32_t pair = 0;
        for (const SRunList& runs : m_lists)
        {
            for (uint32_t i = 0; i < runs.count; ++i, ++pair)
            {
                const SRun& run = runs.entries[i];
                const char* start = static_cast<const char*>(run.address);
                int64_t distance = (start - previousEnd) / int64_t(runs.wordSize);
                writeWord(destination, pair * 2, static_cast<uint32_t>(distance));
                writeWord(destination, pair * 2 + 1, run.count);
                previousEnd = start + uint64_t(run.count) * runs.wordSize;
            }
        }
    }

    bool ccLibSwap::apply(const SHeader& header, const void* runs, void* data, uint64_t dataSize)
    {
        char* bytes = static_cast<char*>(data);
        return walkRuns(header, runs, dataSize,
                        [bytes](uint64_t offset, uint32_t words, uint32_t wordSize)
                        {
                            char* at = bytes + offset;
                            for (uint32_t i = 0; i < words; ++i, at += wordSize)
                            {
                                if (wordSize == 4)
                                {
                                    uint32_t word = 0;
                                    std::memcpy(&word, at, 4);
                                    word = __builtin_bswap32(word);
                                    std::memcpy(at, &word, 4);
                                }
                                else
                                {
                                    uint64_t word = 0;
                                    std::memcpy(&word, at, 8);
                                    word = __builtin_bswap64(word);
                                    std::memcpy(at, &word, 8);
                                }
                            }
                        });
    }

    void ccLibSwap::destroy()
    {
        for (SRunList& runs : m_lists)
        {
            if (runs.entries != nullptr)
                memoryFree(runs.entries, kSourceFile, __LINE__);
            runs.entries = nullptr;
            runs.count = 0;
            runs.capacity = 0;
        }
    }
}
