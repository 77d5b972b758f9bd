// The splash image step: its fades, its end, the letterbox for the back buffer's shape and its quad.
#include "Engine/Appli/AppliMain/awiRenderSplashImage.h"

#include "Engine/Display/DisplayRender/dreRender2D.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTexture.h"

#include <gtest/gtest.h>

#include <cmath>

// File-local names stay apart from other test sources built in the same unit.
namespace awiRenderSplashImage_test
{
    using Korrin::awiRenderSplash;
    using Korrin::awiRenderSplashImage;

    double s_clock = 0.0;
    double testClock() { return s_clock; }

    // The splash clock is the test's for each test.
    class SplashImage : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_clock = 100.0;
            m_previous = awiRenderSplash::s_setTimeSource(&testClock);
        }
        void TearDown() override { awiRenderSplash::s_setTimeSource(m_previous); }

        awiRenderSplash::TimeSource m_previous = nullptr;
        Korrin::awiRenderSplashFrame m_frame;
    };

    struct LetterboxCase
    {
        uint32_t width;
        uint32_t height;
        float rect[4];
    };

    class Letterbox : public ::testing::TestWithParam<LetterboxCase>
    {
    };

    TEST_P(Letterbox, CoversTheScreenAndKeepsSixteenByNine)
    {
        float rect[4];
        awiRenderSplashImage::s_computeLetterbox(GetParam().width, GetParam().height, rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[i], GetParam().rect[i], 1e-5f) << i;
    }

    // 21:9 crops top and bottom (height 2560/1280*720 = 1440 of 1080), 4:3 crops the sides (width
    // 768/720*1280 = 1365.33 of 1024), 16:9 and a missing size show the whole image.
    INSTANTIATE_TEST_SUITE_P(Table, Letterbox,
                             ::testing::Values(LetterboxCase{2560, 1080, {0.0f, -1.0f / 6.0f, 1.0f, 4.0f / 3.0f}},
                                               LetterboxCase{1024, 768, {-1.0f / 6.0f, 0.0f, 4.0f / 3.0f, 1.0f}},
                                               LetterboxCase{1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
                                               LetterboxCase{0, 0, {0.0f, 0.0f, 1.0f, 1.0f}}));

    TEST_F(SplashImage, FadesInHoldsFadesOutAndFinishesAfterItsLastFade)
    {
        // "splash0.pgz" of the boot sequence: in over 1 s, out from 2.5 s over 1 s.
        awiRenderSplashImage step(nullptr, nullptr, 0, 1.0f, 2.5f, 1.0f, nullptr);
        EXPECT_EQ(step.getKind(), 0u);
        struct Point
        {
            double t;
            float alpha;
            uint32_t state;
        };
        // Finished once t > fadeOutAt + fadeIn + fadeOut = 4.5.
        const Point points[] = {{0.0, 0.0f, awiRenderSplash::Started},    {0.25, 0.25f, awiRenderSplash::Started},
                                {1.0, 1.0f, awiRenderSplash::FullyShown}, {2.5, 1.0f, awiRenderSplash::FullyShown},
                                {3.0, 0.5f, awiRenderSplash::FullyShown}, {4.0, 0.0f, awiRenderSplash::FullyShown},
                                {4.5, 0.0f, awiRenderSplash::FullyShown}, {4.75, 0.0f, awiRenderSplash::Finished}};
        for (const Point& point : points)
        {
            s_clock = 100.0 + point.t;
            step.tick(m_frame);
            EXPECT_NEAR(step.getAlpha(), point.alpha, 1e-5f) << point.t;
            EXPECT_EQ(step.getState(), point.state) << point.t;
        }
        EXPECT_DOUBLE_EQ(step.getStartTime(), 100.0);
    }

    TEST_F(SplashImage, AHeldStepNeverFinishesAndAStepWithoutFadesIsShownAtOnce)
    {
        awiRenderSplashImage held(nullptr, nullptr, 0, awiRenderSplashImage::kHold, awiRenderSplashImage::kHold, 0.0f, nullptr);
        held.tick(m_frame);
        EXPECT_EQ(held.getState(), awiRenderSplash::FullyShown) << "a non-positive fade-in shows the step at once";
        EXPECT_FLOAT_EQ(held.getAlpha(), 1.0f);
        s_clock += 1.0e6;
        held.tick(m_frame);
        EXPECT_EQ(held.getState(), awiRenderSplash::FullyShown);

        // "splash4.pgz" with fadeOutAt 1.0 and no fade-out: out (alpha 0) after 1 s, finished then too.
        awiRenderSplashImage cut(nullptr, nullptr, 0, 0.0f, 1.0f, 0.0f, nullptr);
        cut.tick(m_frame);
        EXPECT_FLOAT_EQ(cut.getAlpha(), 1.0f);
        s_clock += 1.5;
        cut.tick(m_frame);
        EXPECT_FLOAT_EQ(cut.getAlpha(), 0.0f) << "no fade-out time: no division by zero, the image is gone";
        EXPECT_EQ(cut.getState(), awiRenderSplash::Finished);
    }

    TEST_F(SplashImage, TheLetterboxFollowsTheMainViewEveryTick)
    {
        Korrin::dreRenderManager::s_create();
        Korrin::dreViewOutput view(1000);
        view.setViewSize(2560, 1080);
        Korrin::dreRenderManager::s_instance->setMainViewOutput(&view);
        awiRenderSplashImage step(nullptr, nullptr, 0, 0.0f, awiRenderSplashImage::kHold, 0.0f, nullptr);
        step.tick(m_frame);
        EXPECT_NEAR(step.getRect()[1], -1.0f / 6.0f, 1e-5f);
        view.setViewSize(1024, 768);
        step.tick(m_frame);
        EXPECT_NEAR(step.getRect()[0], -1.0f / 6.0f, 1e-5f);
        EXPECT_NEAR(step.getRect()[1], 0.0f, 1e-5f);
        EXPECT_EQ(step.getDrawCount(), 0u) << "without a splash renderer nothing is drawn";
        Korrin::dreRenderManager::s_instance->setMainViewOutput(nullptr);
        Korrin::dreRenderManager::s_destroy();
    }
    // The texture of the step's database is drawn through the splash renderer as one white quad over
    // the letterbox rectangle, with the step's alpha.
    TEST_F(SplashImage, DrawsItsTextureAsAWhiteQuadWithTheFadeAlpha)
    {
        ASSERT_EQ(DAZE::initializeCore(), 0u);
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        const uint32_t database = DAZE::PLinkResolver::createDatabase("splash0.pgz", nullptr, &result);
        ASSERT_EQ(result, DAZE::PE_NO_ERROR);
        DAZE::PObject* texture = nullptr;
        if (DAZE::PDatabase* locked = DAZE::PLinkResolver::writeLock(database, false))
        {
            texture = locked->createObject(&DAZE::PTexture::s_element, "splash0", nullptr);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(locked->addObject(texture), DAZE::PE_NO_ERROR);
            DAZE::PLinkResolver::releaseWriteLock(locked);
        }
        Korrin::dreRenderManager::s_create();
        Korrin::dreViewOutput view(1000);
        view.setViewSize(2560, 1080);
        Korrin::dreRenderManager::s_instance->setMainViewOutput(&view);
        {
            Korrin::dreRender2D renderer;
            ASSERT_EQ(renderer.initialise(nullptr, "splashRenderer", "splashrender2D", database), DAZE::PE_NO_ERROR);
            renderer.resetPools();
            awiRenderSplashImage step(nullptr, nullptr, database, 1.0f, 2.5f, 1.0f, &renderer);
            step.tick(m_frame);
            s_clock += 0.5;
            step.tick(m_frame);
            EXPECT_EQ(step.getDrawCount(), 2u);
            ASSERT_EQ(renderer.getPreparedCount(0), 2u);
            const Korrin::dreRender2DItem* item = renderer.getPreparedItem(0, 1);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->textures[0], texture);
            EXPECT_EQ(item->textures[1], nullptr);
            const float colour[4] = {1.0f, 1.0f, 1.0f, 0.5f};
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(item->colour[i], colour[i]) << i;
            // 21:9: the full width, the height cropped from -1/6 to 7/6.
            const float corners[4][2] = {{0.0f, -1.0f / 6.0f}, {1.0f, -1.0f / 6.0f}, {1.0f, 7.0f / 6.0f}, {0.0f, 7.0f / 6.0f}};
            const float uvs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_NEAR(item->corners[i][0], corners[i][0], 1e-5f) << i;
                EXPECT_NEAR(item->corners[i][1], corners[i][1], 1e-5f) << i;
                EXPECT_FLOAT_EQ(item->uvs[i][0], uvs[i][0]) << i;
                EXPECT_FLOAT_EQ(item->uvs[i][1], uvs[i][1]) << i;
            }
        }
        Korrin::dreRenderManager::s_instance->setMainViewOutput(nullptr);
        Korrin::dreRenderManager::s_destroy();
        DAZE::PLinkResolver::unload(database);
        DAZE::terminateCore();
    }
} // namespace awiRenderSplashImage_test
