// wcoTelemetryManager: the telemetry manager, created by the start-up and destroyed at shutdown. Here
// it holds its enabled switch (from the configuration's "telemetry=") and its analytics endpoints.
// It sends nothing: no event is built or posted by this manager.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wcoTelemetryManager
    {
    public:
        static wcoTelemetryManager* s_instance;
        // Creates the manager (disabled, no endpoint); the instance, also when it existed already.
        static wcoTelemetryManager* s_create();
        static void s_destroy();

        void setEnabled(bool enabled) { m_enabled = enabled; }
        bool isEnabled() const { return m_enabled; }

        // Adds an analytics endpoint (an address text); a null or empty text or one already added is
        // ignored (false).
        bool addAnalyticsEndpoint(const char* endpoint);
        uint32_t getEndpointCount() const { return m_endpoints.size(); }
        const char* getEndpoint(uint32_t index) const { return index < m_endpoints.size() ? m_endpoints[index].c_str() : nullptr; }

        // ---- Frame ----
        // The per-frame work with the frame delta.
        void update(float delta)
        {
            ++m_updateCount;
            m_lastDelta = delta;
        }
        uint32_t getUpdateCount() const { return m_updateCount; }

    private:
        uint32_t m_updateCount = 0;
        float m_lastDelta = 0.0f;
        wcoTelemetryManager() = default;
        bool m_enabled = false;
        CommonCore::ccVector<CommonCore::ccString> m_endpoints;
    };
}
