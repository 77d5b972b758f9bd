// The entity factory.
#include "Engine/World/WorldActor/wacEntityManager.h"

#include "Engine/World/WorldActor/wacEntity.h"
#include "SceneCore/Core/PDatabase.h"

#include <new>

namespace Korrin
{
    wacEntityManager* wacEntityManager::s_instance = nullptr;

    wacEntityManager* wacEntityManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wacEntityManager();
        return s_instance;
    }

    void wacEntityManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    namespace
    {
        wacEntity* createNamedEntity(DAZE::PDatabase& database, const char* name)
        {
            DAZE::PObject* object = database.createObject(&wacEntity::s_element, name, nullptr);
            if (object == nullptr)
                return nullptr;
            if (object->getName() == nullptr || object->getName()[0] == '\0' || database.addObject(object) != DAZE::PE_NO_ERROR)
            {
                delete object;
                return nullptr;
            }
            return static_cast<wacEntity*>(object);
        }
    }

    wacEntity* wacEntityManager::s_createEntity(DAZE::PDatabase& database, const char* name)
    {
        if (name == nullptr || name[0] == '\0')
        {
            DAZE::PDatabaseUniqueNameHelper unique(&database, "Entity");
            return unique.getName() != nullptr ? createNamedEntity(database, unique.getName()) : nullptr;
        }
        return database.link(name) == nullptr ? createNamedEntity(database, name) : nullptr;
    }
}
