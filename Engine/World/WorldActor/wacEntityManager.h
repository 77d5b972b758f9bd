// wacEntityManager: the engine-wide factory of entities, created by the asynchronous start-up and
// destroyed at shutdown. It is an engine event listener whose handler does nothing.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"

namespace DAZE
{
    class PDatabase;
}

namespace Korrin
{
    class wacEntity;

    class KORRIN_API wacEntityManager : public wgaEventListener
    {
    public:
        static wacEntityManager* s_instance;
        // Creates the manager; the instance, also when it existed already (null when allocation fails).
        static wacEntityManager* s_create();
        static void s_destroy();

        // Creates an entity in the database and adds it: under the name, or, for a null or empty name,
        // under a unique name made from "Entity". Null when the name is taken by any object, when no
        // unique name can be made, and when the entity cannot be built, named or added (it is deleted
        // then). The caller holds the database open for writing.
        static wacEntity* s_createEntity(DAZE::PDatabase& database, const char* name);

    private:
        wacEntityManager() = default;
        ~wacEntityManager() override = default;
    };
}
