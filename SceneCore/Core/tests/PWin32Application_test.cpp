// The platform object with the render device and main window it makes, the render device's instance,
// the scoped device lock, the application's ownership of platform and device, and the start-up's
// texture streaming manager, allocator lists and capture-texture pool.
#include "SceneCore/Core/PWin32Application.h"

#include "Platform/RenderDevice/pltRenderDevice.h"
#include "Platform/Window/pltWindow.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PGameApplication.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceLock.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWindow.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace PWin32Application_test
{
    using namespace DAZE;

    TEST(PWin32Application, AdaptersAreEnumeratedOnlyWithDirect3D12)
    {
        struct Case
        {
            bool direct3D12;
            bool enumerate;
            bool enumerated;
        };
        const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
        for (const Case& c : cases)
        {
            PWin32Application platform(c.direct3D12, c.enumerate);
            EXPECT_EQ(platform.isDirect3D12(), c.direct3D12);
            EXPECT_EQ(platform.areAdaptersEnumerated(), c.enumerated) << c.direct3D12 << c.enumerate;
            EXPECT_FALSE(platform.isStreamlineInitialized());
        }
    }

    TEST(PWin32Application, OneRenderDeviceAtATimeWithItsFlagsAndFrames)
    {
        PWin32Application platform(true, false);
        std::unique_ptr<PRenderDevice> device(platform.createRenderDevice(false, true, true));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(PRenderDevice::s_getInstance(), device.get());
        EXPECT_TRUE(device->isDirect3D12());
        EXPECT_FALSE(device->getCreationFlag(0));
        EXPECT_TRUE(device->getCreationFlag(1));
        EXPECT_FALSE(device->getCreationFlag(2));
        EXPECT_TRUE(device->isDredReportEnabled());
        EXPECT_EQ(device->getMainContext(), Platform::renderDeviceMainContext());
        // A second device is refused while the first exists.
        EXPECT_EQ(platform.createRenderDevice(true, true, false), nullptr);

        // Only a begun frame advances the counter.
        device->endFrame();
        EXPECT_EQ(device->getFrameCounter(), 0u);
        EXPECT_TRUE(device->beginFrame());
        EXPECT_TRUE(device->isInFrame());
        device->endFrame();
        device->endFrame();
        EXPECT_EQ(device->getFrameCounter(), 1u);

        device.reset();
        EXPECT_EQ(PRenderDevice::s_getInstance(), nullptr);
        std::unique_ptr<PRenderDevice> again(platform.createRenderDevice(false, false, false));
        EXPECT_NE(again, nullptr);
    }

    TEST(PWin32Application, MainWindowIsAHeadlessWindowUnderTheName)
    {
        PWin32Application platform(true, true);
        const uint32_t before = Platform::createdWindowCount();
        std::unique_ptr<PWindow> window(platform.createMainWindow(nullptr, nullptr, nullptr, u"Main"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Platform::createdWindowCount(), before + 1);
        char title[16] = {};
        Platform::getWindowText(window->getHandle(), title, sizeof(title));
        EXPECT_STREQ(title, "Main");
        EXPECT_FALSE(window->isClosed());
    }

    TEST(PWin32Application, TheApplicationOwnsPlatformAndDevice)
    {
        auto* platform = new PWin32Application(true, false);
        {
            PGameApplication application;
            application.setPlatform(platform);
            application.setRenderDevice(platform->createRenderDevice(false, false, false));
            ASSERT_NE(PRenderDevice::s_getInstance(), nullptr);
            // Setting the same device again keeps it; a new one deletes the old.
            application.setRenderDevice(application.getRenderDevice());
            EXPECT_NE(PRenderDevice::s_getInstance(), nullptr);
            application.setRenderDevice(nullptr);
            EXPECT_EQ(PRenderDevice::s_getInstance(), nullptr);
            application.setRenderDevice(platform->createRenderDevice(false, false, false));
            EXPECT_EQ(application.getPlatform(), platform);
        }
        // The destructor deleted the device (and the platform with it).
        EXPECT_EQ(PRenderDevice::s_getInstance(), nullptr);
    }

    TEST(PRenderDeviceLock, LocksForItsScopeAndCanBeReleasedAndRetaken)
    {
        Platform::renderDeviceReset(0);
        {
            PRenderDeviceLock lock(DAZEOS::getCurrentThreadID());
            EXPECT_TRUE(lock.isLocked());
            lock.unlockNow();
            lock.unlockNow();
            EXPECT_FALSE(lock.isLocked());
            lock.lockAgain();
            lock.lockAgain();
            EXPECT_TRUE(lock.isLocked());
        }
        uint32_t locks = 0;
        uint32_t unlocks = 0;
        for (const Platform::pltRenderDeviceCall& call : Platform::renderDeviceCalls())
        {
            locks += call.kind == Platform::pltRenderDeviceCallKind::Lock;
            unlocks += call.kind == Platform::pltRenderDeviceCallKind::Unlock;
        }
        // Twice taken and twice given back: a repeated unlock or lock does nothing.
        EXPECT_EQ(locks, 2u);
        EXPECT_EQ(unlocks, 2u);
    }

    TEST(PTextureStreamingManager, StreamingSwitchAndPoolLockLiveUntilDestroyed)
    {
        PTextureStreamingManager::s_createTexturePoolLock();
        PCriticalSectionSemaphore* lock = PTextureStreamingManager::s_getTexturePoolLock();
        ASSERT_NE(lock, nullptr);
        // Ready to be waited on: its wait event exists from creation.
        EXPECT_NE(lock->getWaitEvent().getRecord(), nullptr);
        PTextureStreamingManager::s_createTexturePoolLock();
        EXPECT_EQ(PTextureStreamingManager::s_getTexturePoolLock(), lock);
        PTextureStreamingManager* manager = PTextureStreamingManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(PTextureStreamingManager::s_create(), manager);
        EXPECT_TRUE(manager->isStreamingEnabled());
        manager->setStreamingEnabled(false);
        EXPECT_FALSE(PTextureStreamingManager::s_instance->isStreamingEnabled());
        PTextureStreamingManager::s_destroy();
        PTextureStreamingManager::s_destroyTexturePoolLock();
        EXPECT_EQ(PTextureStreamingManager::s_instance, nullptr);
        EXPECT_EQ(PTextureStreamingManager::s_getTexturePoolLock(), nullptr);
        PTextureStreamingManager::s_destroy();
        PTextureStreamingManager::s_destroyTexturePoolLock();
    }

    TEST(PDeviceMemoryAllocator, SixEmptyListsOnePerHeapKind)
    {
        PDeviceMemoryAllocator::s_createAllocatorLists();
        PDeviceMemoryAllocator::AllocatorList* lists = PDeviceMemoryAllocator::s_allocatorLists;
        ASSERT_NE(lists, nullptr);
        PDeviceMemoryAllocator::s_createAllocatorLists();
        EXPECT_EQ(PDeviceMemoryAllocator::s_allocatorLists, lists);
        for (uint32_t kind = 0; kind < 6; ++kind)
            EXPECT_EQ(lists[kind].size(), 0u);
        PDeviceMemoryAllocator::s_destroyAllocatorLists();
        EXPECT_EQ(PDeviceMemoryAllocator::s_allocatorLists, nullptr);
    }

    class PAsyncCaptureTexturePoolTest : public SceneTest::LinkResolverFixture
    {
    };

    TEST_F(PAsyncCaptureTexturePoolTest, CreatesItsInternalDatabaseAndUnloadsItWhenDestroyed)
    {
        PAsyncCaptureTexturePool* pool = PAsyncCaptureTexturePool::s_create();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(PAsyncCaptureTexturePool::s_create(), pool);
        const uint32_t id = pool->getDatabaseId();
        ASSERT_NE(id, 0u);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("PAsyncCaptureTexture_internal"), id);
        PAsyncCaptureTexturePool::s_destroy();
        EXPECT_EQ(PAsyncCaptureTexturePool::s_instance, nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(id), nullptr);
    }
}
