// wgaAnimationLoader: the animation loader, created by the asynchronous start-up and destroyed at
// shutdown; it adds its resources to the "engine" and "global" contexts.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <mutex>

namespace DAZE
{
    class PDatabase;
}

namespace Korrin
{
    class urmResourceContext;

    class KORRIN_API wgaAnimationLoader
    {
    public:
        static wgaAnimationLoader* s_instance;
        // Creates the loader; the instance, also when it existed already.
        static wgaAnimationLoader* s_create();
        static void s_destroy();

        // Add the loader's resources to the locked "engine" or "global" context. It has none of its
        // own yet: the context is left as it is.
        void addEngineResources(urmResourceContext* context);
        void addGlobalResources(urmResourceContext* context);

        // The application's database hooks (called on the resource layer's loading threads): a linked
        // database holding animation sets is registered with the loader once; one about to be unloaded
        // is forgotten. A null database is ignored.
        void onAnimationDatabaseLoaded(const DAZE::PDatabase* database);
        void onAnimationDatabaseUnloading(const DAZE::PDatabase* database);
        bool isAnimationDatabaseRegistered(uint32_t databaseId) const;
        uint32_t getAnimationDatabaseCount() const;

    private:
        wgaAnimationLoader() = default;

        mutable std::mutex m_databasesLock;
        CommonCore::ccVector<uint32_t> m_animationDatabases;
    };
}
