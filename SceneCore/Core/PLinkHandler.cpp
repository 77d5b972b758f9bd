// Link handlers: through the resolver, direct, and the deferring handler of cloning.
#include "SceneCore/Core/PLinkHandler.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PObject.h"

#include <new>

namespace DAZE
{
    PLinkHandlerLinkResolver PLinkHandlerLinkResolver::s_singleton;
    PLinkHandlerDirect PLinkHandlerDirect::s_singleton;

    PLinkHandler::~PLinkHandler() { m_value = 0; }

    PResult PLinkHandler::addClonedObject(PObject*, PObject*) { return PE_NO_ERROR; }

    PObject* PLinkHandler::cloneObject(PObject* object, PDatabase* database, const char* name)
    {
        return object != nullptr ? object->cloneToDatabase(database, this, nullptr, name) : nullptr;
    }

    PResult PLinkHandlerLinkResolver::link(PLinkProxyBase* proxy, PObject* owner, PObject* target)
    {
        return PLinkResolver::requestLink(proxy, owner, target);
    }

    PResult PLinkHandlerDirect::link(PLinkProxyBase* proxy, PObject*, PObject* target)
    {
        if (proxy != nullptr && proxy->get() != target)
            proxy->set(target);
        return PE_NO_ERROR;
    }

    // ---- Cloning ----

    PCloneLinkHandler::PCloneLinkHandler(PDatabase* source, PDatabase* target)
        : m_records(new (std::nothrow) PFreeList(sizeof(PClonedObjectRecord), kRecordsPerBlock, "PClonedObjectRecord", 0)),
          m_source(source), m_target(target)
    {
    }

    PCloneLinkHandler::~PCloneLinkHandler()
    {
        while (m_pending != nullptr)
        {
            PCloneLinkRequestBase* request = m_pending;
            m_pending = request->m_next;
            delete request;
        }
        while (m_first != nullptr)
        {
            PClonedObjectRecord* record = m_first;
            m_first = record->next;
            m_records->free(record);
        }
        m_last = nullptr;
        delete m_records;
        m_records = nullptr;
    }

    PResult PCloneLinkHandler::link(PLinkProxyBase* proxy, PObject* owner, PObject* target)
    {
        if (proxy == nullptr)
            return PE_NULL_POINTER;
        if (target != nullptr && target->getDatabase() == m_source && shouldClone(target->getElement()))
        {
            PCloneLinkRequestBase* request = proxy->makeCloneLinkRequest(owner, target);
            if (request == nullptr)
                return PE_OUT_OF_MEMORY;
            request->m_next = m_pending;
            m_pending = request;
            return PE_NO_ERROR;
        }
        return PLinkResolver::requestLink(proxy, owner, target);
    }

    PResult PCloneLinkHandler::addClonedObject(PObject* source, PObject* clone)
    {
        auto* record = m_records != nullptr ? static_cast<PClonedObjectRecord*>(m_records->allocate()) : nullptr;
        if (record == nullptr)
            return PE_OUT_OF_MEMORY;
        record->next = nullptr;
        record->source = source;
        record->clone = clone;
        if (m_last != nullptr)
            m_last->next = record;
        else
            m_first = record;
        m_last = record;
        return PE_NO_ERROR;
    }

    PObject* PCloneLinkHandler::findClone(const PObject* source) const
    {
        for (PClonedObjectRecord* record = m_first; record != nullptr; record = record->next)
            if (record->source == source)
                return record->clone;
        return nullptr;
    }

    uint32_t PCloneLinkHandler::getPendingCount() const
    {
        uint32_t count = 0;
        for (PCloneLinkRequestBase* request = m_pending; request != nullptr; request = request->m_next)
            ++count;
        return count;
    }

    PObject* PCloneLinkHandler::cloneObject(PObject* object, PDatabase* database, const char* name)
    {
        if (object == nullptr)
            return nullptr;
        PObject* clone = findClone(object);
        if (clone != nullptr)
            return clone;
        return object->cloneToDatabase(database, this, nullptr, name);
    }

    PResult PCloneLinkHandler::resolveLinks()
    {
        while (m_pending != nullptr)
        {
            PCloneLinkRequestBase* request = m_pending;
            PObject* target = request->getTarget();
            PObject* clone = findClone(target);
            if (clone != nullptr)
            {
                target = clone;
            }
            else if (target != nullptr && shouldClone(target->getElement()))
            {
                PDatabase* database = request->getOwner() != nullptr ? request->getOwner()->getDatabase() : m_target;
                PResult result = PE_NO_ERROR;
                clone = target->cloneToDatabase(database, this, &result, nullptr);
                if (clone == nullptr)
                    return result != PE_NO_ERROR ? result : PE_OUT_OF_MEMORY;
                target = clone;
            }
            const PResult result = PLinkResolver::requestLink(request->getProxy(), request->getOwner(), target);
            if (result != PE_NO_ERROR)
                return result;
            // Cloning a target may have deferred new links at the front: unlink this one where it is.
            for (PCloneLinkRequestBase** link = &m_pending; *link != nullptr; link = &(*link)->m_next)
            {
                if (*link == request)
                {
                    *link = request->m_next;
                    break;
                }
            }
            delete request;
        }
        PCloneLinkRequestBase::purgeMemory();
        for (PClonedObjectRecord* record = m_first; record != nullptr; record = record->next)
        {
            const PResult result = record->clone->fixup();
            if (result != PE_NO_ERROR)
                return result;
        }
        return PE_NO_ERROR;
    }
}
