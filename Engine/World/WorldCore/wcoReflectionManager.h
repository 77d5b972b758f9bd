// The engine's one registry of reflected types: created and filled once during start-up by the registration
// functions of the common library, the scene core, the engine's modules and the game module, in a fixed order.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // The manager is exactly a registry: it owns every type filed in it. Filled on the start-up thread while no
    // other user of reflection runs; afterwards it is only read, without locks.
    class KORRIN_API wcoReflectionManager : public CommonCore::ccReflectedTypeRegistry
    {
    public:
        using RegistrationFunction = void (*)(CommonCore::ccReflectedTypeBuilder& builder);

        // One step of the fixed registration order: the registration function and its name.
        struct Registration
        {
            const char* name;
            RegistrationFunction function;
        };

        // The loaded game module's reflection registration. The engine interface binds it to the reflection
        // registration operation of the game interface that kriKorrinInterface::getGameInterface hands out; that
        // binding registers nothing while no game module is loaded. Null while there is no engine interface,
        // which means that no game module can be loaded.
        static RegistrationFunction s_gameTypeRegistration;

        // The one instance; null before s_create and after s_destroy.
        static wcoReflectionManager* s_instance;

        wcoReflectionManager(const wcoReflectionManager&) = delete;
        wcoReflectionManager& operator=(const wcoReflectionManager&) = delete;

        // Allocates the manager with an empty registry and makes it the instance. An existing instance is kept
        // and returned. Null when the allocation fails.
        static wcoReflectionManager* s_create();
        // Destroys every registered type, the registry and the manager, and clears the instance. Without a
        // manager it only clears the instance.
        static void s_destroy();

        // Creates the prototype node pools unless they exist, then fills the registry. False when the pools
        // could not be created (the registry is filled all the same).
        bool init();
        // Fills the registry: the common value types, the scene core's types, the engine modules' classes in
        // their fixed order, then the game module's types, all through one builder.
        void registerTypes();
        // Each prototype node pool reports its unfreed nodes, then the pools are destroyed.
        static void terminate();

        // The class of a scene object (or of any object whose virtual getReflectedClass() answers its class
        // information): the registered type under the information's id when it is a class; null for a null
        // object, an object without class information, an id that is not registered or a type of another kind.
        template <typename TObject>
        CommonCore::ccReflectedClassType* getClassOf(const TObject* object) const
        {
            const CommonCore::ccReflectedClassInfo* classInfo = object != nullptr ? object->getReflectedClass() : nullptr;
            return classInfo != nullptr ? findType(classInfo->id) : nullptr;
        }

        // The registration functions that registerTypes calls, in their fixed order, before the game module's.
        static const Registration* s_getRegistrations(uint32_t& count);

    private:
        wcoReflectionManager() = default;
        ~wcoReflectionManager() = default;
    };
}
