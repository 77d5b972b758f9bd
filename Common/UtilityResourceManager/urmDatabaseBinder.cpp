// The binder and unbinder of a database's device-bound objects.
#include "Common/UtilityResourceManager/urmDatabaseBinder.h"

#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PAnimationBase.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PReadWriteLock.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PRenderIndexSource.h"
#include "SceneCore/Core/PShaderGroupPass.h"
#include "SceneCore/Core/PShaderInstance.h"
#include "SceneCore/Core/PTexture.h"

#include <cstdio>
#include <cstring>

using namespace DAZE;

namespace Korrin
{
    namespace
    {
        // Room for a database name returned by the binder's getName.
        constexpr std::size_t kNameBufferSize = 256;

        // A database read-locked with a bit of the process-wide reader allocator, the bit recorded in
        // the database's own mask; nothing when no database has the id.
        class BinderReadLock
        {
        public:
            explicit BinderReadLock(uint32_t id)
            {
                m_bit = PDatabaseReadLock::s_readLockAllocator.allocate();
                m_database = PLinkResolver::readLock(id, false, m_bit);
                if (m_database == nullptr)
                {
                    PDatabaseReadLock::s_readLockAllocator.free(m_bit);
                    return;
                }
                m_database->addOwnReadLockBits(m_bit);
            }
            ~BinderReadLock()
            {
                if (m_database == nullptr)
                    return;
                m_database->removeOwnReadLockBits(m_bit);
                PLinkResolver::releaseReadLock(m_database, m_bit);
                PDatabaseReadLock::s_readLockAllocator.free(m_bit);
            }
            BinderReadLock(const BinderReadLock&) = delete;
            BinderReadLock& operator=(const BinderReadLock&) = delete;

            PDatabase* get() const { return m_database; }

        private:
            PDatabase* m_database = nullptr;
            uint32_t m_bit = 0;
        };

        bool endsWith(const char* text, const char* suffix)
        {
            if (text == nullptr)
                return false;
            const std::size_t length = std::strlen(text);
            const std::size_t suffixLength = std::strlen(suffix);
            return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
        }

        struct BindVisit
        {
            Platform::pltRenderContext* context;
            PUploadRequest* request;
        };

        bool bindPass(PObject* object, void* context)
        {
            auto* visit = static_cast<BindVisit*>(context);
            auto* pass = static_cast<PShaderGroupPass*>(object);
            PShaderGroup* group = pass->getOwner();
            const char* groupName = group != nullptr ? group->getName() : nullptr;
            for (const char* suffix : urmDatabaseBinder::kSkippedGroupSuffixes)
            {
                if (endsWith(groupName, suffix))
                    return true;
            }
            urmDatabaseBinder::bindObject(visit->context, pass, *visit->request, false);
            return true;
        }

        bool bindTextureVisit(PObject* object, void* context)
        {
            auto* visit = static_cast<BindVisit*>(context);
            urmDatabaseBinder::bindTexture(visit->context, static_cast<PTexture*>(object), *visit->request);
            return true;
        }

        bool bindReleasableInTools(PObject* object, void* context)
        {
            auto* visit = static_cast<BindVisit*>(context);
            urmDatabaseBinder::bindObject(visit->context, static_cast<PRenderDeviceBound*>(object), *visit->request, true);
            return true;
        }

        bool bindPlain(PObject* object, void* context)
        {
            auto* visit = static_cast<BindVisit*>(context);
            urmDatabaseBinder::bindObject(visit->context, static_cast<PRenderDeviceBound*>(object), *visit->request, false);
            return true;
        }

        bool findAny(PObject*, void* context)
        {
            *static_cast<bool*>(context) = true;
            return false;
        }

        bool collectSize(PObject* object, void* context)
        {
            static_cast<CommonCore::ccVector<uint32_t>*>(context)->push_back(
                static_cast<PRenderDeviceBound*>(object)->getDeviceMemorySize());
            return true;
        }

        // The device data of one object, under the object's lock.
        bool releaseLocked(PObject* object, void*)
        {
            auto* bound = static_cast<PRenderDeviceBound*>(object);
            bound->getLock().lock();
            bound->releaseBoundData();
            bound->getLock().unlock();
            return true;
        }

        // A texture's device data, its companion's first; textures are released without their lock.
        bool releaseTexture(PObject* object, void*)
        {
            auto* texture = static_cast<PTexture*>(object);
            if (PTexture* companion = texture->getCompanionTexture())
                companion->releaseBoundData();
            texture->releaseBoundData();
            return true;
        }

        bool releaseAnimation(PObject* object, void*)
        {
            auto* animation = static_cast<PAnimationBase*>(object);
            if (animation->getDeviceData() != nullptr)
                animation->releaseDeviceData();
            return true;
        }

        // The kinds a binding visits, in order.
        PElement* const s_boundKinds[] = {&PShaderGroupPass::s_element, &PTexture::s_element, &PDataBlock::s_element,
                                          &PRenderIndexSource::s_element, &PShaderInstance::s_element};
    }

    // ---- Binder ----

    urmDatabaseBinder::urmDatabaseBinder(uint32_t databaseId) : PSyncCounter(1), m_databaseId(databaseId) {}

    urmDatabaseBinder::~urmDatabaseBinder() = default;

    void* urmDatabaseBinder::operator new(std::size_t size) { return PMalloc(size); }

