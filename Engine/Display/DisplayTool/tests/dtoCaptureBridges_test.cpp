// The RenderDoc and PIX bridges: initialised on the main thread only, and no capture tool is found.
#include "Engine/Display/DisplayTool/dtoPixManager.h"
#include "Engine/Display/DisplayTool/dtoRenderDocManager.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <thread>

namespace dtoCaptureBridges_test
{
    using namespace Korrin;

    template <class Bridge>
    void checkBridge()
    {
        const uint32_t savedMain = g_mainThreadID;
        Bridge* bridge = Bridge::s_create();
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(Bridge::s_create(), bridge);

        // Off the main thread nothing happens.
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID() + 1;
        EXPECT_FALSE(bridge->initialise());
        EXPECT_FALSE(bridge->isInitialised());

        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        EXPECT_FALSE(bridge->initialise());
        EXPECT_TRUE(bridge->isInitialised());
        EXPECT_FALSE(bridge->isCaptureToolAttached());

        Bridge::s_destroy();
        EXPECT_EQ(Bridge::s_instance, nullptr);
        Bridge::s_destroy();
        g_mainThreadID = savedMain;
    }

    TEST(dtoCaptureBridges, RenderDocFindsNoToolAndAnswersOnlyOnTheMainThread) { checkBridge<dtoRenderDocManager>(); }

    TEST(dtoCaptureBridges, PixFindsNoToolAndAnswersOnlyOnTheMainThread) { checkBridge<dtoPixManager>(); }

    TEST(dtoCaptureBridges, InitialiseFromAnotherThreadDoesNothing)
    {
        const uint32_t savedMain = g_mainThreadID;
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        dtoRenderDocManager* bridge = dtoRenderDocManager::s_create();
        bool result = true;
        std::thread other([&] { result = bridge->initialise(); });
        other.join();
        EXPECT_FALSE(result);
        EXPECT_FALSE(bridge->isInitialised());
        dtoRenderDocManager::s_destroy();
        g_mainThreadID = savedMain;
    }
}
