// The sound-authoring tool client. The tool's client library is not part of the Linux build: the
// initialisation has nothing to connect through.
#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"

#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/ginSDialogGraphInfo.h"

#include <new>

namespace Korrin
{
    autWwiseAuthoringAPI* autWwiseAuthoringAPI::s_instance = nullptr;

    autWwiseAuthoringAPI* autWwiseAuthoringAPI::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) autWwiseAuthoringAPI();
        return s_instance;
    }

    void autWwiseAuthoringAPI::s_destroy()
    {
        if (s_instance == nullptr)
            return;
        s_instance->shutdown();
        delete s_instance;
        s_instance = nullptr;
    }

    bool autWwiseAuthoringAPI::initialise()
    {
        m_initialised = false;
        return false;
    }

    void autWwiseAuthoringAPI::shutdown() { m_initialised = false; }

    void autWwiseAuthoringAPI::exportDialogGraph(const ginSDialogGraphInfo& graph)
    {
        CommonCore::ccVector<ginSDialogGraphInfo> graphs;
        graphs.push_back(graph);
        exportDialogGraphs(graphs, true);
    }

    void autWwiseAuthoringAPI::exportAllDialogGraphs()
    {
        gcoGameInterface* game = wgaGameManager::s_getGameInterface();
        if (game == nullptr)
            return;
        CommonCore::ccVector<ginSDialogGraphInfo> graphs;
        game->getDialogGraphInfo(graphs);
        exportDialogGraphs(graphs, false);
    }

    bool autWwiseAuthoringAPI::exportDialogGraphs(CommonCore::ccVector<ginSDialogGraphInfo>& graphs, bool force)
    {
        ++m_exportPasses;
        m_lastExportGraphCount = graphs.size();
        m_lastExportForce = force;
        // No authoring tool to connect to: nothing is sent.
        return false;
    }
}
