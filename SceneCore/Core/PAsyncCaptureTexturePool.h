// PAsyncCaptureTexturePool: the pool of asynchronous texture captures. Here it holds its internal
// database "PAsyncCaptureTexture_internal", created by the start-up and unloaded at shutdown.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PAsyncCaptureTexturePool
    {
    public:
        static constexpr const char* kDatabaseName = "PAsyncCaptureTexture_internal";

        static PAsyncCaptureTexturePool* s_instance;
        // Creates the pool and its database; the instance (its database id 0 when the database could
        // not be created), also when it existed already.
        static PAsyncCaptureTexturePool* s_create();
        // Unloads the database and destroys the pool; nothing when there is none.
        static void s_destroy();

        uint32_t getDatabaseId() const { return m_databaseId; }

    private:
        PAsyncCaptureTexturePool() = default;
        uint32_t m_databaseId = 0;
    };
}
