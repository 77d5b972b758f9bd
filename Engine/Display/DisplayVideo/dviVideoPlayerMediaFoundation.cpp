// dviVideoPlayerMediaFoundation: opening, timing and frame selection of the video back end.
#include "Engine/Display/DisplayVideo/dviVideoPlayerMediaFoundation.h"

#include "Platform/Video/pltVideo.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PTexture.h"

#include <cmath>
#include <new>

namespace Korrin
{
    namespace
    {
        // Marks the picture part of a texture for upload.
        void markForUpload(DAZE::PTexture* texture)
        {
            texture->setUploadMask(uint8_t(texture->getUploadMask() | 2));
            texture->raiseChangeCount();
        }
    }

    dviVideoPlayerMediaFoundation* dviVideoPlayerMediaFoundation::s_create() { return new (std::nothrow) dviVideoPlayerMediaFoundation(); }

    dviVideoPlayerMediaFoundation::dviVideoPlayerMediaFoundation() = default;

    dviVideoPlayerMediaFoundation::~dviVideoPlayerMediaFoundation()
    {
        Platform::videoReaderClose(m_reader);
        m_reader = nullptr;
        delete m_lumaTexture;
        delete m_chromaTexture;
    }

    uint32_t dviVideoPlayerMediaFoundation::open(const char* videoName, const char* soundName)
    {
        setFileName(videoName, ".mp4");
        if (m_lumaTexture == nullptr)
            m_lumaTexture = new DAZE::PTexture(nullptr, nullptr);
        if (m_chromaTexture == nullptr)
            m_chromaTexture = new DAZE::PTexture(nullptr, nullptr);
        markForUpload(m_lumaTexture);
        markForUpload(m_chromaTexture);
        dviVideoPlayer::open(videoName, soundName);

        Platform::videoReaderClose(m_reader);
        m_reader = Platform::videoReaderOpen(m_fileName.c_str());
        if (m_reader == nullptr)
        {
            m_state = Finished;
            return 0;
        }
        const Platform::pltVideoStreamInfo info = Platform::videoReaderStreamInfo(m_reader);
        m_width = info.width;
        m_height = info.height;
        if (m_width != 0 && m_height != 0)
            m_aspectRatio = float(m_width) / float(m_height);
        m_frameInterval = info.frameInterval;
        m_frameCount = info.frameCount;
        m_duration = m_frameInterval * double(m_frameCount);
        m_shownFrame = 0;
        m_state = WaitingForFirstFrame;
        return 0;
    }

    void dviVideoPlayerMediaFoundation::update(DAZE::PTexture*& first, DAZE::PTexture*& second, DAZE::PTexture*& third, double now)
    {
        first = m_lumaTexture;
        second = m_chromaTexture;
        third = nullptr;
        switch (m_state)
        {
        case WaitingForFirstFrame:
            // A stream without frames or without a frame time ends before it starts.
            if (m_frameCount == 0 || !(m_frameInterval > 0.0))
            {
                m_state = Finished;
                break;
            }
            m_clockOrigin = now;
            m_shownFrame = 0;
            markForUpload(m_lumaTexture);
            markForUpload(m_chromaTexture);
            m_state = Playing;
            break;
        case Playing:
            if (presentFrame(now))
                m_state = Finished;
            break;
        default:
            break;
        }
    }

    bool dviVideoPlayerMediaFoundation::presentFrame(double now)
    {
        double elapsed = now - m_clockOrigin;
        if (elapsed < 0.0)
            elapsed = 0.0;
        if (elapsed >= m_duration)
        {
            if (m_loop == 0 || !(m_loopStart < m_duration) || m_loopStart < 0.0)
                return true;
            // Wrapped to the loop start: the clock keeps running without a jump.
            elapsed = std::fmod(elapsed - m_duration, m_duration - m_loopStart) + m_loopStart;
            m_clockOrigin = now - elapsed;
        }
        const uint32_t frame = uint32_t(elapsed / m_frameInterval);
        const uint32_t shown = frame < m_frameCount ? frame : m_frameCount - 1;
        if (shown != m_shownFrame)
        {
            m_shownFrame = shown;
            markForUpload(m_lumaTexture);
            markForUpload(m_chromaTexture);
        }
        return false;
    }
}
