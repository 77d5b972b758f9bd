// wgaStreamingManager: the streaming of one level. The level keeps one and destroys it with itself.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wgaLevel;

    class KORRIN_API wgaStreamingManager
    {
    public:
        explicit wgaStreamingManager(wgaLevel& level) : m_level(level) {}
        wgaStreamingManager(const wgaStreamingManager&) = delete;
        wgaStreamingManager& operator=(const wgaStreamingManager&) = delete;

        wgaLevel& getLevel() const { return m_level; }

        // The streaming switch ("GAME\EnableStreaming"), set with the level locked; off until streaming
        // is switched on. The change takes effect at the next computation of the zones the level wants.
        void setStreamingEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
        bool isStreamingEnabled() const { return m_enabled != 0; }

    private:
        wgaLevel& m_level;
        uint8_t m_enabled = 0;
    };
}
