// The render manager's window binding, its start-up set-up order, the start-up frame on the main view
// and the main-camera binding's session test.
#include "Engine/Display/DisplayRender/dreRenderManager.h"

#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PWindow.h"

#include <gtest/gtest.h>

namespace dreRenderManager_test
{
    using namespace Korrin;

    class RenderManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_manager = dreRenderManager::s_create();
            ASSERT_NE(m_manager, nullptr);
        }
        void TearDown() override
        {
            dreRenderManager::s_destroy();
            dreRenderTargetManager::s_destroy();
        }
        dreRenderManager* m_manager = nullptr;
    };

    TEST_F(RenderManager, BindingAWindowMakesTheMainViewOfSession1000WithItsSize)
    {
        dreRenderTargetManager::s_create();
        DAZE::PWindow window(u"Main");
        window.applyResize(1920, 1080);
        m_manager->bindWindow(nullptr);
        EXPECT_EQ(m_manager->getMainViewOutput(), nullptr);

        m_manager->bindWindow(&window);
        dreViewOutput* main = m_manager->getMainViewOutput();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getSessionId(), 1000u);
        EXPECT_EQ(main->getWindow(), &window);
        EXPECT_EQ(m_manager->getCurrentViewOutput(), main);
        EXPECT_EQ(m_manager->getViewOutputFromWindow(&window), main);
        DAZE::PWindow other(u"Other");
        EXPECT_EQ(m_manager->getViewOutputFromWindow(&other), nullptr);
        EXPECT_EQ(main->getViewWidth(), 1920u);
        EXPECT_EQ(dreRenderTargetManager::s_instance->getBackBufferWidth(), 1920u);
        EXPECT_EQ(dreRenderTargetManager::s_instance->getBackBufferHeight(), 1080u);

        // Finishing the set-up takes the window's size again (the graphic options may have changed it).
        window.applyResize(1280, 720);
        EXPECT_TRUE(m_manager->finishWindowSetUp());
        EXPECT_TRUE(m_manager->isWindowSetUpFinished());
        EXPECT_EQ(main->getViewHeight(), 720u);
        EXPECT_EQ(dreRenderTargetManager::s_instance->getBackBufferWidth(), 1280u);
        // Binding again keeps the one main view output.
        m_manager->bindWindow(&window);
        EXPECT_EQ(m_manager->getMainViewOutput(), main);
    }

    TEST_F(RenderManager, SetUpStepsRunOnlyInTheirOrder)
    {
        EXPECT_FALSE(m_manager->finishWindowSetUp());
        EXPECT_FALSE(m_manager->setUpRenderPipeline());
        EXPECT_FALSE(m_manager->setUpCommandLists(false, false));
        EXPECT_FALSE(m_manager->finalSetUp(nullptr));
        ASSERT_TRUE(m_manager->finalSetUp(Platform::renderDeviceMainContext()));
        EXPECT_FALSE(m_manager->setUpCommandLists(false, false));
        ASSERT_TRUE(m_manager->setUpRenderPipeline());
        // "nocmdlist" and "nortindexinvs" clear the two flags.
        ASSERT_TRUE(m_manager->setUpCommandLists(false, true));
        EXPECT_TRUE(m_manager->areCommandListsSetUp());
        EXPECT_FALSE(m_manager->getUseCommandLists());
        EXPECT_TRUE(m_manager->getRenderTargetIndexInVertexShader());
        EXPECT_TRUE(m_manager->getRunOnMainThread());
    }

    TEST_F(RenderManager, StartUpFrameOnTheMainViewIsRecorded)
    {
        EXPECT_FALSE(m_manager->setMainViewRenderTarget());
        EXPECT_FALSE(m_manager->clearMainView(0, 0, 0, 1));
        EXPECT_FALSE(m_manager->presentMainView());
        DAZE::PWindow window(u"Main");
        m_manager->bindWindow(&window);
        EXPECT_TRUE(m_manager->setMainViewRenderTarget());
        EXPECT_TRUE(m_manager->clearMainView(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(m_manager->setMainViewViewport(800, 600));
        EXPECT_TRUE(m_manager->presentMainView());
        EXPECT_TRUE(m_manager->isMainViewRenderTargetSet());
        EXPECT_EQ(m_manager->getMainViewClearCount(), 1u);
        EXPECT_EQ(m_manager->getMainViewPresentCount(), 1u);
        EXPECT_EQ(m_manager->getMainViewClearColour()[3], 1.0f);
        EXPECT_EQ(m_manager->getMainViewViewportWidth(), 800u);
        EXPECT_EQ(m_manager->getMainViewViewportHeight(), 600u);
    }

    TEST_F(RenderManager, LibrariesNeedALibraryManagerAndResourcesAreThere)
    {
        EXPECT_EQ(m_manager->loadLibraries(), 0u);
        EXPECT_STREQ(dreRenderManager::kLibraries[0], "cloud_textures.sli");
        EXPECT_STREQ(dreRenderManager::kLibraries[4], "texture_streaming_library.sli");
        m_manager->addEngineResources(nullptr);
        // The start-up resources need the render device the application gave the manager; another
        // device of the process does not count.
        EXPECT_FALSE(m_manager->checkStartUpResources());
        {
            DAZE::PRenderDevice device(false, false, false, false);
            EXPECT_FALSE(m_manager->checkStartUpResources());
            m_manager->setRenderDevice(&device);
            EXPECT_TRUE(m_manager->checkStartUpResources());
            m_manager->setRenderDevice(nullptr);
        }
        EXPECT_FALSE(m_manager->checkStartUpResources());
        EXPECT_TRUE(m_manager->getFullQuality());
        m_manager->setFullQuality(false);
        EXPECT_FALSE(dreRenderManager::s_instance->getFullQuality());
    }

    TEST_F(RenderManager, MainCameraNeedsACameraOfTheMainSession)
    {
        DAZE::PWindow window(u"Main");
        m_manager->bindWindow(&window);
        // A null camera (or one outside session 1000) leaves the main view output as it is.
        m_manager->setMainCamera(nullptr);
        m_manager->releaseMainCamera(nullptr);
        EXPECT_EQ(m_manager->getMainViewOutput()->getCamera(), nullptr);
    }
}
