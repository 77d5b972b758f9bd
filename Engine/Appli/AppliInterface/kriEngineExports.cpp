// The engine's entry exports and the engine-wide interface.
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

namespace Korrin
{
    namespace
    {
        kriKorrinInterface* s_interface = nullptr;
    }

    kriKorrinInterface::~kriKorrinInterface() = default;

    appKorrinInterface::~appKorrinInterface() = default;

    void kriPreInitEngine() { amaEnvironmentBootConfig::readBootConfig(); }

    void kriInitEngine(void* parentWindow, const CommonCore::ccVector<CommonCore::ccString>& arguments)
    {
        auto* application = new amaGameApplication(arguments);
        s_interface = new appKorrinInterface();
        s_interface->setApplication(application);
        application->init(parentWindow);
    }

    bool kriTerminateEngine()
    {
        delete s_interface;
        s_interface = nullptr;
        delete amaGameApplication::s_getInstance();
        return true;
    }

    void kriDestroyEngineInterface()
    {
        delete s_interface;
        s_interface = nullptr;
    }

    kriKorrinInterface* kriGetKorrinInterface() { return amaIsMainThread() ? s_interface : nullptr; }

    kriKorrinInterface* kriGetKorrinInterface_Unchecked() { return s_interface; }
}
