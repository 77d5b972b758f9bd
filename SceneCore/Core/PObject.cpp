// Scene objects: names, user data, loading, saving and cloning.
#include "SceneCore/Core/PObject.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>
#include <new>

namespace DAZE
{
    int32_t PObject::s_idAttributeId = 0;
    int32_t PUserDataElement::s_objectAttributeId = 0;
    const void* PObject::s_reflectedClass = nullptr;
    uint32_t PObject::s_reflectedClassId = 0;

    namespace
    {
        PAttributeDefinition s_objectAttributes[] = {
            {"id", &PObject::s_idAttributeId, PAT_STRING},
        };
        // Registered as text: the parsers' value store holds link names read from a file in text slots;
        // the attribute is written as a link.
        PAttributeDefinition s_userDataAttributes[] = {
            {"object", &PUserDataElement::s_objectAttributeId, PAT_STRING},
        };

        const char s_objectBeingLoaded[] = "objectBeingLoaded";
        constexpr uint32_t kUserDataPerBlock = 100;
        PFreeListThreadSafe* s_userDataPool = nullptr;

        // The read-only proxy through which a user-data target is written.
        class PReadOnlyLinkProxy : public PLinkProxy<PObject>
        {
        public:
            explicit PReadOnlyLinkProxy(PObject* target) : PLinkProxy<PObject>(&m_target), m_target(target) {}
            void set(PObject*) override {}

        private:
            PObject* m_target;
        };
    }

    PElement PObject::s_element("XXX", nullptr, &PBase::s_element, s_objectAttributes, 1, 0);
    PElement PUserDataElement::s_element("USERDATA", nullptr, nullptr, s_userDataAttributes, 1, 0);

    PResult PObject::s_initialize()
    {
        if (s_userDataPool == nullptr)
            s_userDataPool =
                new (std::nothrow) PFreeListThreadSafe(sizeof(PUserDataListElement), kUserDataPerBlock, "PUserDataListElement", 0);
        return s_userDataPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
    }

    void PObject::s_terminate()
    {
        delete s_userDataPool;
        s_userDataPool = nullptr;
    }

    PFreeListThreadSafe* PObject::s_getUserDataPool() { return s_userDataPool; }

    const char* PObject::getObjectBeingLoadedName() { return s_objectBeingLoaded; }

    PObject::PObject(PDatabase* database, const char* name) : m_database(database)
    {
        m_hashEntry.left = &m_hashEntry;
        m_hashEntry.right = nullptr;
        m_hashEntry.parentAndBalance = 0;
        m_hashEntry.hash = 0;
        m_hashEntry.name = nullptr;
        m_listable = {nullptr, nullptr, false};
        m_inlineName[0] = '\0';
        if (name != nullptr && !database->isNameUsed(name))
            storeName(name, "PObjectName");
    }

    PObject::~PObject()
    {
        PObject::releaseLinks();
        if (m_database != nullptr)
            m_database->removeObject(this, true);
        freeHeapName(m_hashEntry.name);
        m_hashEntry.name = nullptr;
    }

    void* PObject::operator new(std::size_t size, PFreeList* pool) noexcept
    {
        // A class larger than its registered instance size does not fit the pool's elements.
        const bool usePool = pool != nullptr && size + kHeaderSize <= pool->getElementSize();
        void* block = usePool ? pool->allocate() : PMalloc(size + kHeaderSize);
        if (block == nullptr)
            return nullptr;
        *static_cast<PFreeList**>(block) = usePool ? pool : nullptr;
        return static_cast<char*>(block) + kHeaderSize;
    }

    void* PObject::operator new(std::size_t size) { return operator new(size, static_cast<PFreeList*>(nullptr)); }

    void PObject::operator delete(void* object)
    {
        if (object == nullptr)
            return;
        void* block = static_cast<char*>(object) - kHeaderSize;
        PFreeList* pool = *static_cast<PFreeList**>(block);
        if (pool != nullptr)
            pool->free(block);
        else
            PFree(block);
    }

    void PObject::operator delete(void* object, PFreeList*) { operator delete(object); }

    PElement* PObject::getElement() const { return &s_element; }

    bool PObject::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    bool PObject::isHeapName(const char* name) const { return name != nullptr && name != m_inlineName && name != s_objectBeingLoaded; }

