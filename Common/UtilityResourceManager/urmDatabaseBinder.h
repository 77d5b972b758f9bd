// urmDatabaseBinder and urmDatabaseUnbinder: the owners that the resource link resolver hands to the
// bind manager for a fully linked database (making its device-bound objects resident, step by
// step) and for a database being unloaded (releasing their device data, then queueing the unload
// job). Also the bind rule for single objects.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/PSyncCounter.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PReadWriteLock;
    class PRenderDeviceBound;
    class PTexture;
}

namespace Korrin
{
    class urmUnloadJob;

    class CC_API urmDatabaseBinder : public DAZE::PSyncCounter
    {
    public:
        // The name reported for a database id that no database has.
        static constexpr const char* kUnknownDatabaseName = "<unknown database>";
        // Shader group passes of groups whose names end in one of these are not bound here.
        static constexpr const char* kSkippedGroupSuffixes[2] = {"PS5", "XBS"};

        // Needs a graphics command list; no pending work.
        explicit urmDatabaseBinder(uint32_t databaseId);
        ~urmDatabaseBinder() override;

        // The database's name, read under its read lock (valid on this thread until the next call),
        // or "<unknown database>".
        const char* getName() const override;
        // Deletes the binder.
        void onReleased() override;
        // One step of the binding of the database's device-bound objects.
        void bind(Platform::pltRenderContext* context, DAZE::PUploadRequest& request) override;
        // Appends the device size of every pass, texture, data block, index source and shader instance.
        void collectDeviceSizes(CommonCore::ccVector<uint32_t>& sizes) override;

        uint32_t getDatabaseId() const { return m_databaseId; }

        // The bind rule for one object and one step. releaseForToolsOff: the object is a data block
        // or an index source, whose release-after-upload flag is cleared in the tools.
        static void bindObject(Platform::pltRenderContext* context, DAZE::PRenderDeviceBound* object, DAZE::PUploadRequest& request,
                               bool releaseForToolsOff);
        // A texture with "automaticBind" is made resident after its companion; when the companion
        // fails, the texture waits for a later step.
        static void bindTexture(Platform::pltRenderContext* context, DAZE::PTexture* texture, DAZE::PUploadRequest& request);

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        uint32_t m_databaseId;
    };

    class CC_API urmDatabaseUnbinder : public DAZE::PSyncCounter
    {
    public:
        // No command list; no pending work.
        urmDatabaseUnbinder(DAZE::PDatabase* database, DAZE::PReadWriteLock* lock, urmUnloadJob* job);
        ~urmDatabaseUnbinder() override;

        const char* getName() const override;
        // Deletes the unbinder.
        void onReleased() override;
        // Under the database's write lock, releases the device data of its objects kind by kind and
        // of its animations; then queues the unload job on the leading unload list.
        void unbind(Platform::pltRenderContext* context) override;

        DAZE::PDatabase* getDatabase() const { return m_database; }
        urmUnloadJob* getJob() const { return m_job; }

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        DAZE::PDatabase* m_database;
        DAZE::PReadWriteLock* m_lock;
        urmUnloadJob* m_job;
    };
}
