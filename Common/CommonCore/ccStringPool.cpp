// ccStringPool: interned texts in an ordered index of entries that come 100 at a time.
#include "Common/CommonCore/ccStringPool.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"

#include <cstring>
#include <new>

namespace CommonCore
{
    // An interned text: its links in the index, its key (hash and stored text) and its index.
    struct ccSStringPoolEntry : ccAVLTreeNode
    {
        ccHashedNameRef m_key;
        uint32_t m_index = 0;
    };

    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccStringPool";

        // The pool's own order: by hash, unsigned, then by the texts as unsigned bytes (over the key's
        // explicit length when it has one).
        int32_t compareKey(const ccHashedString& key, const ccSStringPoolEntry& entry)
        {
            if (key.getHash() != entry.m_key.getHash())
                return key.getHash() < entry.m_key.getHash() ? -1 : 1;
            return ccHashedString::s_compareTexts(key.c_str(), key.getLength(), entry.m_key.c_str(), 0);
        }

        ccSStringPoolEntry* asEntry(ccAVLTreeNode* node) { return static_cast<ccSStringPoolEntry*>(node); }
    }

    ccStringPool::~ccStringPool()
    {
        // Owners clear first; whatever is left is released here rather than leaked.
        ccStringPool::clear();
    }

    void* ccStringPool::allocate(uint32_t size) { return memoryStringAlloc(size, kSourceFile, __LINE__, "String"); }

    void ccStringPool::free(void* text) { memoryStringFree(text, kSourceFile, __LINE__); }

    ccSStringPoolEntry* ccStringPool::findEntry(const char* text) const
    {
        ccHashedString key(text);
        ccAVLTreeNode* at = m_index.root();
        while (at != m_index.sentinel())
        {
            int32_t order = compareKey(key, *asEntry(at));
            if (order == 0)
                return asEntry(at);
            at = order < 0 ? at->m_left : at->m_right;
        }
        return nullptr;
    }

    // A fresh entry from the last block, or from a new block when it is full; null when memory runs out.
    ccSStringPoolEntry* ccStringPool::takeEntry()
    {
        if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
        {
            void* memory = memoryAlloc(uint64_t(kEntriesPerBlock) * sizeof(ccSStringPoolEntry), kSourceFile, __LINE__, nullptr);
            if (memory == nullptr)
                return nullptr;
            ccSStringPoolBlock block{static_cast<ccSStringPoolEntry*>(memory), 0, kEntriesPerBlock};
            if (m_blocks.push_back(block) == nullptr)
            {
                memoryFree(memory, kSourceFile, __LINE__);
                return nullptr;
            }
        }
        uint32_t blockNumber = m_blocks.size() - 1;
        ccSStringPoolBlock& block = m_blocks.back();
        ccSStringPoolEntry* entry = ::new (static_cast<void*>(block.entries + block.used)) ccSStringPoolEntry();
        entry->m_index = s_makeIndex(blockNumber, block.used);
        ++block.used;
        return entry;
    }

    const char* ccStringPool::intern(const char* text, uint32_t* indexOut)
    {
        if (text == nullptr)
            return nullptr;

        // One descent finds the text or the place where its entry goes.
        ccHashedString key(text);
        ccAVLTreeNode* parent = m_index.rootSlot();
        ccAVLTreeNode* at = m_index.root();
        bool asLeftChild = true;
        while (at != m_index.sentinel())
        {
            int32_t order = compareKey(key, *asEntry(at));
            if (order == 0)
            {
                if (indexOut != nullptr)
                    *indexOut = asEntry(at)->m_index;
                return asEntry(at)->m_key.c_str();
            }
            parent = at;
            asLeftChild = order < 0;
            at = asLeftChild ? at->m_left : at->m_right;
        }

        uint32_t length = uint32_t(std::strlen(text));
        char* copy = static_cast<char*>(allocate(length + 1));
        if (copy == nullptr)
            return nullptr;
        std::memcpy(copy, text, length + 1);
        ccSStringPoolEntry* entry = takeEntry();
        if (entry == nullptr)
        {
            free(copy);
            return nullptr;
        }
        entry->m_key.set(copy);
        m_index.link(parent, entry, asLeftChild);
        if (indexOut != nullptr)
            *indexOut = entry->m_index;
        return copy;
    }

    int32_t ccStringPool::indexOf(const char* text) const
    {
        if (text == nullptr)
            return -1;
        const ccSStringPoolEntry* entry = findEntry(text);
        return entry != nullptr ? int32_t(entry->m_index) : -1;
    }

    const char* ccStringPool::getByIndex(uint32_t index) const
    {
        uint32_t block = 0;
        uint32_t position = 0;
        s_splitIndex(index, block, position);
        if (block >= m_blocks.size() || position >= m_blocks[block].used)
            return nullptr;
        return m_blocks[block].entries[position].m_key.c_str();
    }

    uint32_t ccStringPool::getCount() const
    {
        uint32_t count = 0;
        for (const ccSStringPoolBlock& block : m_blocks)
            count += block.used;
        return count;
    }

    void ccStringPool::clear()
    {
        m_index.init();
        for (ccSStringPoolBlock& block : m_blocks)
        {
            for (uint32_t i = 0; i < block.used; ++i)
                free(const_cast<char*>(block.entries[i].m_key.c_str()));
            memoryFree(block.entries, kSourceFile, __LINE__);
        }
        m_blocks.clearAndFree();
    }
}
