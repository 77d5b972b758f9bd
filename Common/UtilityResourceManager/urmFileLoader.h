// The load jobs of the resource link resolver and the file loader task that runs them: jobs wait in
// lists by kind and database priority, and a bounded number of loader tasks take them in a fixed
// order, each for about 2 ms before a fresh task takes its place. Also the loading statistics.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/PBase.h"

#include <cstdint>

namespace DAZE
{
    class PElement;
}

namespace Korrin
{
    struct urmDatabaseRecord;
    struct urmUnloadRecord;

    // The intrusive node of a job in its list.
    struct urmJobNode
    {
        urmJobNode* next;
        urmJobNode* previous;
    };

    // A circular doubly linked list with a sentinel: a job is linked in right behind the sentinel and
    // taken from there, so the job queued last is taken first.
    struct urmJobList
    {
        urmJobNode sentinel{&sentinel, &sentinel};

        bool empty() const { return sentinel.next == &sentinel; }
    };

    // The list node follows the virtual table.
    class CC_API urmJob : public DAZE::PBase, public urmJobNode
    {
    public:
        static DAZE::PElement s_element;

        urmJob() : urmJobNode{nullptr, nullptr} {}
        urmJob(const urmJob&) = delete;
        urmJob& operator=(const urmJob&) = delete;
        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;
        ~urmJob() override;

        // The jobs live on the scene core's allocator.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);

        static urmJob* s_fromNode(urmJobNode* node) { return static_cast<urmJob*>(node); }
    };

    class CC_API urmDecompressionJob : public urmJob
    {
    public:
        static DAZE::PElement s_element;
        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        urmDatabaseRecord* record = nullptr;
        void* compressedImage = nullptr;
        uint64_t compressedSize = 0;
        // Filled when the job is taken.
        void* outputBuffer = nullptr;
        uint64_t inflatedSize = 0;
        CommonCore::ccString directory;
    };

    class CC_API urmDeserializationJob : public urmJob
    {
    public:
        static DAZE::PElement s_element;
        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        urmDatabaseRecord* record = nullptr;
        void* image = nullptr;
        uint64_t size = 0;
        CommonCore::ccString directory;
    };

    class CC_API urmFullyLinkedJob : public urmJob
    {
    public:
        static DAZE::PElement s_element;
        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        uint32_t databaseId = 0;
        uint32_t priority = 0;
    };

    class CC_API urmUnloadJob : public urmJob
    {
    public:
        static DAZE::PElement s_element;
        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        urmUnloadRecord* unloadRecord = nullptr;
    };

    // One row of the loading statistics (one per worker index).
    struct urmLoadingStatistics
    {
        double reserved = 0.0;
        double decompressionSeconds = 0.0;
        uint64_t compressedBytes = 0;
        uint64_t inflatedBytes = 0;
        double deserializationSeconds = 0.0;
        double parseSeconds = 0.0;
        double linkSeconds = 0.0;
        double fullyLinkedSeconds = 0.0;
    };

    // Runs load jobs on a worker for one slice.
    class CC_API urmFileLoaderTask : public uthTask
    {
    public:
        static constexpr const char* kTaskName = "urmFileLoaderTask";
        static constexpr const char* kDescription = "File Loader Task";
        static constexpr uint32_t kColour = 0xFFFFFFFFu;
        static constexpr int32_t kPriority = 2;
        static constexpr int32_t kLoadingModeLane = 2;
        static constexpr int32_t kNormalLane = 6;
        // The slice after which a fresh task takes over.
        static constexpr double kSliceSeconds = 0.002;

        urmFileLoaderTask();
        void doWork(uthWorkerThread* worker) override;
    };

    // A loading event: kinds 7 decompression, 8 deserialization and unload job, 9 fully-linked job.
    struct urmLoadingEvent
    {
        static constexpr uint32_t kDecompression = 7;
        static constexpr uint32_t kDeserialization = 8;
        static constexpr uint32_t kUnload = 8;
        static constexpr uint32_t kFullyLinked = 9;

        double start;
        double end;
        uint32_t kind;
        uint32_t workerIndex;
    };

    // Where the loading events go: the level manager's recorder installs itself here while it exists;
    // without one the events are dropped.
    class CC_API urmLoadingEvents
    {
    public:
        using Recorder = void (*)(const urmLoadingEvent& event, void* context);
        static void s_setRecorder(Recorder recorder, void* context);
        static void s_record(double start, double end, uint32_t kind, uint32_t workerIndex);
    };
}
