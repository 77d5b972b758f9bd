// dviVideoPlayer: the common part of a video player: the video's aspect ratio, its loop settings and
// file name, and the operations every decoding back end answers.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PTexture;
}

namespace Korrin
{
    class KORRIN_API dviVideoPlayer
    {
    public:
        dviVideoPlayer() = default;
        dviVideoPlayer(const dviVideoPlayer&) = delete;
        dviVideoPlayer& operator=(const dviVideoPlayer&) = delete;
        virtual ~dviVideoPlayer();

        // Opens the video with the name of its accompanying sound (may be null); 0 on success. The
        // base returns 0: a back end prepares its own resources and starts loading the file.
        virtual uint32_t open(const char* videoName, const char* soundName);
        // Hands out the textures of the current frame (null where the back end has none) and moves
        // the playback on to the caller's time in seconds.
        virtual void update(DAZE::PTexture*& first, DAZE::PTexture*& second, DAZE::PTexture*& third, double now);
        virtual bool isPlaying() const;
        virtual bool isFinished() const;
        virtual bool hasStarted() const;

        // Copies the name, drops everything from its last '.' on and appends the extension.
        void setFileName(const char* name, const char* extension);
        const CommonCore::ccString& getFileName() const { return m_fileName; }

        // Frame width divided by frame height; 1.0 until the frame size is known.
        float getAspectRatio() const { return m_aspectRatio; }
        void setLoop(bool loop, double loopStart)
        {
            m_loop = loop ? 1 : 0;
            m_loopStart = loopStart;
        }

    protected:
        float m_aspectRatio = 1.0f;
        uint8_t m_loop = 0;
        double m_loopStart = 0.0;
        CommonCore::ccString m_fileName;
    };
}
