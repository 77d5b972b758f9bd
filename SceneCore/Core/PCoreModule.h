// PCoreModule: the base of the utility modules (file I/O, path resolver, resource manager, task system
// and others) that the scene core initialises at start-up and terminates at shut-down. Modules are
// static objects: each links itself into one process-wide list when it is constructed, in ascending
// priority and, among equal priorities, in reverse order of construction.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PCoreModule
    {
    public:
        // The priority every module of the engine uses.
        static constexpr uint32_t kDefaultPriority = 255;

        // Links the module in before the first module whose priority is at least its own.
        explicit PCoreModule(const char* name, uint32_t priority = kDefaultPriority);
        PCoreModule(const PCoreModule&) = delete;
        PCoreModule& operator=(const PCoreModule&) = delete;
        // Unlinks the module from the list.
        virtual ~PCoreModule();

        // Brings the module up; the base has nothing to do.
        virtual PResult initialize();
        // Takes the module down; the base has nothing to do. May be called more than once.
        virtual void terminate();

        PCoreModule* getNext() const { return m_next; }
        const char* getName() const { return m_name; }
        uint32_t getPriority() const { return m_priority; }

        // The first module of the list (null when none is linked).
        static PCoreModule* s_getFirst();
        // The first module whose name equals the text, null when none.
        static PCoreModule* s_find(const char* name);

    private:
        PCoreModule* m_next = nullptr;
        const char* m_name = nullptr;
        uint32_t m_priority = kDefaultPriority;
    };
}
