// The pools of link requests and clone link requests, and the base request's copy of the target name.
#include "SceneCore/Core/PLinkRequest.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>
#include <new>

namespace DAZE
{
    PFreeListThreadSafe* PLinkRequestBase::s_freeList = nullptr;
    PFreeListThreadSafe* PCloneLinkRequestBase::s_freeList = nullptr;

    namespace
    {
        PResult makePool(PFreeListThreadSafe*& pool, std::size_t elementSize, uint32_t perBlock, const char* name)
        {
            if (pool != nullptr)
                return PE_NO_ERROR;
            if (perBlock == 0)
                return PE_OUT_OF_MEMORY;
            pool = new (std::nothrow) PFreeListThreadSafe(static_cast<uint32_t>(elementSize), perBlock, name, 0);
            return pool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
        }
    }

    void* PLinkRequestAllocate(PFreeListThreadSafe* pool, std::size_t size, std::size_t elementSize)
    {
        if (pool == nullptr || size > elementSize)
            return nullptr;
        return pool->allocate();
    }

    void PLinkRequestFree(PFreeListThreadSafe* pool, void* block)
    {
        if (pool != nullptr && block != nullptr)
            pool->free(block);
    }

    // ---- Link requests ----

    std::size_t PLinkRequestBase::s_elementSize() { return sizeof(PLinkRequestBase) + kCarriedProxySize; }

    PResult PLinkRequestBase::initialize(uint32_t requestsPerBlock)
    {
        return makePool(s_freeList, s_elementSize(), requestsPerBlock, "PLinkRequests");
    }

    void PLinkRequestBase::terminate()
    {
        delete s_freeList;
        s_freeList = nullptr;
    }

    void PLinkRequestBase::purgeMemory()
    {
        if (s_freeList != nullptr)
            s_freeList->purge();
    }

    PLinkRequestBase::PLinkRequestBase(PObject* requester, const char* targetName) : m_requester(requester)
    {
        m_inlineName[0] = '\0';
        if (targetName != nullptr)
        {
            const std::size_t size = std::strlen(targetName) + 1;
            if (size <= kInlineNameSize)
            {
                std::memcpy(m_inlineName, targetName, size);
                m_name = m_inlineName;
            }
            else
            {
                m_heapName = static_cast<char*>(PStringHeap2::s_allocate(size, __FILE__, __LINE__));
                if (m_heapName != nullptr)
                    std::memcpy(m_heapName, targetName, size);
                m_name = m_heapName;
            }
        }
        if (requester != nullptr && requester->getDatabase() != nullptr)
            m_databaseId = requester->getDatabase()->getId();
    }

    PLinkRequestBase::~PLinkRequestBase()
    {
        if (m_heapName != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(m_heapName);
        m_heapName = nullptr;
        m_name = nullptr;
    }

    // ---- Clone link requests ----

    std::size_t PCloneLinkRequestBase::s_elementSize() { return sizeof(PCloneLinkRequestBase) + PLinkRequestBase::kCarriedProxySize; }

    PResult PCloneLinkRequestBase::initialize(uint32_t requestsPerBlock)
    {
        return makePool(s_freeList, s_elementSize(), requestsPerBlock, "PCloneLinkRequests");
    }

    void PCloneLinkRequestBase::terminate()
    {
        delete s_freeList;
        s_freeList = nullptr;
    }

    void PCloneLinkRequestBase::purgeMemory()
    {
        if (s_freeList != nullptr)
            s_freeList->purge();
    }

    PCloneLinkRequestBase::~PCloneLinkRequestBase() = default;
}
