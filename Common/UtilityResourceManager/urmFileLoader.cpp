// The load jobs, their lists, the file loader task, the file-read completion and decompression, and
// the loading statistics of the resource link resolver.
#include "Common/UtilityResourceManager/urmFileLoader.h"

#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResolverLock.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <new>

using namespace DAZE;

namespace Korrin
{
    namespace
    {
        urmJobList s_leadingUnloadList;
        urmJobList s_jobLists[4][urmLinkResolver::EJobList_Count];
        // Job lock.
        uint32_t s_runningLoaders = 0;
        uint32_t s_maxLoaders = 1;
        std::atomic<uint8_t> s_loadingMode{0};
        // One row per thread record of the task system, at least kStatisticsRows; written by the
        // loader task running on that record, so a record index past the table records nothing.
        urmLoadingStatistics* s_statistics = nullptr;
        uint32_t s_statisticsRows = 0;

        std::atomic<urmLoadingEvents::Recorder> s_recorder{nullptr};
        std::atomic<void*> s_recorderContext{nullptr};
        std::atomic<uint32_t> s_recordersInFlight{0};

        void linkFront(urmJobList& list, urmJobNode& node)
        {
            node.next = list.sentinel.next;
            node.previous = &list.sentinel;
            list.sentinel.next->previous = &node;
            list.sentinel.next = &node;
        }

        urmJob* takeFront(urmJobList& list)
        {
            if (list.empty())
                return nullptr;
            urmJobNode* node = list.sentinel.next;
            list.sentinel.next = node->next;
            node->next->previous = &list.sentinel;
            node->next = node;
            node->previous = node;
            return urmJob::s_fromNode(node);
        }

        // Jobs left at shut-down give their images back before they go.
        void deleteAll(urmJobList& list)
        {
            uioAllocator* allocator = uioAllocator::s_instance;
            while (urmJob* job = takeFront(list))
            {
                if (allocator != nullptr && job->isTypeOf(&urmDecompressionJob::s_element))
                {
                    allocator->free(static_cast<urmDecompressionJob*>(job)->compressedImage);
                    allocator->free(static_cast<urmDecompressionJob*>(job)->outputBuffer);
                }
                else if (allocator != nullptr && job->isTypeOf(&urmDeserializationJob::s_element))
                {
                    allocator->free(static_cast<urmDeserializationJob*>(job)->image);
                }
                delete job;
            }
        }

        uint32_t clampPriority(uint32_t priority) { return priority > 3 ? 3 : priority; }

        void runDecompression(urmDecompressionJob* job, urmLoadingStatistics* row, uint32_t workerIndex)
        {
            const double start = DAZEOS::getTime();
            const bool inflated = uioFileReader::s_inflate(job->compressedImage, job->compressedSize, job->outputBuffer, job->inflatedSize);
            const double end = DAZEOS::getTime();
            urmLoadingEvents::s_record(start, end, urmLoadingEvent::kDecompression, workerIndex);
            if (row != nullptr)
            {
                row->decompressionSeconds += end - start;
                row->compressedBytes += job->compressedSize;
                row->inflatedBytes += job->inflatedSize;
            }
            uioAllocator* allocator = uioAllocator::s_instance;
            if (allocator != nullptr)
                allocator->free(job->compressedImage);
            job->compressedImage = nullptr;
            auto* next = new urmDeserializationJob;
            next->record = job->record;
            if (inflated)
            {
                next->image = job->outputBuffer;
                next->size = job->inflatedSize;
            }
            else if (allocator != nullptr)
            {
                // A corrupt or cut stream is never parsed: the record fails as for a failed read.
                allocator->free(job->outputBuffer);
            }
            job->outputBuffer = nullptr;
            next->directory = job->directory;
            urmLinkResolver::queueJob(next, urmLinkResolver::getJobList(urmLinkResolver::getRecordPriority(job->record),
                                                                        urmLinkResolver::EJobList_Deserialization));
        }

        void runDeserialization(urmDeserializationJob* job, urmLoadingStatistics* row, uint32_t workerIndex)
        {
            const double start = DAZEOS::getTime();
            PMemoryStream* stream = nullptr;
            if (job->image != nullptr)
                stream = new PMemoryStream("unnamedStream", job->directory.c_str(), job->image, job->size, false, true);
            const PResult result = urmLinkResolver::parseAndLink(job->record, stream, row);
            if (result == urmLinkResolver::kStageFailed)
                urmLinkResolver::failRecord(job->record);
            else if (result == urmLinkResolver::kStageCancelled)
                urmLinkResolver::moveToFailed(job->record);
            if (stream != nullptr)
                stream->close();
            if (job->image != nullptr && uioAllocator::s_instance != nullptr)
                uioAllocator::s_instance->free(job->image);
            job->image = nullptr;
            delete stream;
            const double end = DAZEOS::getTime();
            if (row != nullptr)
                row->deserializationSeconds += end - start;
            urmLoadingEvents::s_record(start, end, urmLoadingEvent::kDeserialization, workerIndex);
        }
    }

