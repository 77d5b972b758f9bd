// awiRenderSplashImage: fades, letterbox and drawing of a splash image.
#include "Engine/Appli/AppliMain/awiRenderSplashImage.h"

#include "Engine/Display/DisplayRender/dreRender2D.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTexture.h"

#include <algorithm>

namespace Korrin
{
    namespace
    {
        // The 16:9 ratio as the images are compared against it.
        constexpr float kImageRatio = 1.7777778f;

        bool findFirstTexture(DAZE::PObject* object, void* context)
        {
            *static_cast<DAZE::PTexture**>(context) = static_cast<DAZE::PTexture*>(object);
            return false;
        }
    }

    awiRenderSplashImage::awiRenderSplashImage(amaGameApplication* application, DAZE::PRenderDevice* device, uint32_t textureDatabase,
                                               float fadeIn, float fadeOutAt, float fadeOut, dreRender2D* renderer)
        : m_application(application), m_device(device), m_textureDatabase(textureDatabase), m_fadeIn(fadeIn), m_fadeOutAt(fadeOutAt),
          m_fadeOut(fadeOut), m_renderer(renderer)
    {
    }

    awiRenderSplashImage::~awiRenderSplashImage() = default;

    void awiRenderSplashImage::start()
    {
        m_state = Started;
        m_startTime = s_now();
    }

    void awiRenderSplashImage::s_computeLetterbox(uint32_t width, uint32_t height, float (&rect)[4])
    {
        rect[0] = 0.0f;
        rect[1] = 0.0f;
        rect[2] = 1.0f;
        rect[3] = 1.0f;
        if (width == 0 || height == 0)
            return;
        const float w = float(width);
        const float h = float(height);
        const float ratio = w / h;
        if (ratio > kImageRatio)
        {
            const float imageHeight = w / kImageWidth * kImageHeight;
            rect[3] = imageHeight / h;
            rect[1] = (h - imageHeight) / 2.0f / h;
        }
        else if (ratio < kImageRatio)
        {
            const float imageWidth = h / kImageHeight * kImageWidth;
            rect[2] = imageWidth / w;
            rect[0] = (w - imageWidth) / 2.0f / w;
        }
    }

    void awiRenderSplashImage::tick(const awiRenderSplashFrame&)
    {
        if (m_state == NotStarted)
            start();
        const double t = s_now() - m_startTime;

        // Fade-in; a step whose fade-in is over (or that has none) is fully shown.
        float a = 1.0f;
        if (m_fadeIn > 0.0f && t < double(m_fadeIn))
            a = float(t / double(m_fadeIn));
        if (a >= 1.0f)
        {
            a = 1.0f;
            if (m_state != Finished)
                m_state = FullyShown;
        }

        // Fade-out; a step without a fade-out time is out at once once its time has come.
        float b = 0.0f;
        const bool holds = m_fadeOutAt == kHold;
        if (!holds && t > double(m_fadeOutAt))
            b = m_fadeOut > 0.0f ? float((t - double(m_fadeOutAt)) / double(m_fadeOut)) : 1.0f;

        uint32_t width = 0;
        uint32_t height = 0;
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            if (const dreViewOutput* view = renderManager->getMainViewOutput())
            {
                width = view->getViewWidth();
                height = view->getViewHeight();
            }
        s_computeLetterbox(width, height, m_rect);

        draw(std::clamp(std::min(a, 1.0f - b), 0.0f, 1.0f));

        if (!holds && t > double(m_fadeOutAt) + double(m_fadeIn) + double(m_fadeOut))
            finish();
    }

    void awiRenderSplashImage::draw(float alpha)
    {
        m_alpha = alpha;
        if (m_renderer == nullptr || m_textureDatabase == 0)
            return;
        DAZE::PDatabaseReadLock lock(m_textureDatabase, false);
        DAZE::PDatabase* database = lock.getDatabase();
        if (database == nullptr)
            return;
        DAZE::PTexture* texture = nullptr;
        database->forEachObjectOfType(&DAZE::PTexture::s_element, &findFirstTexture, &texture);
        if (texture == nullptr)
            return;

        dreRender2DItem item{};
        item.textures[0] = texture;
        item.setRectangle(m_rect[0], m_rect[1], m_rect[0] + m_rect[2], m_rect[1] + m_rect[3], 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                          alpha);
        m_renderer->prepareInstance(item, 0);
        ++m_drawCount;
    }
}