    void urmDatabaseBinder::operator delete(void* block) { PFree(block); }

    const char* urmDatabaseBinder::getName() const
    {
        // Copied while the database is locked: the text must outlive the lock.
        thread_local char s_name[kNameBufferSize];
        BinderReadLock lock(m_databaseId);
        if (lock.get() == nullptr)
            return kUnknownDatabaseName;
        const char* name = lock.get()->getName();
        std::snprintf(s_name, sizeof(s_name), "%s", name != nullptr ? name : "");
        return s_name;
    }

    void urmDatabaseBinder::onReleased() { delete this; }

    void urmDatabaseBinder::bind(Platform::pltRenderContext* context, PUploadRequest& request)
    {
        BinderReadLock lock(m_databaseId);
        PDatabase* database = lock.get();
        if (database == nullptr)
            return;
        BindVisit visit{context, &request};
        database->forEachObjectOfType(&PShaderGroupPass::s_element, &bindPass, &visit);
        database->forEachObjectOfType(&PTexture::s_element, &bindTextureVisit, &visit);
        database->forEachObjectOfType(&PDataBlock::s_element, &bindReleasableInTools, &visit);
        database->forEachObjectOfType(&PRenderIndexSource::s_element, &bindReleasableInTools, &visit);
        database->forEachObjectOfType(&PShaderInstance::s_element, &bindPlain, &visit);
        if ((request.parts & 1) != 0)
        {
            bool hasAnimationSet = false;
            database->forEachObjectOfType(&PAnimationSet::s_element, &findAny, &hasAnimationSet);
            if (hasAnimationSet)
                PLinkRequestBase::purgeMemory();
        }
    }

    void urmDatabaseBinder::collectDeviceSizes(CommonCore::ccVector<uint32_t>& sizes)
    {
        BinderReadLock lock(m_databaseId);
        PDatabase* database = lock.get();
        if (database == nullptr)
            return;
        for (PElement* kind : s_boundKinds)
            database->forEachObjectOfType(kind, &collectSize, &sizes);
    }

    void urmDatabaseBinder::bindObject(Platform::pltRenderContext* context, PRenderDeviceBound* object, PUploadRequest& request,
                                       bool releaseForToolsOff)
    {
        PCriticalSection& lock = object->getLock();
        lock.lock();
        if (releaseForToolsOff && getApplicationType() == 0)
            object->setFlags(uint16_t(object->getFlags() & ~PRenderDeviceBound::FLAG_DISCARD_LOCAL_AFTER_BIND));
        if ((object->getFlags() & PRenderDeviceBound::FLAG_AUTOMATIC_BIND) == 0)
        {
            lock.unlock();
            return;
        }
        if (object->getPlatformResource() == nullptr)
        {
            object->setPlatformResource(PRenderDevice::createResource(object));
            object->setUploadMask(PRenderDeviceBound::kAllParts);
            object->raiseChangeCount();
        }
        if ((request.parts & object->getUploadMask()) != 0 && PRenderDevice::uploadObject(context, object, request))
            PRenderDevice::releaseDataAfterUpload(object);
        lock.unlock();
    }

    void urmDatabaseBinder::bindTexture(Platform::pltRenderContext* context, PTexture* texture, PUploadRequest& request)
    {
        if ((texture->getFlags() & PRenderDeviceBound::FLAG_AUTOMATIC_BIND) == 0)
            return;
        if (PTexture* companion = texture->getCompanionTexture())
        {
            if (PRenderDevice::makeTextureResident(context, companion, request) == 0)
                return;
        }
        PRenderDevice::makeTextureResident(context, texture, request);
    }

    // ---- Unbinder ----

    urmDatabaseUnbinder::urmDatabaseUnbinder(PDatabase* database, PReadWriteLock* lock, urmUnloadJob* job)
        : PSyncCounter(0), m_database(database), m_lock(lock), m_job(job)
    {
    }

    urmDatabaseUnbinder::~urmDatabaseUnbinder() = default;

    void* urmDatabaseUnbinder::operator new(std::size_t size) { return PMalloc(size); }

    void urmDatabaseUnbinder::operator delete(void* block) { PFree(block); }

    const char* urmDatabaseUnbinder::getName() const { return m_database->getName(); }

    void urmDatabaseUnbinder::onReleased() { delete this; }

    void urmDatabaseUnbinder::unbind(Platform::pltRenderContext*)
    {
        m_lock->writeLock();
        m_database->forEachObjectOfType(&PShaderGroupPass::s_element, &releaseLocked, nullptr);
        m_database->forEachObjectOfType(&PTexture::s_element, &releaseTexture, nullptr);
        m_database->forEachObjectOfType(&PCubeMapTexture::s_element, &releaseLocked, nullptr);
        m_database->forEachObjectOfType(&PDataBlock::s_element, &releaseLocked, nullptr);
        m_database->forEachObjectOfType(&PRenderIndexSource::s_element, &releaseLocked, nullptr);
        m_database->forEachObjectOfType(&PShaderInstance::s_element, &releaseLocked, nullptr);
        m_database->forEachObjectOfType(&PAnimationBase::s_element, &releaseAnimation, nullptr);
        m_lock->releaseWriteLock();
        urmLinkResolver::queueJob(m_job, urmLinkResolver::getLeadingUnloadList());
    }
}