    // ---- Jobs ----

    PElement urmJob::s_element("urmJob", nullptr, &PBase::s_element, nullptr, 0, 0);
    PElement urmDecompressionJob::s_element("urmDecompressionJob", nullptr, &urmJob::s_element, nullptr, 0, 0);
    PElement urmDeserializationJob::s_element("urmDeserializationJob", nullptr, &urmJob::s_element, nullptr, 0, 0);
    PElement urmFullyLinkedJob::s_element("urmFullyLinkedJob", nullptr, &urmJob::s_element, nullptr, 0, 0);
    PElement urmUnloadJob::s_element("urmUnloadJob", nullptr, &urmJob::s_element, nullptr, 0, 0);

    PElement* urmJob::getElement() const { return &s_element; }
    bool urmJob::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
    urmJob::~urmJob() = default;
    void* urmJob::operator new(std::size_t size) { return PMalloc(size); }
    void urmJob::operator delete(void* block) { PFree(block); }

    PElement* urmDecompressionJob::getElement() const { return &s_element; }
    bool urmDecompressionJob::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
    PElement* urmDeserializationJob::getElement() const { return &s_element; }
    bool urmDeserializationJob::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
    PElement* urmFullyLinkedJob::getElement() const { return &s_element; }
    bool urmFullyLinkedJob::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
    PElement* urmUnloadJob::getElement() const { return &s_element; }
    bool urmUnloadJob::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    // ---- Loading events ----

    void urmLoadingEvents::s_setRecorder(Recorder recorder, void* context)
    {
        s_recorder.store(nullptr);
        // A recorder being replaced may still be called by a thread that read it: wait for those calls.
        while (s_recordersInFlight.load() != 0)
            DAZEOS::sleep(0);
        s_recorderContext.store(context);
        s_recorder.store(recorder);
    }

    void urmLoadingEvents::s_record(double start, double end, uint32_t kind, uint32_t workerIndex)
    {
        s_recordersInFlight.fetch_add(1);
        if (Recorder recorder = s_recorder.load())
            recorder(urmLoadingEvent{start, end, kind, workerIndex}, s_recorderContext.load());
        s_recordersInFlight.fetch_sub(1);
    }

    // ---- Loader task ----

    urmFileLoaderTask::urmFileLoaderTask() : uthTask(kTaskName, kColour, kDescription)
    {
        setPriority(kPriority);
        setLane(urmLinkResolver::isLoadingMode() ? kLoadingModeLane : kNormalLane);
    }

    void urmFileLoaderTask::doWork(uthWorkerThread* worker)
    {
        const uint32_t workerIndex = worker != nullptr ? worker->getIndex() : 0;
        urmLoadingStatistics* row = workerIndex < s_statisticsRows ? &s_statistics[workerIndex] : nullptr;
        const double start = DAZEOS::getTime();
        for (;;)
        {
            urmJob* job = urmLinkResolver::popJob();
            if (job == nullptr)
                return;
            if (job->isTypeOf(&urmDecompressionJob::s_element))
                runDecompression(static_cast<urmDecompressionJob*>(job), row, workerIndex);
            else if (job->isTypeOf(&urmDeserializationJob::s_element))
                runDeserialization(static_cast<urmDeserializationJob*>(job), row, workerIndex);
            else if (job->isTypeOf(&urmFullyLinkedJob::s_element))
                urmLinkResolver::processFullyLinked(static_cast<urmFullyLinkedJob*>(job)->databaseId, row, workerIndex);
            else if (job->isTypeOf(&urmUnloadJob::s_element))
                urmLinkResolver::processUnload(static_cast<urmUnloadJob*>(job));
            delete job;
            if (DAZEOS::getTime() - start > kSliceSeconds)
            {
                // A fresh task takes this one's place in the running count.
                urmLinkResolver::startFileLoaderTask();
                return;
            }
        }
    }

    // ---- The resolver's loader operations ----

    void urmLinkResolver::s_initializeLoader()
    {
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        const uint32_t threads = manager != nullptr ? manager->getWorkerCount() : 0;
        s_statisticsRows = threads > kStatisticsRows ? threads : kStatisticsRows;
        s_statistics = static_cast<urmLoadingStatistics*>(PMalloc(sizeof(urmLoadingStatistics) * s_statisticsRows));
        for (uint32_t index = 0; index < s_statisticsRows; ++index)
            new (&s_statistics[index]) urmLoadingStatistics();
        s_runningLoaders = 0;
        s_maxLoaders = 1;
        s_loadingMode.store(0);
    }

    void urmLinkResolver::s_terminateLoader()
    {
        {
            urmResolverLock lock(urmELock_Job);
            deleteAll(s_leadingUnloadList);
            for (auto& group : s_jobLists)
                for (auto& list : group)
                    deleteAll(list);
        }
        s_statisticsRows = 0;
        PFree(s_statistics);
        s_statistics = nullptr;
    }

