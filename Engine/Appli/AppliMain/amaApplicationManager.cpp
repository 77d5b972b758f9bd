// amaApplicationManager: the single instance and the process-wide external event callback.
#include "Engine/Appli/AppliMain/amaApplicationManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"

#include <new>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Engine/Appli/AppliMain/amaApplicationManager";

        amaEventExternalCallback s_externalCallback = nullptr;
    }

    amaApplicationManager* amaApplicationManager::s_instance = nullptr;

    void amaApplicationManager::s_create()
    {
        if (s_instance != nullptr)
            return;
        static_assert(alignof(amaApplicationManager) <= 16, "the memory hooks return 16-byte aligned blocks");
        void* block = CommonCore::memoryAlloc(sizeof(amaApplicationManager), kSourceFile, __LINE__, nullptr);
        if (block == nullptr)
            return;
        s_instance = ::new (block) amaApplicationManager();
    }

    void amaApplicationManager::s_destroy()
    {
        amaApplicationManager* manager = s_instance;
        s_instance = nullptr;
        if (manager == nullptr)
            return;
        // The listener's destructor unlinks it before its memory goes back.
        manager->~amaApplicationManager();
        CommonCore::memoryFree(manager, kSourceFile, __LINE__);
    }

    void amaApplicationManager::s_registerEventExternalCallback(amaEventExternalCallback callback) { s_externalCallback = callback; }

    bool amaApplicationManager::s_unregisterEventExternalCallback(amaEventExternalCallback)
    {
        s_externalCallback = nullptr;
        return true;
    }

    amaEventExternalCallback amaApplicationManager::s_getEventExternalCallback() { return s_externalCallback; }

    void amaApplicationManager::onEvent(const kriEvent& event)
    {
        if (amaEventExternalCallback callback = s_externalCallback)
            callback(event);
    }
}
