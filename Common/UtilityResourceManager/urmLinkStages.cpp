// The parse of a database image and its three link stages: links inside the database, links to
// other databases (loading them when needed and waiting for them), and the links other databases
// left waiting on this one.
#include "Common/UtilityResourceManager/urmLinkStages.h"

#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmResolverLock.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PObject.h"

#include <cstring>

using namespace DAZE;

namespace Korrin
{
    namespace
    {
        // Size of the buffer a database name from a link text is copied into.
        constexpr uint32_t kDatabaseNameSize = urmLinkResolver::kMaxDatabaseNameLength + 1;

        const char* textOf(const PLinkRequestBase* request) { return request->m_name != nullptr ? request->m_name : ""; }

        // Length of the database part of a link text (up to the first '#').
        std::size_t databasePartLength(const char* text) { return std::strcspn(text, "#"); }

        // The object part: after the first '#', or "object" for a text that names a whole database.
        const char* objectPartOf(const char* text)
        {
            const char* mark = std::strchr(text, '#');
            return mark != nullptr ? mark + 1 : "object";
        }

        void pushFront(PLinkRequestBase*& head, PLinkRequestBase* request)
        {
            request->m_next = head;
            head = request;
        }

        void deleteList(PLinkRequestBase*& head)
        {
            while (head != nullptr)
            {
                PLinkRequestBase* request = head;
                head = request->m_next;
                delete request;
            }
        }

        void appendList(PLinkRequestBase*& head, PLinkRequestBase* list)
        {
            while (list != nullptr)
            {
                PLinkRequestBase* request = list;
                list = request->m_next;
                pushFront(head, request);
            }
        }

        // Resolves one request against a database by object name and settles it (no record keeping:
        // the request is deleted). False when the database holds no such object.
        bool resolveAgainst(PDatabase* database, const char* objectName, PLinkRequestBase* request)
        {
            if (PLinkResolver::resolveLinkInDatabase(database, objectName, request->m_requester, request->getProxy(), nullptr) !=
                PE_NO_ERROR)
                return false;
            delete request;
            return true;
        }

        // The internal stage on a write-locked database: 0, 1 (unresolved requests were discarded) or 2.
        PResult runInternalStage(urmDatabaseRecord* record, PDatabase* database)
        {
            while (record->internalLinks != nullptr)
            {
                PLinkRequestBase* request = record->internalLinks;
                record->internalLinks = request->m_next;
                request->m_next = nullptr;
                if (record->cancelled.load(std::memory_order_acquire) != 0)
                {
                    delete request;
                    return urmLinkResolver::kStageCancelled;
                }
                const char* text = textOf(request);
                if (resolveAgainst(database, text[0] == '#' ? text + 1 : text, request))
                    database->release();
                else
                    pushFront(record->unresolvedLinks, request);
            }
            if (record->unresolvedLinks != nullptr)
            {
                urmLinkResolver::discardUnresolvedLinks(record);
                return urmLinkResolver::kStageFailed;
            }
            return urmLinkResolver::kStageLinked;
        }

        // A group of outgoing requests to a database that is registered and loaded outside any record
        // tree: resolved under the target's read lock and this database's write lock.
        PResult resolveGroupAgainstLoaded(urmDatabaseRecord* record, uint32_t targetId, PLinkRequestBase*& group)
        {
            PReadLockMaskAllocator& bits = PDatabaseReadLock::s_readLockAllocator;
            const uint32_t bit = bits.allocateWaiting();
            PDatabase* target = PLinkResolver::readLock(targetId, true, bit);
            if (target == nullptr)
            {
                bits.free(bit);
                appendList(record->unresolvedLinks, group);
                group = nullptr;
                return urmLinkResolver::kStageLinked;
            }
            target->addOwnReadLockBits(bit);
            PDatabase* own = PLinkResolver::writeLock(record->id, false);
            if (own == nullptr)
            {
                deleteList(group);
                target->removeOwnReadLockBits(bit);
                PLinkResolver::releaseReadLock(target, bit);
                bits.free(bit);
                return urmLinkResolver::kStageCancelled;
            }
            while (group != nullptr)
            {
                PLinkRequestBase* request = group;
                group = request->m_next;
                request->m_next = nullptr;
                if (resolveAgainst(target, objectPartOf(textOf(request)), request))
                    own->release();
                else
                    pushFront(record->unresolvedLinks, request);
            }
            PLinkResolver::releaseWriteLock(own);
            target->removeOwnReadLockBits(bit);
            PLinkResolver::releaseReadLock(target, bit);
            bits.free(bit);
            return urmLinkResolver::kStageLinked;
        }
    }

    // ---- Load listener ----

    urmLoadListener::urmLoadListener(urmDatabaseRecord* record)
        : m_record(record), m_beforeLoad(record != nullptr ? record->beforeLoad : urmLoadCallback()),
          m_afterLoad(record != nullptr ? record->afterLoad : urmLoadCallback())
    {
    }

    urmLoadListener::~urmLoadListener() = default;

