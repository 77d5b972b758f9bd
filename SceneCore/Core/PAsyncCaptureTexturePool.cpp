// The asynchronous texture-capture pool and its internal database.
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"

#include "SceneCore/Core/PLinkResolver.h"

namespace DAZE
{
    PAsyncCaptureTexturePool* PAsyncCaptureTexturePool::s_instance = nullptr;

    PAsyncCaptureTexturePool* PAsyncCaptureTexturePool::s_create()
    {
        if (s_instance != nullptr)
            return s_instance;
        s_instance = new PAsyncCaptureTexturePool();
        PResult result = PE_NO_ERROR;
        uint32_t id = PLinkResolver::createDatabase(kDatabaseName, nullptr, &result);
        // A database of that name left by an earlier pool is taken over (result "name exists").
        if (result == PE_NO_ERROR || result == PE_NAME_EXISTS)
            s_instance->m_databaseId = id;
        return s_instance;
    }

    void PAsyncCaptureTexturePool::s_destroy()
    {
        if (s_instance == nullptr)
            return;
        if (s_instance->m_databaseId != 0)
            PLinkResolver::unload(s_instance->m_databaseId);
        delete s_instance;
        s_instance = nullptr;
    }
}
