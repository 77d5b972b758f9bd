// autWwiseAuthoringAPI: the client of the sound-authoring tool, created by the start-up on the main
// thread and initialised by the asynchronous start-up (a failure destroys it). It exports the game's
// dialog graphs to the tool. The authoring tool's client library does not exist on Linux, so its
// initialisation fails and an export finds no tool to connect to; each export pass is recorded.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    struct ginSDialogGraphInfo;

    class KORRIN_API autWwiseAuthoringAPI
    {
    public:
        static autWwiseAuthoringAPI* s_instance;
        // Creates the client; the instance, also when it existed already.
        static autWwiseAuthoringAPI* s_create();
        // Shuts it down when initialised and destroys it.
        static void s_destroy();

        // Connects to the authoring tool; false when its client library is missing (always here).
        bool initialise();
        void shutdown();
        bool isInitialised() const { return m_initialised; }

        // Exports one graph: a one-element list, exported with force.
        void exportDialogGraph(const ginSDialogGraphInfo& graph);
        // Exports every graph of the game (the game interface's dialog-graph list) without force;
        // nothing when no game module is loaded.
        void exportAllDialogGraphs();
        // One export pass: connects to the tool and sends the graphs. Without the tool the connection
        // fails and nothing is sent; false then.
        bool exportDialogGraphs(CommonCore::ccVector<ginSDialogGraphInfo>& graphs, bool force);
        // The passes asked so far, and the graph count and force flag of the last one.
        uint32_t getExportPassCount() const { return m_exportPasses; }
        uint32_t getLastExportGraphCount() const { return m_lastExportGraphCount; }
        bool getLastExportForce() const { return m_lastExportForce; }

    private:
        autWwiseAuthoringAPI() = default;
        bool m_initialised = false;
        uint32_t m_exportPasses = 0;
        uint32_t m_lastExportGraphCount = 0;
        bool m_lastExportForce = false;
    };
}
