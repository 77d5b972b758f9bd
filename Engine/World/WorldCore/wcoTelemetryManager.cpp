// The telemetry manager: its switch and its endpoints. Nothing is sent from here.
#include "Engine/World/WorldCore/wcoTelemetryManager.h"

#include <cstring>
#include <new>

namespace Korrin
{
    wcoTelemetryManager* wcoTelemetryManager::s_instance = nullptr;

    wcoTelemetryManager* wcoTelemetryManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wcoTelemetryManager();
        return s_instance;
    }

    void wcoTelemetryManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    bool wcoTelemetryManager::addAnalyticsEndpoint(const char* endpoint)
    {
        if (endpoint == nullptr || endpoint[0] == 0)
            return false;
        for (const CommonCore::ccString& existing : m_endpoints)
            if (existing.c_str() != nullptr && std::strcmp(existing.c_str(), endpoint) == 0)
                return false;
        m_endpoints.push_back(CommonCore::ccString(endpoint));
        return true;
    }
}
