// dreThumbnailManager: the thumbnail manager, created and destroyed by the application. It makes the
// scene databases that hold thumbnails (a texture database for a new screenshot, an empty database to
// load one into) and releases them.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PTexture;
}

namespace Korrin
{
    class KORRIN_API dreThumbnailManager
    {
    public:
        static dreThumbnailManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dreThumbnailManager* s_create();
        static void s_destroy();

        // Name of the texture object of a texture database.
        static constexpr const char* kTextureName = "thumbnail";

        // A new registered database holding one texture for a thumbnail of that size (320 x 176 for
        // saves); its id, or 0. Any thread.
        uint32_t createTextureDatabase(uint32_t width, uint32_t height);
        // A new registered empty database; its id, or 0. Any thread.
        uint32_t allocateDatabaseId();
        // Unloads a database made here; 0 is ignored. Any thread.
        void releaseDatabase(uint32_t databaseId);
        // The texture of a texture database, or null.
        static DAZE::PTexture* s_getTexture(DAZE::PDatabase* database);

        // ---- Frame ----
        // The dynamic resources' per-frame work (state 2) and the resource step of the frame rendering.
        void updateDynamicResources() { ++m_dynamicUpdates; }
        void resourceStep() { ++m_resourceSteps; }
        uint32_t getDynamicUpdateCount() const { return m_dynamicUpdates; }
        uint32_t getResourceStepCount() const { return m_resourceSteps; }

    private:
        uint32_t m_dynamicUpdates = 0;
        uint32_t m_resourceSteps = 0;
        dreThumbnailManager() = default;
        uint32_t makeDatabase(const char* kind);

        std::atomic<uint32_t> m_nextName{0};
    };
}
