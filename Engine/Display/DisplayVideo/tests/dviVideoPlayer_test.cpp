// dviVideoPlayer and its back end over the headless decoder: file names, opening, the state
// machine and the frame that matches the caller's clock.
#include "Engine/Display/DisplayVideo/dviVideoPlayerMediaFoundation.h"

#include "Platform/Video/pltVideo.h"
#include "SceneCore/Core/PTexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace dviVideoPlayer_test
{
    using Korrin::dviVideoPlayer;
    using Korrin::dviVideoPlayerMediaFoundation;

    struct NameCase
    {
        const char* name;
        const char* expected;
    };

    class VideoFileName : public ::testing::TestWithParam<NameCase>
    {
    };

    TEST_P(VideoFileName, ExtensionReplacedOrAppended)
    {
        dviVideoPlayerMediaFoundation player;
        player.setFileName(GetParam().name, ".mp4");
        EXPECT_STREQ(player.getFileName().c_str(), GetParam().expected);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, VideoFileName,
                             ::testing::Values(NameCase{"intro.avi", "intro.mp4"}, NameCase{"intro", "intro.mp4"},
                                               NameCase{"boot/data/video/a.b.wmv", "boot/data/video/a.b.mp4"},
                                               NameCase{"intro.mp4", "intro.mp4"}));

    // "clip" is 4 frames of 0.25 s at 320 x 240; "empty" decodes but has no frame.
    bool answer(const char* path, Platform::pltVideoStreamInfo* info)
    {
        if (std::strcmp(path, "clip.mp4") == 0)
            *info = {320, 240, 0.25, 4};
        else if (std::strcmp(path, "empty.mp4") == 0)
            *info = {320, 240, 0.25, 0};
        else
            return false;
        return true;
    }

    class VideoPlayer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_previous = Platform::setVideoStreamResponder(answer);
            Platform::videoReset();
        }
        void TearDown() override { Platform::setVideoStreamResponder(m_previous); }

        Platform::pltVideoStreamResponder m_previous = nullptr;
    };

    TEST_F(VideoPlayer, MissingFileFinishesAtOnceAndOpenStillAnswersZero)
    {
        dviVideoPlayerMediaFoundation* player = dviVideoPlayerMediaFoundation::s_create();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getState(), dviVideoPlayerMediaFoundation::Idle);
        EXPECT_EQ(player->open("nothing", nullptr), 0u);
        EXPECT_TRUE(player->isFinished());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->getAspectRatio(), 1.0f);
        EXPECT_EQ(Platform::videoOpenedPaths(), std::vector<std::string>{"nothing.mp4"});
        EXPECT_EQ(Platform::videoLiveReaderCount(), 0u);
        delete static_cast<dviVideoPlayer*>(player);
    }

    TEST_F(VideoPlayer, PlaysFramesByTheCallersClockThenFinishes)
    {
        {
            dviVideoPlayerMediaFoundation player;
            EXPECT_EQ(player.open("clip", "clip"), 0u);
            EXPECT_EQ(player.getState(), dviVideoPlayerMediaFoundation::WaitingForFirstFrame);
            EXPECT_FALSE(player.hasStarted());
            EXPECT_FLOAT_EQ(player.getAspectRatio(), 4.0f / 3.0f);
            EXPECT_EQ(Platform::videoLiveReaderCount(), 1u);

            DAZE::PTexture* textures[3] = {nullptr, nullptr, reinterpret_cast<DAZE::PTexture*>(&player)};
            player.update(textures[0], textures[1], textures[2], 10.0); // the clock's origin: 10.0
            EXPECT_NE(textures[0], nullptr);
            EXPECT_NE(textures[1], nullptr);
            EXPECT_NE(textures[0], textures[1]);
            EXPECT_EQ(textures[2], nullptr); // two planes
            EXPECT_TRUE(player.isPlaying());
            EXPECT_TRUE(player.hasStarted());

            const struct
            {
                double now;
                uint32_t frame;
                bool finished;
            } steps[] = {{10.1, 0, false}, {10.26, 1, false}, {10.9, 3, false}, {10.99, 3, false}, {11.0, 3, true}};
            for (const auto& s : steps)
            {
                player.update(textures[0], textures[1], textures[2], s.now);
                EXPECT_EQ(player.getShownFrame(), s.frame) << s.now;
                EXPECT_EQ(player.isFinished(), s.finished) << s.now;
            }
            EXPECT_TRUE(player.hasStarted());
        }
        EXPECT_EQ(Platform::videoLiveReaderCount(), 0u);
    }

    TEST_F(VideoPlayer, LoopingVideoWrapsToTheLoopStart)
    {
        dviVideoPlayerMediaFoundation player;
        player.setLoop(true, 0.5);
        player.open("clip", nullptr);
        DAZE::PTexture* t[3];
        player.update(t[0], t[1], t[2], 0.0);
        player.update(t[0], t[1], t[2], 1.3); // 0.3 past the end: 0.5 + 0.3 = 0.8 into the video
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(player.getShownFrame(), 3u);
        player.update(t[0], t[1], t[2], 1.45); // 0.95 into the video
        EXPECT_EQ(player.getShownFrame(), 3u);
        player.update(t[0], t[1], t[2], 1.55); // past the end again: 0.55
        EXPECT_EQ(player.getShownFrame(), 2u);
    }

    TEST_F(VideoPlayer, StreamWithoutFramesFinishesOnItsFirstUpdate)
    {
        dviVideoPlayerMediaFoundation player;
        player.open("empty", nullptr);
        EXPECT_EQ(player.getState(), dviVideoPlayerMediaFoundation::WaitingForFirstFrame);
        DAZE::PTexture* t[3];
        player.update(t[0], t[1], t[2], 0.0);
        EXPECT_TRUE(player.isFinished());
    }
}
