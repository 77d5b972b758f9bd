// The render manager's single instance.
#include "Engine/Display/DisplayRender/dreRenderManager.h"

namespace Korrin
{
    dreRenderManager* dreRenderManager::s_instance = nullptr;

    dreRenderManager* dreRenderManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new dreRenderManager();
        return s_instance;
    }

    void dreRenderManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