    PResult urmLoadListener::link(PObject* requester, const char* targetName, PLinkProxyBase* proxy)
    {
        return onLink(requester, targetName, proxy);
    }

    PResult urmLoadListener::onLink(PObject* object, const char* linkText, PLinkProxyBase* proxy)
    {
        if (object == nullptr || linkText == nullptr || proxy == nullptr || m_record == nullptr)
            return PE_NULL_POINTER;
        if (linkText[0] == '\0')
            return PE_NO_ERROR;
        PDatabase* database = object->getDatabase();
        if (linkText[0] != '#')
        {
            PLinkRequestBase* request = proxy->makeLinkRequest(object, linkText);
            if (request == nullptr)
                return PE_OUT_OF_MEMORY;
            const char* text = textOf(request);
            PLinkRequestBase** link = &m_record->outgoingLinks;
            while (*link != nullptr && std::strcmp(textOf(*link), text) <= 0)
                link = &(*link)->m_next;
            request->m_next = *link;
            *link = request;
            if (database != nullptr)
                database->addRef();
            return PE_NO_ERROR;
        }
        if (database != nullptr && PLinkResolver::resolveLinkInDatabase(database, linkText + 1, object, proxy, nullptr) == PE_NO_ERROR)
            return PE_NO_ERROR;
        // The object may come later in the file: the internal stage tries again.
        PLinkRequestBase* request = proxy->makeLinkRequest(object, linkText);
        if (request == nullptr)
            return PE_OUT_OF_MEMORY;
        pushFront(m_record->internalLinks, request);
        if (database != nullptr)
            database->addRef();
        return PE_NO_ERROR;
    }

    // ---- Stages ----

    PResult urmLinkResolver::parseAndLink(urmDatabaseRecord* record, PSeekableStream* stream, urmLoadingStatistics* row)
    {
        const double start = DAZEOS::getTime();
        if (stream == nullptr || record == nullptr)
            return kStageFailed;
        PDatabase* database = PLinkResolver::writeLock(record->id, false);
        if (database == nullptr)
            return kStageCancelled;
        database->setBasePath(stream->getPath());
        database->addRef();

        urmLoadListener listener(record);
        record->beforeLoad.call();
        const PResult loaded = database->load(stream, &listener, true);
        record->afterLoad.call();
        if (loaded != PE_NO_ERROR)
        {
            if (row != nullptr)
                row->parseSeconds += DAZEOS::getTime() - start;
            PLinkResolver::releaseWriteLock(database);
            return kStageFailed;
        }
        database->setFullyLoaded();
        const double linkStart = DAZEOS::getTime();
        if (row != nullptr)
            row->parseSeconds += linkStart - start;

        PResult result = runInternalStage(record, database);
        PLinkResolver::releaseWriteLock(database);
        if (result != kStageLinked)
            return result;

        result = resolveOutgoingLinks(record);
        if (result != kStageLinked)
            return result;
        database = PLinkResolver::writeLock(record->id, false);
        if (database == nullptr)
            return kStageCancelled;
        result = resolveIncomingLinks(record, database);
        PLinkResolver::releaseWriteLock(database);
        if (result == kStageLinked && row != nullptr)
            row->linkSeconds += DAZEOS::getTime() - linkStart;
        return result;
    }

    PResult urmLinkResolver::resolveInternalLinks(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return kStageFailed;
        PDatabase* database = PLinkResolver::writeLock(record->id, false);
        if (database == nullptr)
            return kStageCancelled;
        const PResult result = runInternalStage(record, database);
        PLinkResolver::releaseWriteLock(database);
        return result;
    }

