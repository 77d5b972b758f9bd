#include "SceneCore/Core/PCoreModule.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        // The list head. Modules link themselves in during static initialisation, so the head is a
        // constant-initialised pointer that is valid before any constructor runs.
        constinit PCoreModule* s_firstModule = nullptr;
    }

    PCoreModule::PCoreModule(const char* name, uint32_t priority) : m_name(name), m_priority(priority)
    {
        PCoreModule** link = &s_firstModule;
        while (*link != nullptr && (*link)->m_priority < priority)
            link = &(*link)->m_next;
        m_next = *link;
        *link = this;
    }

    PCoreModule::~PCoreModule()
    {
        for (PCoreModule** link = &s_firstModule; *link != nullptr; link = &(*link)->m_next)
        {
            if (*link == this)
            {
                *link = m_next;
                break;
            }
        }
        m_next = nullptr;
    }

    PResult PCoreModule::initialize() { return PE_NO_ERROR; }

    void PCoreModule::terminate() {}

    PCoreModule* PCoreModule::s_getFirst() { return s_firstModule; }

    PCoreModule* PCoreModule::s_find(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        for (PCoreModule* module = s_firstModule; module != nullptr; module = module->m_next)
        {
            if (module->m_name != nullptr && std::strcmp(module->m_name, name) == 0)
                return module;
        }
        return nullptr;
    }
}
