// The picker manager's single instance.
#include "Engine/Appli/AppliMain/amaPickerManager.h"

#include <new>

namespace Korrin
{
    amaPickerManager* amaPickerManager::s_instance = nullptr;

    amaPickerManager* amaPickerManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) amaPickerManager();
        return s_instance;
    }

    void amaPickerManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
