// dviVideoPlayerMediaFoundation: the video player back end: it reads a ".mp4" file through the
// platform's video decoder, picks the frame that matches the caller's clock and hands out the two
// textures (luma and chroma) that the caller draws.
#pragma once

#include "Engine/Display/DisplayVideo/dviVideoPlayer.h"

namespace Platform
{
    struct pltVideoReader;
}

namespace Korrin
{
    class KORRIN_API dviVideoPlayerMediaFoundation : public dviVideoPlayer
    {
    public:
        enum EState : uint32_t
        {
            Idle = 0,
            WaitingForFirstFrame = 3,
            Playing = 4,
            Finished = 5,
        };

        // A new idle player; null when memory runs out.
        static dviVideoPlayerMediaFoundation* s_create();

        dviVideoPlayerMediaFoundation();
        ~dviVideoPlayerMediaFoundation() override;

        // Looks for the video with the extension ".mp4"; a file that cannot be opened or decoded
        // makes the player Finished at once. Returns 0 either way.
        uint32_t open(const char* videoName, const char* soundName) override;
        // Hands out the luma and chroma textures (the third output is null: two planes) and advances
        // the playback to the caller's time.
        void update(DAZE::PTexture*& first, DAZE::PTexture*& second, DAZE::PTexture*& third, double now) override;
        bool isPlaying() const override { return m_state == Playing; }
        bool isFinished() const override { return m_state == Finished; }
        bool hasStarted() const override { return m_state == Playing || m_state == Finished; }

        EState getState() const { return m_state; }
        // The index of the frame shown, counted from the video's start.
        uint32_t getShownFrame() const { return m_shownFrame; }

    private:
        // Shows the frame for the time; true at the end of a video that does not loop.
        bool presentFrame(double now);

        Platform::pltVideoReader* m_reader = nullptr;
        EState m_state = Idle;
        double m_clockOrigin = 0.0;
        double m_duration = 0.0;
        double m_frameInterval = 0.0;
        uint32_t m_frameCount = 0;
        uint32_t m_shownFrame = 0;
        uint32_t m_width = 0;
        uint32_t m_height = 0;
        DAZE::PTexture* m_lumaTexture = nullptr;
        DAZE::PTexture* m_chromaTexture = nullptr;
    };
}
