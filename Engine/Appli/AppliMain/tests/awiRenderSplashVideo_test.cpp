// awiRenderSplash and awiRenderSplashVideo: the step states, the video's playback through the
// headless decoder, its fitting into the main view and the quad it queues.
#include "Engine/Appli/AppliMain/awiRenderSplashVideo.h"

#include "Engine/Display/DisplayRender/dreRenderContext.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayer.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "Platform/Video/pltVideo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace awiRenderSplashVideo_test
{
    using Korrin::awiRenderSplash;
    using Korrin::awiRenderSplashFrame;
    using Korrin::awiRenderSplashVideo;
    using Korrin::dreRenderContext;
    using Korrin::dreRenderManager;
    using Korrin::dreViewOutput;

    double s_time = 0.0;
    double splashClock() { return s_time; }

    // "intro" is 16:9 and "square" 4:3, ten frames of 0.1 s each; nothing else decodes.
    bool answer(const char* path, Platform::pltVideoStreamInfo* info)
    {
        if (std::strcmp(path, "boot/data/video/intro.mp4") == 0)
            *info = {1920, 1080, 0.1, 10};
        else if (std::strcmp(path, "boot/data/video/square.mp4") == 0)
            *info = {1440, 1080, 0.1, 10};
        else
            return false;
        return true;
    }

    class SplashVideo : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_time = 100.0;
            m_previousClock = awiRenderSplash::s_setTimeSource(splashClock);
            m_previousResponder = Platform::setVideoStreamResponder(answer);
            Platform::videoReset();
            Platform::renderDeviceReset(4);
            ASSERT_EQ(dreRenderManager::s_instance, nullptr);
            dreRenderManager::s_create();
            dreRenderManager::s_instance->setMainViewOutput(&m_view);
            m_view.setViewSize(1920, 1080);
        }
        void TearDown() override
        {
            dreRenderManager::s_destroy();
            Platform::setVideoStreamResponder(m_previousResponder);
            awiRenderSplash::s_setTimeSource(m_previousClock);
        }

        awiRenderSplashVideo* make(const char* name) { return new awiRenderSplashVideo(&m_view, &m_context, nullptr, name, name); }
        // One frame later by the given real time.
        void tickAfter(awiRenderSplashVideo& step, double seconds, bool shader = true)
        {
            s_time += seconds;
            awiRenderSplashFrame frame;
            frame.hasSplashShader = shader;
            step.tick(frame);
        }

        dreViewOutput m_view{1000};
        dreRenderContext m_context;
        awiRenderSplash::TimeSource m_previousClock = nullptr;
        Platform::pltVideoStreamResponder m_previousResponder = nullptr;
    };

    TEST_F(SplashVideo, ConstructedState)
    {
        awiRenderSplashVideo step(&m_view, &m_context, nullptr, "intro", "intro_sound");
        EXPECT_EQ(step.getState(), 0u);
        EXPECT_EQ(step.getKind(), 1u);
        EXPECT_EQ(step.getPlayer(), nullptr);
        EXPECT_EQ(step.getViewOutput(), &m_view);
        EXPECT_EQ(step.getRenderContext(), &m_context);
        EXPECT_STREQ(step.getVideoName().c_str(), "intro");
        EXPECT_STREQ(step.getSecondName().c_str(), "intro_sound");
        const float* uv = step.getUvRect();
        EXPECT_EQ(uv[0], 0.0f);
        EXPECT_EQ(uv[1], 0.0f);
        EXPECT_EQ(uv[2], 1.0f);
        EXPECT_EQ(uv[3], 1.0f);
        EXPECT_EQ(step.getClock().getTime(), 0.0);
        EXPECT_EQ(step.getClock().getMaxStep(), 30.0);
        EXPECT_TRUE(Platform::videoOpenedPaths().empty()); // nothing opens before the first tick
    }

    TEST_F(SplashVideo, FirstTickStartsOpensAndQueuesAWhiteQuadInList7)
    {
        std::unique_ptr<awiRenderSplashVideo> step(make("intro"));
        tickAfter(*step, 0.0);
        EXPECT_EQ(step->getState(), 1u);
        ASSERT_NE(step->getPlayer(), nullptr);
        EXPECT_EQ(Platform::videoOpenedPaths(), std::vector<std::string>{"boot/data/video/intro.mp4"});
        EXPECT_FLOAT_EQ(step->getPlayer()->getAspectRatio(), 16.0f / 9.0f);

        // Both frame textures were made resident on the device.
        uint32_t created = 0;
        for (const Platform::pltRenderDeviceCall& call : Platform::renderDeviceCalls())
            if (call.kind == Platform::pltRenderDeviceCallKind::CreateResource && call.resourceKind == Platform::kPltResourceTexture)
                ++created;
        EXPECT_EQ(created, 2u);

        ASSERT_EQ(m_context.getDrawList(7).size(), 1u);
        for (uint32_t list = 0; list < 7; ++list)
            EXPECT_TRUE(m_context.getDrawList(list).empty()) << list;
        const Korrin::dreScreenQuad& quad = m_context.getDrawList(7)[0];
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(quad.positions[i][0], corners[i][0]);
            EXPECT_EQ(quad.positions[i][1], corners[i][1]);
            EXPECT_FLOAT_EQ(quad.texCoords[i][0], corners[i][0]); // 16:9 in 16:9: the whole picture
            EXPECT_FLOAT_EQ(quad.texCoords[i][1], corners[i][1]);
        }
        for (float channel : quad.colour)
            EXPECT_EQ(channel, 1.0f);
    }

    struct FitCase
    {
        const char* name;
        const char* video;
        uint32_t viewWidth;
        uint32_t viewHeight;
        float u, v, du, dv;
    };

    class SplashVideoFit : public SplashVideo, public ::testing::WithParamInterface<FitCase>
    {
    };

    TEST_P(SplashVideoFit, TextureCoordinatesKeepTheVideosShape)
    {
        const FitCase& c = GetParam();
        m_view.setViewSize(c.viewWidth, c.viewHeight);
        std::unique_ptr<awiRenderSplashVideo> step(make(c.video));
        tickAfter(*step, 0.0);
        const float* uv = step->getUvRect();
        EXPECT_NEAR(uv[0], c.u, 1e-6f);
        EXPECT_NEAR(uv[1], c.v, 1e-6f);
        EXPECT_NEAR(uv[2], c.du, 1e-6f);
        EXPECT_NEAR(uv[3], c.dv, 1e-6f);
        ASSERT_EQ(m_context.getDrawList(7).size(), 1u);
        const Korrin::dreScreenQuad& quad = m_context.getDrawList(7)[0];
        EXPECT_NEAR(quad.texCoords[0][0], c.u, 1e-6f); // corner (0, 0)
        EXPECT_NEAR(quad.texCoords[0][1], c.v, 1e-6f);
        EXPECT_NEAR(quad.texCoords[2][0], c.u + c.du, 1e-6f); // corner (1, 1)
        EXPECT_NEAR(quad.texCoords[2][1], c.v + c.dv, 1e-6f);
    }

    // 16:9 in 4:3: r = 4/3, v from -1/6 to 7/6. 4:3 in 16:9: r = 3/4, u from -1/6 to 7/6.
    INSTANTIATE_TEST_SUITE_P(Cases, SplashVideoFit,
                             ::testing::Values(FitCase{"WideInFourByThree", "intro", 1024, 768, 0.0f, -1.0f / 6.0f, 1.0f, 4.0f / 3.0f},
                                               FitCase{"FourByThreeInWide", "square", 1920, 1080, -1.0f / 6.0f, 0.0f, 4.0f / 3.0f, 1.0f},
                                               FitCase{"SameShape", "intro", 1280, 720, 0.0f, 0.0f, 1.0f, 1.0f},
                                               FitCase{"SquareInSquare", "square", 800, 600, 0.0f, 0.0f, 1.0f, 1.0f}),
                             [](const ::testing::TestParamInfo<FitCase>& caseInfo) { return caseInfo.param.name; });

    TEST_F(SplashVideo, MissingVideoLeavesTheStepRunningWithoutPlayerAndDrawsNothing)
    {
        std::unique_ptr<awiRenderSplashVideo> step(make("absent"));
        for (int i = 0; i < 30; ++i)
            tickAfter(*step, 0.1);
        EXPECT_EQ(step->getState(), 1u);
        EXPECT_EQ(step->getPlayer(), nullptr);
        EXPECT_EQ(Platform::videoOpenedPaths(), std::vector<std::string>{"boot/data/video/absent.mp4"});
        EXPECT_TRUE(m_context.getDrawList(7).empty());
        EXPECT_EQ(Platform::videoLiveReaderCount(), 0u);
        // The application ends it.
        step->finish();
        EXPECT_EQ(step->getState(), 3u);
    }

    TEST_F(SplashVideo, EndOfVideoFinishesTheStepAndDeletesThePlayer)
    {
        std::unique_ptr<awiRenderSplashVideo> step(make("intro"));
        int ticks = 0;
        while (step->getState() != 3u && ticks < 100)
        {
            tickAfter(*step, 0.05);
            ++ticks;
        }
        EXPECT_EQ(step->getState(), 3u);
        EXPECT_EQ(step->getPlayer(), nullptr);
        EXPECT_EQ(Platform::videoLiveReaderCount(), 0u);
        // One second of video at 0.05 s a frame: the player sees the clock before each advance, so
        // it reports the end one or two frames after the clock passed 1.0.
        EXPECT_GE(step->getClock().getTime(), 1.05 - 1e-9);
        EXPECT_LE(step->getClock().getTime(), 1.1 + 1e-9);
        EXPECT_EQ(m_context.getDrawList(7).size(), size_t(ticks));
        // A finished step stays finished and draws nothing more.
        tickAfter(*step, 0.05);
        EXPECT_EQ(m_context.getDrawList(7).size(), size_t(ticks));
    }

    // The video clock is a frame-time record: a long frame advances it by at most 0.0666667 s.
    TEST_F(SplashVideo, ClockAdvancesByTheRealTimeWithTheRecordsClamp)
    {
        std::unique_ptr<awiRenderSplashVideo> step(make("intro"));
        tickAfter(*step, 0.0);
        EXPECT_EQ(step->getClock().getTime(), 0.0);
        tickAfter(*step, 0.04);
        EXPECT_NEAR(step->getClock().getTime(), 0.04, 1e-9);
        tickAfter(*step, 1.0);
        EXPECT_NEAR(step->getClock().getTime(), 0.04 + 0.0666667, 1e-9);
    }

    TEST_F(SplashVideo, WithoutRenderManagerNothingIsQueuedAndTheFitStays)
    {
        dreRenderManager::s_destroy();
        std::unique_ptr<awiRenderSplashVideo> step(make("square"));
        tickAfter(*step, 0.0);
        EXPECT_EQ(step->getState(), 1u);
        EXPECT_NE(step->getPlayer(), nullptr);
        EXPECT_EQ(step->getUvRect()[0], 0.0f);
        EXPECT_EQ(step->getUvRect()[2], 1.0f);
        EXPECT_TRUE(m_context.getDrawList(7).empty());
    }

    // Without the splash shader a step cannot be shown: it ends at its first tick instead of
    // holding the start-up forever.
    TEST_F(SplashVideo, WithoutSplashShaderTheVideoStepEnds)
    {
        std::unique_ptr<awiRenderSplashVideo> step(make("intro"));
        tickAfter(*step, 0.0, false);
        EXPECT_EQ(step->getState(), 3u);
        EXPECT_EQ(step->getPlayer(), nullptr);
        EXPECT_TRUE(m_context.getDrawList(7).empty());
        EXPECT_EQ(Platform::videoLiveReaderCount(), 0u);
    }

    // A step of the boot sequence with only the base's behaviour (an image step held until the
    // start-up ends overrides none of it but its kind).
    class HeldStep : public awiRenderSplash
    {
    public:
        uint32_t getKind() const override { return 0; }
    };

    TEST(SplashStep, BaseStatesAndTheMissingShader)
    {
        HeldStep step;
        EXPECT_EQ(step.getState(), 0u);
        step.prepare();
        EXPECT_EQ(step.getState(), 0u);
        step.tick(awiRenderSplashFrame{});
        EXPECT_EQ(step.getState(), 1u);
        step.setState(2);
        step.tick(awiRenderSplashFrame{});
        EXPECT_EQ(step.getState(), 2u); // with the shader, a held step never ends by itself

        awiRenderSplashFrame noShader;
        noShader.hasSplashShader = false;
        step.tick(noShader);
        EXPECT_EQ(step.getState(), 3u);

        HeldStep fresh;
        fresh.tick(noShader);
        EXPECT_EQ(fresh.getState(), 3u);
        fresh.start();
        EXPECT_EQ(fresh.getState(), 1u);
        fresh.finish();
        EXPECT_EQ(fresh.getState(), 3u);
    }
}
