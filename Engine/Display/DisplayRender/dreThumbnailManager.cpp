// The thumbnail manager.
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTexture.h"

#include <cstdio>
#include <new>

namespace Korrin
{
    dreThumbnailManager* dreThumbnailManager::s_instance = nullptr;

    dreThumbnailManager* dreThumbnailManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dreThumbnailManager();
        return s_instance;
    }

    void dreThumbnailManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    uint32_t dreThumbnailManager::makeDatabase(const char* kind)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "dreThumbnail_%s_%u", kind, m_nextName.fetch_add(1));
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        uint32_t id = DAZE::PLinkResolver::createDatabase(name, name, &result);
        return result == DAZE::PE_NO_ERROR ? id : 0;
    }

    uint32_t dreThumbnailManager::createTextureDatabase(uint32_t width, uint32_t height)
    {
        if (width == 0 || height == 0)
            return 0;
        uint32_t id = makeDatabase("texture");
        DAZE::PDatabase* database = id != 0 ? DAZE::PLinkResolver::writeLock(id, false) : nullptr;
        if (database == nullptr)
        {
            releaseDatabase(id);
            return 0;
        }
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        DAZE::PObject* texture = database->createObject(&DAZE::PTexture::s_element, kTextureName, &result);
        // The texture class does not write itself into scene files yet: a saved thumbnail database
        // leaves it out instead of failing the whole save.
        if (texture != nullptr)
            texture->setIsTransient(true);
        bool added = texture != nullptr && database->addObject(texture) == DAZE::PE_NO_ERROR;
        if (texture != nullptr && !added)
            delete texture;
        if (added)
            database->setFullyLoaded();
        DAZE::PLinkResolver::releaseWriteLock(database);
        if (!added)
        {
            releaseDatabase(id);
            return 0;
        }
        return id;
    }

    uint32_t dreThumbnailManager::allocateDatabaseId() { return makeDatabase("screenshot"); }

    void dreThumbnailManager::releaseDatabase(uint32_t databaseId)
    {
        if (databaseId != 0)
            DAZE::PLinkResolver::unload(databaseId);
    }

    DAZE::PTexture* dreThumbnailManager::s_getTexture(DAZE::PDatabase* database)
    {
        DAZE::PObject* object = database != nullptr ? database->link(kTextureName) : nullptr;
        return object != nullptr && object->isTypeOf(&DAZE::PTexture::s_element) ? static_cast<DAZE::PTexture*>(object) : nullptr;
    }
}
