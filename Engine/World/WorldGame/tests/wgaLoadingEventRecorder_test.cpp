// The loading event recorder: installed while it exists, its list growing by doubling from 8, and
// events reported from several threads at once all kept.
#include "Engine/World/WorldGame/wgaLoadingEventRecorder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace wgaLoadingEventRecorder_test
{
    using namespace Korrin;

    TEST(wgaLoadingEventRecorder, EventsAreKeptInOrderWhileTheRecorderExistsAndDroppedOtherwise)
    {
        urmLoadingEvents::s_record(1.0, 2.0, urmLoadingEvent::kFullyLinked, 3);
        wgaLoadingEventRecorder* recorder = wgaLoadingEventRecorder::s_create();
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(wgaLoadingEventRecorder::s_create(), recorder);
        EXPECT_EQ(recorder->getCount(), 0u);
        EXPECT_EQ(recorder->getCapacity(), 0u);
        const uint32_t capacities[] = {8, 8, 8, 8, 8, 8, 8, 8, 16, 16};
        for (uint32_t i = 0; i < 10; ++i)
        {
            urmLoadingEvents::s_record(double(i), double(i) + 0.5, urmLoadingEvent::kDecompression + i % 3, i);
            EXPECT_EQ(recorder->getCapacity(), capacities[i]) << i;
        }
        ASSERT_EQ(recorder->getCount(), 10u);
        const urmLoadingEvent fourth = recorder->getEvent(4);
        EXPECT_EQ(fourth.start, 4.0);
        EXPECT_EQ(fourth.end, 4.5);
        EXPECT_EQ(fourth.kind, 8u);
        EXPECT_EQ(fourth.workerIndex, 4u);
        EXPECT_EQ(recorder->getEvent(10).kind, 0u);
        recorder->clear();
        EXPECT_EQ(recorder->getCount(), 0u);
        EXPECT_EQ(recorder->getCapacity(), 16u);
        wgaLoadingEventRecorder::s_destroy();
        EXPECT_EQ(wgaLoadingEventRecorder::s_getInstance(), nullptr);
        urmLoadingEvents::s_record(1.0, 2.0, urmLoadingEvent::kUnload, 0);
    }

    TEST(wgaLoadingEventRecorder, ConcurrentReportsAreAllKept)
    {
        wgaLoadingEventRecorder* recorder = wgaLoadingEventRecorder::s_create();
        std::vector<std::thread> threads;
        for (uint32_t t = 0; t < 4; ++t)
            threads.emplace_back(
                [t]
                {
                    for (int i = 0; i < 250; ++i)
                        urmLoadingEvents::s_record(0.0, 1.0, urmLoadingEvent::kDeserialization, t);
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(recorder->getCount(), 1000u);
        EXPECT_EQ(recorder->getCapacity(), 1024u);
        wgaLoadingEventRecorder::s_destroy();
    }
}
