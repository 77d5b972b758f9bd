// The sound chain of the start-up on Linux: the sound-engine wrapper, the audio manager, the authoring
// client and the sound manager fail their start-ups cleanly, and the callers destroy them.
#include "Engine/Audio/AudioManager/aumAudioManager.h"

#include "Engine/Audio/AudioEngine/aueWwiseEngine.h"
#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Game/GameCore/ginSDialogGraphInfo.h"

#include <gtest/gtest.h>

namespace aumAudioManager_test
{
    using namespace Korrin;

    TEST(aumAudioManager, WithoutTheSoundKitEveryStartUpFailsAndTheCallerDestroys)
    {
        // As the start-up does: create on the main thread, initialise later, destroy on failure.
        ASSERT_NE(aueWwiseEngine::s_create(), nullptr);
        ASSERT_NE(aumAudioManager::s_create(), nullptr);
        ASSERT_NE(autWwiseAuthoringAPI::s_create(), nullptr);
        EXPECT_FALSE(aueWwiseEngine::s_exists());

        EXPECT_FALSE(aueWwiseEngine::s_instance->initialise());
        EXPECT_FALSE(aueWwiseEngine::s_exists());
        aueWwiseEngine::s_destroy();
        EXPECT_EQ(aueWwiseEngine::s_instance, nullptr);

        EXPECT_FALSE(aumAudioManager::s_instance->initialise());
        // Not initialised: no music resources, no event.
        EXPECT_FALSE(aumAudioManager::s_instance->addGlobalResources(nullptr));
        EXPECT_FALSE(aumAudioManager::s_instance->postEvent(aumAudioManager::kMusicInitEvent));
        EXPECT_EQ(aumAudioManager::s_instance->getPostedEventCount(), 0u);
        aumAudioManager::s_destroy();
        EXPECT_EQ(aumAudioManager::s_instance, nullptr);

        EXPECT_FALSE(autWwiseAuthoringAPI::s_instance->initialise());
        autWwiseAuthoringAPI::s_destroy();
        EXPECT_EQ(autWwiseAuthoringAPI::s_instance, nullptr);
        // Destroying what is gone does nothing.
        aueWwiseEngine::s_destroy();
        aumAudioManager::s_destroy();
        autWwiseAuthoringAPI::s_destroy();
    }

    TEST(aumAudioManager, SoundManagerOpensNoDeviceAndStaysSilent)
    {
        smaSoundManager* sound = smaSoundManager::s_create();
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->startUp(false));
        EXPECT_FALSE(sound->startUp(true));
        EXPECT_FALSE(sound->isStartedUp());
        EXPECT_FALSE(sound->lateStartUp());
        sound->setMusicMuted(true);
        EXPECT_TRUE(sound->isMusicMuted());
        smaSoundManager::s_destroy();
        EXPECT_EQ(smaSoundManager::s_instance, nullptr);
    }

    TEST(aumAudioManager, AuthoringExportsRecordTheirPassesAndSendNothing)
    {
        autWwiseAuthoringAPI* client = autWwiseAuthoringAPI::s_create();
        ASSERT_NE(client, nullptr);
        ginSDialogGraphInfo graph;
        graph.name = "dlg_intro";
        client->exportDialogGraph(graph);
        EXPECT_EQ(client->getExportPassCount(), 1u);
        EXPECT_EQ(client->getLastExportGraphCount(), 1u);
        EXPECT_TRUE(client->getLastExportForce());
        // No game module: the whole-game export asks nothing and sends nothing.
        client->exportAllDialogGraphs();
        EXPECT_EQ(client->getExportPassCount(), 1u);
        CommonCore::ccVector<ginSDialogGraphInfo> graphs;
        graphs.push_back(graph);
        graphs.push_back(graph);
        EXPECT_FALSE(client->exportDialogGraphs(graphs, false));
        EXPECT_EQ(client->getLastExportGraphCount(), 2u);
        EXPECT_FALSE(client->getLastExportForce());
        autWwiseAuthoringAPI::s_destroy();
    }
}