    void PObject::freeHeapName(const char* name)
    {
        if (isHeapName(name) && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(const_cast<char*>(name));
    }

    PResult PObject::storeName(const char* name, const char* tag)
    {
        if (name == s_objectBeingLoaded)
        {
            m_hashEntry.name = s_objectBeingLoaded;
            return PE_NO_ERROR;
        }
        const std::size_t size = std::strlen(name) + 1;
        if (size <= kInlineNameSize)
        {
            // memmove: the new name may be the inline buffer itself.
            std::memmove(m_inlineName, name, size);
            m_hashEntry.name = m_inlineName;
            return PE_NO_ERROR;
        }
        char* copy = static_cast<char*>(PStringHeap2::s_allocate(size, tag, __LINE__));
        if (copy == nullptr)
            return PE_OUT_OF_MEMORY;
        std::memcpy(copy, name, size);
        m_hashEntry.name = copy;
        return PE_NO_ERROR;
    }

    PResult PObject::setName(const char* name)
    {
        if (name == nullptr)
            return PE_NULL_POINTER;
        PObject* holder = m_database->link(name);
        if (holder == this)
            return PE_NO_ERROR;
        if (holder != nullptr)
            return PE_NAME_EXISTS;

        // A name held inline is overwritten by the new one: keep a copy for the observers.
        const char* oldName = m_hashEntry.name;
        char oldInline[kInlineNameSize];
        if (oldName == m_inlineName)
        {
            std::memcpy(oldInline, m_inlineName, kInlineNameSize);
            oldName = oldInline;
        }
        m_database->removeObject(this, false);
        PResult result = storeName(name, getElement()->getName() != nullptr ? getElement()->getName() : "PObjectName");
        if (result != PE_NO_ERROR)
        {
            // The old name stays (restored inline when it was inline) and the object is filed again.
            if (oldName == oldInline)
                storeName(oldInline, "PObjectName");
            else
                m_hashEntry.name = oldName;
            m_database->addObject(this);
            return result;
        }
        result = m_database->addObject(this);
        if (oldName != s_objectBeingLoaded)
            m_database->notifyRenamed(this, oldName);
        if (oldName != oldInline)
            freeHeapName(oldName);
        return result;
    }

    PResult PObject::setNameUnlinked(const char* name, bool check)
    {
        if (m_hashEntry.isInTree())
            return PE_INVALID_VALUE;
        if (name == nullptr)
            return PE_NULL_POINTER;
        if (check && m_database->isNameUsed(name))
            return PE_NAME_EXISTS;
        const char* oldName = m_hashEntry.name;
        if (name == oldName)
            return PE_NO_ERROR;
        const PResult result = storeName(name, getElement()->getName() != nullptr ? getElement()->getName() : "PObjectName");
        if (result == PE_NO_ERROR && oldName != m_inlineName)
            freeHeapName(oldName);
        return result;
    }

// The members sit at fixed offsets of the class; offsetof on a class with a virtual table is
// supported by the compilers this builds with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    PObject* PObject::s_fromListableLinks(PListableLinks* links)
    {
        return reinterpret_cast<PObject*>(reinterpret_cast<char*>(links) - offsetof(PObject, m_listable));
    }

    PObject* PObject::s_fromHashEntry(PObjectHashEntry* entry)
    {
        return reinterpret_cast<PObject*>(reinterpret_cast<char*>(entry) - offsetof(PObject, m_hashEntry));
    }
#pragma GCC diagnostic pop

    // ---- User data ----

    PResult PObject::addUserData(PObject* target, PLinkHandler* handler)
    {
        PUserDataListElement* node = s_userDataPool != nullptr ? static_cast<PUserDataListElement*>(s_userDataPool->allocate()) : nullptr;
        if (node == nullptr)
            return PE_OUT_OF_MEMORY;
        node->next = nullptr;
        node->target = nullptr;
        PUserDataListElement** tail = &m_userData;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = node;
        if (handler == nullptr)
            handler = &PLinkHandlerLinkResolver::s_singleton;
        PLinkProxy<PObject> proxy(&node->target);
        return handler->link(&proxy, this, target);
    }

    PResult PObject::removeUserData(PObject* target)
    {
        for (PUserDataListElement** link = &m_userData; *link != nullptr; link = &(*link)->next)
        {
            PUserDataListElement* node = *link;
            if (node->target != target)
                continue;
            *link = node->next;
            PLinkProxy<PObject> proxy(&node->target);
            const PResult result = clearLink(this, &proxy);
            s_userDataPool->free(node);
            return result;
        }
        return PE_NOT_FOUND;
    }

    PObject* PObject::getUserData(const PElement* element) const
    {
        for (PUserDataListElement* node = m_userData; node != nullptr; node = node->next)
            if (node->target != nullptr && node->target->isTypeOf(element))
                return node->target;
        return nullptr;
    }

    PObject* PObject::getFirstUserData() const { return m_userData != nullptr ? m_userData->target : nullptr; }

    PObject* PObject::getNextUserData(const PObject* target) const
    {
        for (PUserDataListElement* node = m_userData; node != nullptr; node = node->next)
            if (node->target == target)
                return node->next != nullptr ? node->next->target : nullptr;
        return nullptr;
    }

    void PObject::pruneUserData()
    {
        PUserDataListElement** link = &m_userData;
        while (*link != nullptr)
        {
            PUserDataListElement* node = *link;
            if (node->target == nullptr)
            {
                *link = node->next;
                s_userDataPool->free(node);
            }
            else
            {
                link = &node->next;
            }
        }
    }

    void PObject::releaseLinks()
    {
        while (m_userData != nullptr)
        {
            PUserDataListElement* node = m_userData;
            m_userData = node->next;
            PLinkProxy<PObject> proxy(&node->target);
            clearLink(this, &proxy);
            s_userDataPool->free(node);
        }
    }

    PResult PObject::clearLink(PObject* object, PLinkProxyBase* proxy)
    {
        if (object == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        PObject* target = proxy->get();
        if (target != nullptr)
        {
            PDatabase* own = object->getDatabase();
            PDatabase* other = target->getDatabase();
            if (own != nullptr && other != nullptr && own != other)
            {
                own->removeDependency(other->getId());
                other->removeDependent(own->getId());
            }
            proxy->set(nullptr);
        }
        // A link still waiting by name is given up with it.
        PLinkResolver::dropPendingRequest(proxy);
        return PE_NO_ERROR;
    }

    // ---- Virtual operations ----

    PResult PObject::load(PParser* parser)
    {
        m_isTransient = false;
        PResult result = PE_NO_ERROR;
        const char* id = nullptr;
        if (parser->getAttribute(s_idAttributeId, &id) && id != nullptr)
        {
            if (setName(id) != PE_NO_ERROR)
            {
                // The name is taken: the object gets a free name and a record keeps both names. The
                // asked name lives in the parser's slot, which nothing here overwrites.
                PDatabaseUniqueNameHelper conflicted(m_database, "conflictedObject");
                result = conflicted.getName() != nullptr ? setName(conflicted) : PE_RESOURCE_UNAVAILABLE;
                if (result != PE_NO_ERROR)
                    return result;
                PDatabaseUniqueNameHelper recordName(m_database, "NamingConflict");
                PResult recordResult = PE_NO_ERROR;
                PObject* record = recordName.getName() != nullptr
                                      ? m_database->createObject(&PNamingConflict::s_element, recordName, &recordResult)
                                      : nullptr;
                if (record != nullptr)
                {
                    if (m_database->addObject(record) != PE_NO_ERROR)
                    {
                        delete record;
                    }
                    else
                    {
                        auto* conflict = static_cast<PNamingConflict*>(record);
                        conflict->setOriginalName(id);
                        conflict->setCurrentName(getName());
                    }
                }
            }
        }
        else
        {
            PDatabaseUniqueNameHelper unnamed(m_database, "unnamedObject");
            result = unnamed.getName() != nullptr ? setName(unnamed) : PE_RESOURCE_UNAVAILABLE;
        }

        PElement* element = parser->nextElement(true);
        while (element == &PUserDataElement::s_element)
        {
            const char* target = nullptr;
            if (!parser->getAttribute(PUserDataElement::s_objectAttributeId, &target) || target == nullptr)
                return PE_CORRUPT_DATA;
            if (target[0] != '\0')
            {
                PUserDataListElement* node = static_cast<PUserDataListElement*>(s_userDataPool->allocate());
                if (node == nullptr)
                    return PE_OUT_OF_MEMORY;
                node->next = nullptr;
                node->target = nullptr;
                PUserDataListElement** tail = &m_userData;
                while (*tail != nullptr)
                    tail = &(*tail)->next;
                *tail = node;
                if (parser->getLinkHandler() != nullptr)
                {
                    PLinkProxy<PObject> proxy(&node->target);
                    const PResult linkResult = parser->getLinkHandler()->link(this, target, &proxy);
                    if (linkResult != PE_NO_ERROR)
                        return linkResult;
                }
            }
            parser->nextElement(true);
            element = parser->nextElement(true);
        }
        return result;
    }

    PResult PObject::save(PParser* writer)
    {
        PResult result = writer->writeAttribute(s_idAttributeId, PAT_STRING, m_hashEntry.name != nullptr ? m_hashEntry.name : "");
        for (PUserDataListElement* node = m_userData; node != nullptr && result == PE_NO_ERROR; node = node->next)
        {
            result = writer->beginElement(&PUserDataElement::s_element);
            if (result != PE_NO_ERROR)
                break;
            PReadOnlyLinkProxy proxy(node->target);
            result = writer->writeLinkAttribute(PUserDataElement::s_objectAttributeId, PAT_LINK, &proxy);
            if (result != PE_NO_ERROR)
                break;
            result = writer->endEmptyElement();
        }
        return result;
    }

    PResult PObject::saveElement(PParser* writer)
    {
        if (m_isTransient)
            return PE_NO_ERROR;
        PResult result = writer->beginElement(getElement());
        if (result == PE_NO_ERROR)
            result = save(writer);
        if (result == PE_NO_ERROR)
            result = writer->endElement();
        return result;
    }

    PResult PObject::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        PUserDataListElement** tail = &clone->m_userData;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        for (PUserDataListElement* node = m_userData; node != nullptr; node = node->next)
        {
            if (node->target == nullptr)
                continue;
            PUserDataListElement* copy = static_cast<PUserDataListElement*>(s_userDataPool->allocate());
            if (copy == nullptr)
                return PE_OUT_OF_MEMORY;
            copy->next = nullptr;
            copy->target = nullptr;
            *tail = copy;
            tail = &copy->next;
            PLinkProxy<PObject> proxy(&copy->target);
            const PResult result = handler->link(&proxy, clone, node->target);
            if (result != PE_NO_ERROR)
                return result;
        }
        clone->m_isTransient = m_isTransient;
        return PE_NO_ERROR;
    }

    const void* PObject::getReflectedClass() const { return s_reflectedClass; }

    uint32_t PObject::getReflectedClassId() const { return s_reflectedClassId; }

    bool PObject::isCameraOrLightType() const { return false; }

    PObject* PObject::clone(PDatabase* database, PResult* result)
    {
        return cloneToDatabase(database, &PLinkHandlerLinkResolver::s_singleton, result, nullptr);
    }

    PResult PObject::resetState() { return PE_NO_ERROR; }

    PResult PObject::fixup() { return PE_NO_ERROR; }

    PObject* PObject::cloneToDatabase(PDatabase* database, PLinkHandler* handler, PResult* result, const char* name)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (database == nullptr)
            database = m_database;
        if (handler == nullptr)
            handler = &PLinkHandlerLinkResolver::s_singleton;
        PElement* element = getElement();
        if (element->getFactory() == nullptr)
        {
            out = PE_INVALID_VALUE;
            return nullptr;
        }
        PObject* clone = nullptr;
        {
            PDatabaseUniqueNameHelper unique(database, "%s", m_hashEntry.name != nullptr ? m_hashEntry.name : "");
            const char* cloneName = name != nullptr ? name : unique.getName();
            if (cloneName == nullptr)
            {
                out = PE_RESOURCE_UNAVAILABLE;
                return nullptr;
            }
            clone = database->createObject(element, cloneName, &out);
        }
        if (clone == nullptr)
            return nullptr;
        out = database->addObject(clone);
        if (out == PE_NO_ERROR)
            out = cloneInto(clone, handler);
        if (out == PE_NO_ERROR)
            out = handler->addClonedObject(this, clone);
        if (out == PE_NO_ERROR && handler == &PLinkHandlerLinkResolver::s_singleton)
            out = clone->fixup();
        if (out != PE_NO_ERROR)
        {
            delete clone;
            return nullptr;
        }
        return clone;
    }

    void PObject::addMemoryUsage(uint64_t instanceSize, uint64_t& total) const
    {
        total += instanceSize + (m_hashEntry.name != nullptr ? std::strlen(m_hashEntry.name) : 0) + 1;
    }

    void PObject::addStringMemoryUsage(const char* text, uint64_t& total)
    {
        if (text != nullptr)
            total += std::strlen(text) + 1;
    }
}
