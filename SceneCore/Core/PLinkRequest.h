// Link requests: a link that cannot be set at once is remembered with the requesting object, the
// target's name and a copy of the link proxy (PLinkRequest), or while a tree is cloned with the two
// objects and the proxy (PCloneLinkRequest). Both come from thread-safe pools.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstddef>
#include <cstdint>

namespace DAZE
{
    class PFreeListThreadSafe;
    class PLinkProxyBase;
    class PObject;
    template <typename T>
    class PLinkProxy;

    class DAZE_API PLinkRequestBase
    {
    public:
        // Names whose length plus terminator is at most this many bytes are stored inline.
        static constexpr uint32_t kInlineNameSize = 64;
        // Bytes of one pool element: the base and a carried proxy (virtual table and address).
        static constexpr std::size_t kCarriedProxySize = 2 * sizeof(void*);

        static PFreeListThreadSafe* s_freeList;

        // Builds the pool with the given number of requests per block; 13 when it cannot.
        static PResult initialize(uint32_t requestsPerBlock);
        // Frees every block of the pool and the pool itself.
        static void terminate();
        // Gives the pool's free blocks back.
        static void purgeMemory();
        static std::size_t s_elementSize();

        PLinkRequestBase(PObject* requester, const char* targetName);
        virtual ~PLinkRequestBase();
        PLinkRequestBase(const PLinkRequestBase&) = delete;
        PLinkRequestBase& operator=(const PLinkRequestBase&) = delete;

        virtual PLinkProxyBase* getProxy() = 0;
        // Points the carried proxy at the pointer that another proxy fills.
        virtual void setProxy(const PLinkProxyBase* other) = 0;

        PLinkRequestBase* m_next = nullptr;
        PObject* m_requester;
        PObject* m_target = nullptr;
        const char* m_name = nullptr;
        char* m_heapName = nullptr;
        uint32_t m_databaseId = 0;
        char m_inlineName[kInlineNameSize];
    };

    template <typename T>
    class PLinkRequest final : public PLinkRequestBase
    {
    public:
        PLinkRequest(PObject* requester, const char* targetName, const PLinkProxy<T>& proxy)
            : PLinkRequestBase(requester, targetName), m_proxy(proxy)
        {
        }
        PLinkProxyBase* getProxy() override { return &m_proxy; }
        // Defined in PLinkProxy.h, where the proxy classes are complete.
        void setProxy(const PLinkProxyBase* other) override;

        // Blocks of the "PLinkRequests" pool; null (no request) when the pool gives none.
        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block);

    private:
        PLinkProxy<T> m_proxy;
    };

    class DAZE_API PCloneLinkRequestBase
    {
    public:
        static PFreeListThreadSafe* s_freeList;

        static PResult initialize(uint32_t requestsPerBlock);
        static void terminate();
        static void purgeMemory();
        static std::size_t s_elementSize();

        // first: the object that owns the link; second: its target.
        PCloneLinkRequestBase(PObject* first, PObject* second) : m_second(second), m_first(first) {}
        virtual ~PCloneLinkRequestBase();
        PCloneLinkRequestBase(const PCloneLinkRequestBase&) = delete;
        PCloneLinkRequestBase& operator=(const PCloneLinkRequestBase&) = delete;

        virtual PLinkProxyBase* getProxy() = 0;
        PObject* getOwner() const { return m_first; }
        PObject* getTarget() const { return m_second; }

        PCloneLinkRequestBase* m_next = nullptr;
        PObject* m_second;
        PObject* m_first;
    };

    template <typename T>
    class PCloneLinkRequest final : public PCloneLinkRequestBase
    {
    public:
        PCloneLinkRequest(PObject* first, PObject* second, const PLinkProxy<T>& proxy)
            : PCloneLinkRequestBase(first, second), m_proxy(proxy)
        {
        }
        PLinkProxyBase* getProxy() override { return &m_proxy; }

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block);

    private:
        PLinkProxy<T> m_proxy;
    };

    // Pool access shared by every typed request (the pool may be missing: allocation then fails).
    DAZE_API void* PLinkRequestAllocate(PFreeListThreadSafe* pool, std::size_t size, std::size_t elementSize);
    DAZE_API void PLinkRequestFree(PFreeListThreadSafe* pool, void* block);

    template <typename T>
    void* PLinkRequest<T>::operator new(std::size_t size) noexcept
    {
        return PLinkRequestAllocate(s_freeList, size, s_elementSize());
    }

    template <typename T>
    void PLinkRequest<T>::operator delete(void* block)
    {
        PLinkRequestFree(s_freeList, block);
    }

    template <typename T>
    void* PCloneLinkRequest<T>::operator new(std::size_t size) noexcept
    {
        return PLinkRequestAllocate(s_freeList, size, s_elementSize());
    }

    template <typename T>
    void PCloneLinkRequest<T>::operator delete(void* block)
    {
        PLinkRequestFree(s_freeList, block);
    }
}
