// ccStringPool: interns texts. Each distinct text is stored once and gets a dense index, so texts
// can be compared by pointer and written as numbers.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    struct ccSStringPoolEntry;

    // One batch of entries; entries never move once created.
    struct ccSStringPoolBlock
    {
        ccSStringPoolEntry* entries;
        uint32_t used;
        uint32_t capacity;
    };

    // Not locked: a pool belongs to one thread at a time.
    class CC_API ccStringPool
    {
    public:
        static constexpr uint32_t kEntriesPerBlock = 100;

        ccStringPool() = default;
        ccStringPool(const ccStringPool&) = delete;
        ccStringPool& operator=(const ccStringPool&) = delete;
        // Clears what is left. A derived class that supplies the texts' memory clears in its own
        // destructor, while its free operation is still the one called.
        virtual ~ccStringPool();

        // Memory for one text: by default the string allocator, tag "String".
        virtual void* allocate(uint32_t size);
        virtual void free(void* text);

        // The stored copy of the text (the same pointer for the same text), or null for a null text or when
        // memory runs out. indexOut, when given, receives the entry's index.
        const char* intern(const char* text, uint32_t* indexOut = nullptr);
        // The index of the text, or -1 when it is null or not in the pool.
        int32_t indexOf(const char* text) const;
        // The stored text of an index, or null when no entry has it.
        const char* getByIndex(uint32_t index) const;
        // Number of distinct texts.
        uint32_t getCount() const;

        static uint32_t s_makeIndex(uint32_t block, uint32_t position) { return block * kEntriesPerBlock + position; }
        static void s_splitIndex(uint32_t index, uint32_t& block, uint32_t& position)
        {
            block = index / kEntriesPerBlock;
            position = index % kEntriesPerBlock;
        }

        // Empties the index, hands every stored text to free, frees the entry blocks and the block list.
        void clear();

    private:
        ccSStringPoolEntry* findEntry(const char* text) const;
        ccSStringPoolEntry* takeEntry();

        ccAVLTreeBase m_index;
        ccVector<ccSStringPoolBlock> m_blocks;
    };
}