    void urmLinkResolver::onFileRead(void* image, uint64_t size, const char* directory, void* recordPointer)
    {
        auto* record = static_cast<urmDatabaseRecord*>(recordPointer);
        if (record == nullptr)
            return;
        const uint32_t priority = getRecordPriority(record);
        uint64_t inflatedSize = 0;
        if (image != nullptr && uioFileReader::s_getGzipSize(image, size, &inflatedSize))
        {
            auto* job = new urmDecompressionJob;
            job->record = record;
            job->compressedImage = image;
            job->compressedSize = size;
            job->inflatedSize = inflatedSize;
            job->directory = directory != nullptr ? directory : "";
            queueJob(job, getJobList(priority, EJobList_Decompression));
            return;
        }
        auto* job = new urmDeserializationJob;
        job->record = record;
        job->image = image;
        job->size = image != nullptr ? size : 0;
        job->directory = directory != nullptr ? directory : "";
        queueJob(job, getJobList(priority, EJobList_Deserialization));
    }

    void urmLinkResolver::queueJob(urmJob* job, urmJobList* list)
    {
        if (job == nullptr)
            return;
        if (list == nullptr)
        {
            delete job;
            return;
        }
        bool start = false;
        {
            urmResolverLock lock(urmELock_Job);
            linkFront(*list, *job);
            if (s_runningLoaders < s_maxLoaders)
            {
                ++s_runningLoaders;
                start = true;
            }
        }
        if (start)
            startFileLoaderTask();
    }

    void urmLinkResolver::startFileLoaderTask()
    {
        auto* task = new urmFileLoaderTask;
        task->submit();
    }

    urmJob* urmLinkResolver::popJob()
    {
        urmResolverLock lock(urmELock_Job);
        if (urmJob* job = takeFront(s_leadingUnloadList))
            return job;
        for (uint32_t priority = 4; priority-- > 0;)
        {
            urmJobList* group = s_jobLists[priority];
            if (urmJob* job = takeFront(group[EJobList_FullyLinked]))
                return job;
            urmJobList& decompression = group[EJobList_Decompression];
            if (!decompression.empty() && uioAllocator::s_instance != nullptr)
            {
                auto* job = static_cast<urmDecompressionJob*>(urmJob::s_fromNode(decompression.sentinel.next));
                void* buffer = uioAllocator::s_instance->allocateFromPool1(job->inflatedSize);
                if (buffer != nullptr)
                {
                    takeFront(decompression);
                    job->outputBuffer = buffer;
                    return job;
                }
            }
            if (urmJob* job = takeFront(group[EJobList_Deserialization]))
                return job;
            if (urmJob* job = takeFront(group[EJobList_Unload]))
                return job;
        }
        if (s_runningLoaders != 0)
            --s_runningLoaders;
        return nullptr;
    }

    void urmLinkResolver::resetStatistics()
    {
        for (uint32_t index = 0; index < s_statisticsRows; ++index)
            s_statistics[index] = urmLoadingStatistics();
    }

    urmLoadingStatistics urmLinkResolver::getStatistics()
    {
        urmLoadingStatistics sum;
        for (uint32_t index = 0; index < s_statisticsRows; ++index)
        {
            const urmLoadingStatistics& row = s_statistics[index];
            sum.reserved += row.reserved;
            sum.decompressionSeconds += row.decompressionSeconds;
            sum.compressedBytes += row.compressedBytes;
            sum.inflatedBytes += row.inflatedBytes;
            sum.deserializationSeconds += row.deserializationSeconds;
            sum.parseSeconds += row.parseSeconds;
            sum.linkSeconds += row.linkSeconds;
            sum.fullyLinkedSeconds += row.fullyLinkedSeconds;
        }
        return sum;
    }

    uint32_t urmLinkResolver::getStatisticsRowCount() { return s_statisticsRows; }

    urmJobList* urmLinkResolver::getJobList(uint32_t priority, EJobList kind)
    {
        if (kind >= EJobList_Count)
            return nullptr;
        return &s_jobLists[clampPriority(priority)][kind];
    }

    urmJobList* urmLinkResolver::getLeadingUnloadList() { return &s_leadingUnloadList; }

    void urmLinkResolver::setMaxLoaderTasks(uint32_t count)
    {
        urmResolverLock lock(urmELock_Job);
        s_maxLoaders = count;
    }

    uint32_t urmLinkResolver::getMaxLoaderTasks()
    {
        urmResolverLock lock(urmELock_Job);
        return s_maxLoaders;
    }

    uint32_t urmLinkResolver::getRunningLoaderTasks()
    {
        urmResolverLock lock(urmELock_Job);
        return s_runningLoaders;
    }

    void urmLinkResolver::setLoadingMode(bool loadingMode) { s_loadingMode.store(loadingMode ? 1 : 0); }

    bool urmLinkResolver::isLoadingMode() { return s_loadingMode.load() != 0; }
}
