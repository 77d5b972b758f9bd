// dviVideoPlayer: the common operations of the video players.
#include "Engine/Display/DisplayVideo/dviVideoPlayer.h"

#include <cstring>

namespace Korrin
{
    dviVideoPlayer::~dviVideoPlayer() = default;

    uint32_t dviVideoPlayer::open(const char*, const char*) { return 0; }

    void dviVideoPlayer::update(DAZE::PTexture*&, DAZE::PTexture*&, DAZE::PTexture*&, double) {}

    bool dviVideoPlayer::isPlaying() const { return false; }

    bool dviVideoPlayer::isFinished() const { return false; }

    bool dviVideoPlayer::hasStarted() const { return false; }

    void dviVideoPlayer::setFileName(const char* name, const char* extension)
    {
        const char* const text = name != nullptr ? name : "";
        const char* const dot = std::strrchr(text, '.');
        m_fileName.copy(text, dot != nullptr ? uint32_t(dot - text) : uint32_t(std::strlen(text)));
        if (extension != nullptr)
            m_fileName += extension;
    }
}
