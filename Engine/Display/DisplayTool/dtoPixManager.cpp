// The frame-capture bridge: no capture tool is ever attached to the process here.
#include "Engine/Display/DisplayTool/dtoPixManager.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

#include <new>

namespace Korrin
{
    dtoPixManager* dtoPixManager::s_instance = nullptr;

    dtoPixManager* dtoPixManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dtoPixManager();
        return s_instance;
    }

    void dtoPixManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    bool dtoPixManager::initialise()
    {
        if (!amaIsMainThread())
            return false;
        m_initialised = true;
        // The tool's capture library would be found among the libraries loaded into the process; on
        // Linux the tool does not inject one, so there is nothing to attach to.
        m_attached = false;
        return m_attached;
    }
}
