// awiRenderSplashImage: the splash step that shows one texture full screen, faded in and out, cropped
// to keep its 16:9 shape (the start-up's boot splash queues these).
#pragma once

#include "Engine/Appli/AppliMain/awiRenderSplash.h"

#include <cstdint>

namespace DAZE
{
    class PRenderDevice;
}

namespace Korrin
{
    class amaGameApplication;
    class dreRender2D;

    class KORRIN_API awiRenderSplashImage : public awiRenderSplash
    {
    public:
        // fadeOutAt value of a step that holds until it is finished from outside.
        static constexpr float kHold = -1.0f;
        // The shape the images are made for.
        static constexpr float kImageWidth = 1280.0f;
        static constexpr float kImageHeight = 720.0f;

        // The texture is the first texture of the database textureDatabase; renderer is the application's
        // splash renderer (null: nothing is drawn). Times in seconds.
        awiRenderSplashImage(amaGameApplication* application, DAZE::PRenderDevice* device, uint32_t textureDatabase, float fadeIn,
                             float fadeOutAt, float fadeOut, dreRender2D* renderer);
        ~awiRenderSplashImage() override;

        uint32_t getKind() const override { return 0; }
        // Starts the step when needed, works out the fades and the letterbox for the main view's back
        // buffer, draws the texture with alpha min(fade-in, 1 - fade-out) and finishes the step once
        // its fade-out is over (never for a held step).
        void tick(const awiRenderSplashFrame& frame) override;
        // State 1 and the start time.
        void start() override;

        // The screen rectangle for a back buffer of width by height pixels: left, top, width, height as
        // fractions of the screen; the image covers the screen and keeps 16:9 (a wider screen crops the
        // top and bottom, a narrower one the sides). A zero size gives the full screen.
        static void s_computeLetterbox(uint32_t width, uint32_t height, float (&rect)[4]);

        uint32_t getTextureDatabase() const { return m_textureDatabase; }
        float getFadeIn() const { return m_fadeIn; }
        float getFadeOutAt() const { return m_fadeOutAt; }
        float getFadeOut() const { return m_fadeOut; }
        double getStartTime() const { return m_startTime; }
        const float* getRect() const { return m_rect; }
        // The alpha of the last tick's quad (clamped to 0 to 1).
        float getAlpha() const { return m_alpha; }
        // The number of quads handed to the splash renderer.
        uint32_t getDrawCount() const { return m_drawCount; }

    private:
        // Draws the texture as a screen quad with the alpha, the texture database read-locked.
        void draw(float alpha);

        amaGameApplication* m_application;
        DAZE::PRenderDevice* m_device;
        uint32_t m_textureDatabase;
        float m_fadeIn;
        float m_fadeOutAt;
        float m_fadeOut;
        double m_startTime = 0.0;
        float m_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        dreRender2D* m_renderer;
        float m_alpha = 0.0f;
        uint32_t m_drawCount = 0;
    };
}
