// The bone-template registry.
#include "Engine/Display/DisplayAnim/danBoneTemplateManager.h"

#include <new>

namespace Korrin
{
    danBoneTemplateManager* danBoneTemplateManager::s_instance = nullptr;

    danBoneTemplateManager* danBoneTemplateManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) danBoneTemplateManager();
        return s_instance;
    }

    void danBoneTemplateManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
