#include "Platform/RenderDevice/pltRenderDevice.h"

#include "Platform/Thread/pltThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace pltRenderDevice_test
{
    using namespace Platform;

    TEST(RenderDevice, CommandListsAreHandedOutUntilNoneIsFreeAndComeBackInitialisedAfterExecution)
    {
        renderDeviceReset(2);
        pltCommandList* first = renderDeviceAcquireCommandList(2);
        pltCommandList* second = renderDeviceAcquireCommandList(2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(renderDeviceAcquireCommandList(2), nullptr);
        EXPECT_EQ(commandListId(first), 1u);
        EXPECT_EQ(commandListId(second), 2u);
        EXPECT_FALSE(commandListIsInitialised(first));
        commandListInitialise(first, "BindObjectsGraphicsCommandList", renderDeviceMainContext());
        pltCommandList* lists[] = {second, first};
        renderDeviceExecuteCommandLists(lists, 2);
        pltCommandList* again = renderDeviceAcquireCommandList(2);
        EXPECT_EQ(again, first);
        EXPECT_TRUE(commandListIsInitialised(again));

        std::vector<pltRenderDeviceCall> calls = renderDeviceCalls();
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[0].kind, pltRenderDeviceCallKind::AcquireCommandList);
        EXPECT_EQ(calls[0].commandListKind, 2u);
        EXPECT_EQ(calls[2].commandList, 0u); // the refused request
        EXPECT_EQ(calls[3].kind, pltRenderDeviceCallKind::InitialiseCommandList);
        EXPECT_EQ(calls[3].name, "BindObjectsGraphicsCommandList");
        EXPECT_EQ(calls[4].kind, pltRenderDeviceCallKind::ExecuteCommandLists);
        EXPECT_EQ(calls[4].lists, (std::vector<uint32_t>{2, 1}));
        EXPECT_EQ(calls[5].commandList, 1u);
    }

    TEST(RenderDevice, UploadsAreRecordedWithTheListBeingRecordedAndAnsweredByTheResponder)
    {
        renderDeviceReset(1);
        int object = 0;
        pltRenderContext* context = renderDeviceThreadContext();
        EXPECT_EQ(renderContextId(context), 1u);
        EXPECT_EQ(renderContextId(renderDeviceMainContext()), 0u);
        pltCommandList* list = renderDeviceAcquireCommandList(2);
        renderContextBeginRecording(context, list);
        EXPECT_TRUE(renderContextUpload(context, kPltResourceDataBlock, &object, 3, -1));
        EXPECT_EQ(renderContextEndRecording(context), 0u);
        auto previous = setRenderDeviceUploadResponder([](uint32_t, const void*, uint32_t parts, int32_t) { return parts != 2; });
        EXPECT_FALSE(renderContextUpload(context, kPltResourceTexture, &object, 2, 0));
        setRenderDeviceUploadResponder(previous);

        std::vector<pltRenderDeviceCall> calls = renderDeviceCalls();
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[2].kind, pltRenderDeviceCallKind::Upload);
        EXPECT_EQ(calls[2].commandList, 1u);
        EXPECT_EQ(calls[2].parts, 3u);
        EXPECT_EQ(calls[2].subresource, -1);
        EXPECT_TRUE(calls[2].result);
        EXPECT_EQ(calls[4].commandList, 0u);
        EXPECT_FALSE(calls[4].result);
        EXPECT_EQ(calls[4].object, &object);
    }

    TEST(RenderDevice, ResourcesAreCountedUntilReleased)
    {
        renderDeviceReset(0);
        int object = 0;
        void* first = renderDeviceCreateResource(kPltResourceTexture, &object);
        void* second = renderDeviceCreateResource(kPltResourceTexture, &object);
        EXPECT_NE(first, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(renderDeviceLiveResourceCount(), 2u);
        renderDeviceReleaseResource(kPltResourceTexture, &object, first);
        renderDeviceReleaseResource(kPltResourceTexture, &object, nullptr);
        EXPECT_EQ(renderDeviceLiveResourceCount(), 1u);
        renderDeviceReleaseResource(kPltResourceTexture, &object, second);
        EXPECT_EQ(renderDeviceLiveResourceCount(), 0u);
    }

    TEST(RenderDevice, EachThreadGetsItsOwnContextThread)
    {
        renderDeviceReset(0);
        pltRenderContext* mine = renderDeviceThreadContext();
        pltRenderContext* theirs = nullptr;
        std::thread other([&] { theirs = renderDeviceThreadContext(); });
        other.join();
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(renderDeviceThreadContext(), mine);
        renderDeviceLock();
        renderDeviceLock();
        renderDeviceUnlock();
        renderDeviceUnlock();
        std::vector<pltRenderDeviceCall> calls = renderDeviceCalls();
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].threadId, currentThreadId());
    }
} // namespace pltRenderDevice_test
