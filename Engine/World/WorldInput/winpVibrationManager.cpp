// The vibration manager: the process's one instance.
#include "Engine/World/WorldInput/winpVibrationManager.h"

#include <new>

namespace Korrin
{
    winpVibrationManager* winpVibrationManager::s_instance = nullptr;

    winpVibrationManager* winpVibrationManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) winpVibrationManager();
        return s_instance;
    }

    void winpVibrationManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
