// The audio-authoring part of the engine interface: one graph is exported with force, every graph of
// the game module without, and without the authoring-tool client (never created, or destroyed after
// its initialisation failed) both exports reach nothing.
#include "Engine/Appli/AppliInterface/appAudioAuthoringInterface.h"

#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/ginSDialogGraphInfo.h"
#include "Game/GameCore/tests/gcoTestGameInterface.h"

#include <gtest/gtest.h>

namespace appAudioAuthoringInterface_test
{
    using namespace Korrin;

    // A game module that lists three dialog graphs.
    class ThreeGraphGame final : public gcoTestGameInterface
    {
    public:
        void getDialogGraphInfo(CommonCore::ccVector<ginSDialogGraphInfo>& graphs) override
        {
            for (uint32_t type = 0; type < 3; ++type)
            {
                ginSDialogGraphInfo graph;
                graph.dialogType = type;
                graphs.push_back(graph);
            }
        }
    };

    TEST(appAudioAuthoringInterface, ExportsReachTheClientOneGraphWithForceAndTheGamesGraphsWithout)
    {
        ThreeGraphGame game;
        wgaGameManager::s_setGameInterface(&game);
        autWwiseAuthoringAPI* client = autWwiseAuthoringAPI::s_create();
        ASSERT_NE(client, nullptr);
        appAudioAuthoringInterface authoring;
        ginSDialogGraphInfo graph;
        graph.name = "dlg_intro";
        authoring.exportDialogGraph(graph);
        EXPECT_EQ(client->getExportPassCount(), 1u);
        EXPECT_EQ(client->getLastExportGraphCount(), 1u);
        EXPECT_TRUE(client->getLastExportForce());
        authoring.exportAllDialogGraphs();
        EXPECT_EQ(client->getExportPassCount(), 2u);
        EXPECT_EQ(client->getLastExportGraphCount(), 3u);
        EXPECT_FALSE(client->getLastExportForce());
        autWwiseAuthoringAPI::s_destroy();
        wgaGameManager::s_setGameInterface(nullptr);
    }

    TEST(appAudioAuthoringInterface, WithoutTheAuthoringClientBothExportsDoNothing)
    {
        ASSERT_EQ(autWwiseAuthoringAPI::s_instance, nullptr);
        appAudioAuthoringInterface authoring;
        ginSDialogGraphInfo graph;
        graph.name = "dlg_intro";
        graph.dialogType = 1;
        authoring.exportDialogGraph(graph);
        authoring.exportAllDialogGraphs();
        EXPECT_EQ(autWwiseAuthoringAPI::s_instance, nullptr);
    }
}
