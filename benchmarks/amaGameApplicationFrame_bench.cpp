// The cost of one frame of the engine's loop with nothing in it: a tool host started the way an embedding
// tool starts the engine (session 1000 with its empty default level, no game module), whose update runs
// the whole frame (clocks, input, the session's frame, the animate-phase task graph, the services and the
// rendering hand-off) on the task system's threads. The time per iteration is the time per frame.
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Platform/Shell/pltShellFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
    // Starts the tool host once, in a folder of its own (the engine writes its user folders under it).
    Korrin::amaGameApplication* startToolHost()
    {
        static Korrin::amaGameApplication* application = []
        {
            char folder[] = "/tmp/brasmoor_frame_benchXXXXXX";
            if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
                return static_cast<Korrin::amaGameApplication*>(nullptr);
            setenv(Platform::kDocumentsOverrideVariable, folder, 1);
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
            Korrin::amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
            Korrin::kriPreInitEngine();
            CommonCore::ccVector<CommonCore::ccString> arguments;
            Korrin::kriInitEngine(nullptr, arguments);
            Korrin::amaGameApplication* started = Korrin::amaGameApplication::s_getInstance();
            return started != nullptr && started->getState() == Korrin::amaEApplicationState_Running ? started : nullptr;
        }();
        return application;
    }

    void BM_EmptyFrame(benchmark::State& state)
    {
        Korrin::amaGameApplication* application = startToolHost();
        if (application == nullptr)
        {
            state.SkipWithError("the tool host did not start");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(application->update());
        application->WaitFrameCompletion();
        state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