    PResult urmLinkResolver::resolveOutgoingLinks(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return kStageFailed;
        while (record->outgoingLinks != nullptr)
        {
            // The list is sorted: the requests naming one database follow each other.
            PLinkRequestBase* group = record->outgoingLinks;
            const char* firstText = textOf(group);
            const std::size_t nameLength = databasePartLength(firstText);
            PLinkRequestBase* last = group;
            while (last->m_next != nullptr)
            {
                const char* text = textOf(last->m_next);
                if (databasePartLength(text) != nameLength || std::memcmp(text, firstText, nameLength) != 0)
                    break;
                last = last->m_next;
            }
            record->outgoingLinks = last->m_next;
            last->m_next = nullptr;

            if (record->cancelled.load(std::memory_order_acquire) != 0)
            {
                deleteList(group);
                return kStageCancelled;
            }
            // A name that does not fit the name buffer names no database this service can load.
            if (nameLength > kMaxDatabaseNameLength)
            {
                appendList(record->unresolvedLinks, group);
                continue;
            }
            char name[kDatabaseNameSize];
            std::memcpy(name, firstText, nameLength);
            name[nameLength] = '\0';

            bool loadStarted = false;
            while (group != nullptr)
            {
                const uint32_t targetId = PLinkResolver::findDatabaseByName(name);
                if (targetId == 0)
                {
                    if (loadStarted)
                    {
                        // The load it started is already gone (it failed at once): the links are broken.
                        appendList(record->unresolvedLinks, group);
                        group = nullptr;
                        break;
                    }
                    loadStarted = true;
                    urmLoadRequest request;
                    request.priority = getRecordPriority(record);
                    request.name = name;
                    request.owner = record;
                    request.bindObjects = 1;
                    load(request, record);
                    continue;
                }

                bool inFailedTree = false;
                {
                    urmResolverLock loading(urmELock_Loading);
                    if (urmDatabaseRecord* target = findRecord(urmERecordTree_Loading, targetId))
                    {
                        bool waits = false;
                        while (group != nullptr)
                        {
                            PLinkRequestBase* request = group;
                            group = request->m_next;
                            request->m_next = nullptr;
                            if (addWaitingLink(target, request))
                                waits = true;
                            else
                                pushFront(record->unresolvedLinks, request);
                        }
                        // Still under the loading lock: a record in the loading tree is alive.
                        if (waits)
                            addDependency(record, target, true);
                        break;
                    }
                    urmResolverLock failed(urmELock_Failed);
                    inFailedTree = findRecord(urmERecordTree_Failed, targetId) != nullptr;
                }
                if (inFailedTree)
                {
                    appendList(record->unresolvedLinks, group);
                    group = nullptr;
                    break;
                }
                const PResult result = resolveGroupAgainstLoaded(record, targetId, group);
                if (result != kStageLinked)
                    return result;
            }
        }

        if (record->unresolvedLinks != nullptr)
        {
            uint32_t discarded = 0;
            for (PLinkRequestBase* request = record->unresolvedLinks; request != nullptr; request = request->m_next)
                ++discarded;
            discardUnresolvedLinks(record);
            PDatabase* database = PLinkResolver::writeLock(record->id, false);
            if (database == nullptr)
                return kStageCancelled;
            for (uint32_t index = 0; index < discarded; ++index)
                database->release();
            PLinkResolver::releaseWriteLock(database);
        }
        return kStageLinked;
    }

    PResult urmLinkResolver::resolveIncomingLinks(urmDatabaseRecord* record, PDatabase* database)
    {
        if (record == nullptr || database == nullptr)
            return kStageFailed;
        for (;;)
        {
            if (record->cancelled.load(std::memory_order_acquire) != 0)
                return kStageCancelled;
            PLinkRequestBase* group = nullptr;
            uint32_t requesterId = 0;
            {
                urmResolverLock waiting(urmELock_Waiting);
                if (record->waitingLinks != nullptr)
                {
                    group = record->waitingLinks;
                    requesterId = group->m_databaseId;
                    PLinkRequestBase* last = group;
                    while (last->m_next != nullptr && last->m_next->m_databaseId == requesterId)
                        last = last->m_next;
                    record->waitingLinks = last->m_next;
                    last->m_next = nullptr;
                }
            }
            if (group != nullptr)
            {
                bool found = false;
                PDatabase* requester = PLinkResolver::tryWriteLock(requesterId, &found);
                if (!found)
                {
                    deleteList(group);
                    continue;
                }
                if (requester == nullptr)
                {
                    // The requester's stage may hold its own database while it waits for this one:
                    // give the requests back, let go of this database for a moment and try again.
                    {
                        urmResolverLock waiting(urmELock_Waiting);
                        PLinkRequestBase* last = group;
                        while (last->m_next != nullptr)
                            last = last->m_next;
                        PLinkRequestBase** link = &record->waitingLinks;
                        while (*link != nullptr && (*link)->m_databaseId >= requesterId)
                            link = &(*link)->m_next;
                        last->m_next = *link;
                        *link = group;
                    }
                    database->getLock().releaseWriteLock();
                    DAZEOS::sleep(0);
                    database->getLock().writeLock();
                    continue;
                }
                while (group != nullptr)
                {
                    PLinkRequestBase* request = group;
                    group = request->m_next;
                    request->m_next = nullptr;
                    if (!resolveAgainst(database, objectPartOf(textOf(request)), request))
                        pushFront(record->unresolvedLinks, request);
                    requester->release();
                }
                PLinkResolver::releaseWriteLock(requester);
                continue;
            }

            // The list looks empty: test again under the loading lock, which every producer holds.
            urmResolverLock loading(urmELock_Loading);
            {
                urmResolverLock waiting(urmELock_Waiting);
                if (record->waitingLinks != nullptr)
                    continue;
            }
            if (record->unresolvedLinks != nullptr)
                discardUnresolvedLinks(record);
            if (record->cancelled.load(std::memory_order_acquire) != 0)
                return kStageCancelled;
            if (record->failed.load(std::memory_order_acquire) != 0)
                return kStageFailed;
            {
                urmResolverLock linked(urmELock_Linked);
                removeRecord(urmERecordTree_Loading, record);
                insertRecord(urmERecordTree_Linked, record);
            }
            loading.release();
            database->release();
            return kStageLinked;
        }
    }

    void urmLinkResolver::discardUnresolvedLinks(urmDatabaseRecord* record)
    {
        if (record != nullptr)
            deleteList(record->unresolvedLinks);
    }
}
