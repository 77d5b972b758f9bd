// awiRenderSplashVideo: the splash step that plays a video from "boot/data/video/" full screen,
// keeping its aspect ratio (bars where the view's shape differs).
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Engine/Appli/AppliMain/awiRenderSplash.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"

namespace DAZE
{
    class PNode;
}

namespace Korrin
{
    class dreRenderContext;
    class dreViewOutput;
    class dviVideoPlayer;

    class KORRIN_API awiRenderSplashVideo : public awiRenderSplash
    {
    public:
        // The folder of the splash videos.
        static constexpr const char* s_videoFolder = "boot/data/video/";
        // The render manager's draw list that takes the video's quad.
        static constexpr uint32_t s_drawList = 7;

        // The view output, the render context and the scene it draws into, given by the
        // application; the second name goes to the player when it opens.
        awiRenderSplashVideo(dreViewOutput* viewOutput, dreRenderContext* renderContext, DAZE::PNode* scene, const char* videoName,
                             const char* secondName);
        // Deletes the player.
        ~awiRenderSplashVideo() override;

        uint32_t getKind() const override { return 1; }
        // Frame textures made resident, the video's clock advanced, its quad fitted into the main
        // view and queued; at the video's end the step finishes.
        void tick(const awiRenderSplashFrame& frame) override;
        // State 3; the player is deleted.
        void finish() override;
        // State 1; creates the player and opens the video (no player when it cannot be opened).
        void start() override;

        dreViewOutput* getViewOutput() const { return m_viewOutput; }
        dreRenderContext* getRenderContext() const { return m_renderContext; }
        DAZE::PNode* getScene() const { return m_scene; }
        dviVideoPlayer* getPlayer() const { return m_player; }
        // Texture-coordinate origin (u, v) and extent (du, dv).
        const float* getUvRect() const { return m_uvRect; }
        const wcoFrameTime& getClock() const { return m_clock; }
        const CommonCore::ccString& getVideoName() const { return m_videoName; }
        const CommonCore::ccString& getSecondName() const { return m_secondName; }

    private:
        // Fits the video into the main view of the render manager.
        void fitIntoView();

        dreViewOutput* m_viewOutput;
        dreRenderContext* m_renderContext;
        DAZE::PNode* m_scene;
        dviVideoPlayer* m_player = nullptr;
        float m_uvRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        CommonCore::ccString m_videoName;
        CommonCore::ccString m_secondName;
        wcoFrameTime m_clock;
        double m_lastTime = 0.0;
    };
}
