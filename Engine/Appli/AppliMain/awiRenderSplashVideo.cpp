// awiRenderSplashVideo: playback, fitting and queueing of the splash video.
#include "Engine/Appli/AppliMain/awiRenderSplashVideo.h"

#include "Engine/Display/DisplayRender/dreRenderContext.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayerMediaFoundation.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PTexture.h"

namespace Korrin
{
    awiRenderSplashVideo::awiRenderSplashVideo(dreViewOutput* viewOutput, dreRenderContext* renderContext, DAZE::PNode* scene,
                                               const char* videoName, const char* secondName)
        : m_viewOutput(viewOutput), m_renderContext(renderContext), m_scene(scene), m_videoName(videoName), m_secondName(secondName)
    {
    }

    awiRenderSplashVideo::~awiRenderSplashVideo()
    {
        delete m_player;
        m_player = nullptr;
    }

    void awiRenderSplashVideo::start()
    {
        m_state = Started;
        delete m_player;
        m_player = dviVideoPlayerMediaFoundation::s_create();
        if (m_player != nullptr)
        {
            CommonCore::ccString path(s_videoFolder);
            path += m_videoName;
            // The player answers 0 even when the file cannot be opened; it is then finished at once.
            if (m_player->open(path.c_str(), m_secondName.c_str()) != 0 || m_player->isFinished())
            {
                delete m_player;
                m_player = nullptr;
            }
        }
        m_lastTime = s_now();
    }

    void awiRenderSplashVideo::finish()
    {
        m_state = Finished;
        delete m_player;
        m_player = nullptr;
    }

    void awiRenderSplashVideo::tick(const awiRenderSplashFrame& frame)
    {
        awiRenderSplash::tick(frame);
        if (m_player == nullptr)
            return;

        DAZE::PTexture* textures[3] = {nullptr, nullptr, nullptr};
        m_player->update(textures[0], textures[1], textures[2], m_clock.getTime());
        for (DAZE::PTexture* texture : textures)
        {
            if (texture == nullptr)
                continue;
            DAZE::PUploadRequest request{DAZE::PRenderDeviceBound::kAllParts, -1};
            DAZE::PRenderDevice::makeTextureResident(Platform::renderDeviceMainContext(), texture, request);
        }
        if (!m_player->hasStarted())
            return;

        const double now = s_now();
        m_clock.advance(now - m_lastTime);
        m_lastTime = now;

        fitIntoView();

        dreRenderManager* const renderManager = dreRenderManager::s_instance;
        if (renderManager != nullptr && m_renderContext != nullptr)
        {
            static constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            dreScreenQuad quad{};
            for (uint32_t i = 0; i < 4; ++i)
            {
                quad.positions[i][0] = kCorners[i][0];
                quad.positions[i][1] = kCorners[i][1];
                quad.texCoords[i][0] = m_uvRect[0] + m_uvRect[2] * kCorners[i][0];
                quad.texCoords[i][1] = m_uvRect[1] + m_uvRect[3] * kCorners[i][1];
            }
            for (float& channel : quad.colour)
                channel = 1.0f;
            renderManager->queueQuad(*m_renderContext, s_drawList, quad);
        }

        if (m_player->isFinished())
            finish();
    }

    void awiRenderSplashVideo::fitIntoView()
    {
        const dreRenderManager* const renderManager = dreRenderManager::s_instance;
        const dreViewOutput* const view = renderManager != nullptr ? renderManager->getMainViewOutput() : nullptr;
        // No view, or one of no size, has no shape to fit into: the coordinates stay as they were.
        if (view == nullptr || view->getViewWidth() == 0 || view->getViewHeight() == 0)
            return;
        const float viewAspect = float(view->getViewWidth()) / float(view->getViewHeight());
        const float r = m_player->getAspectRatio() / viewAspect;
        if (!(r > 0.0f))
            return;
        if (r < 1.0f)
        {
            // Narrower than the view: bars left and right.
            m_uvRect[0] = 0.5f - 0.5f / r;
            m_uvRect[1] = 0.0f;
            m_uvRect[2] = 1.0f / r;
            m_uvRect[3] = 1.0f;
        }
        else
        {
            // Wider than the view (or the same shape): bars above and below.
            m_uvRect[0] = 0.0f;
            m_uvRect[1] = 0.5f - 0.5f * r;
            m_uvRect[2] = 1.0f;
            m_uvRect[3] = r;
        }
    }
}
