// uioTrace: records file operations and loading steps as timed events and writes them as two timeline
// files, "iotrace_<name>.xml" (an event timeline with coloured tracks) and "iotrace_<name>.json" (the
// trace-event form of browser trace viewers). Recording is off until started.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace DAZE
{
    class PStream;
}

namespace Korrin
{
    class uioFileSystem;
    struct uioTraceTestAccess;

    // One timed event. Times are seconds of the engine clock.
    struct uioSTraceEvent
    {
        double start = 0.0;
        double end = 0.0;            // set when the event is added
        const char* title = nullptr; // may be null
        const char* text = nullptr;  // may be null
        uint32_t kind = 0;           // 0 to 11
        uint32_t threadIndex = 0;    // the worker that did the work (kinds 7 to 9)
    };

    class CC_API uioTrace
    {
    public:
        enum : uint32_t
        {
            KIND_FILE_READ = 0,
            KIND_FILE_WRITE = 1,
            KIND_FILE_OPEN = 2,
            KIND_FILE_CLOSE = 3,
            KIND_FILE_MAKEDIR = 4,
            KIND_FILE_STAT = 5,
            KIND_FILE_MISC = 6,
            KIND_DECOMPRESS = 7,
            KIND_DESERIALIZE = 8,
            KIND_DB_POST_LOAD = 9,
            KIND_NOTIFY_RESOURCES = 10,
            KIND_LOADING_STAGE = 11,
            KIND_COUNT = 12,
        };

        static constexpr uint32_t kInitialCapacity = 50000;
        // Buffers of the formatted file names and lines.
        static constexpr uint32_t kFileNameSize = 256;
        static constexpr uint32_t kLineSize = 512;
        // The highest worker index with a track of its own.
        static constexpr uint32_t kMaxWorkerTrack = 6;

        // Creates and publishes the recorder when none exists.
        static void start();
        // end := now; appended when recording, dropped otherwise. The title and text are copied, so
        // they need to live only for the call.
        static void addEvent(uioSTraceEvent& event);
        // Under the recorder's lock: the XML file, then the JSON file, in the directory of the file
        // system. A file whose name does not fit, or that cannot be opened, is skipped.
        static void write(uioTrace* recorder, uioFileSystem* fileSystem, const char* name, const char* directory);
        // Takes the recorder out of the global pointer (later events are dropped), writes both files and
        // destroys it. Nothing without a recorder.
        static void stop(uioFileSystem* fileSystem, const char* name, const char* directory);

        // The published recorder, null when not recording.
        static uioTrace* s_getRecorder();
        uint32_t getEventCount();
        uint32_t getEventCapacity();

        // Default name, colour and track of a kind ("" and track 0 for a kind outside the table).
        static const char* s_getKindName(uint32_t kind);
        static uint32_t s_getTrack(uint32_t kind, uint32_t threadIndex);

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        // Tests place events with times of their own.
        friend struct uioTraceTestAccess;

        uioTrace();
        ~uioTrace();
        uioTrace(const uioTrace&) = delete;
        uioTrace& operator=(const uioTrace&) = delete;

        // The two forms, line by line; false when a write failed.
        bool writeXml(DAZE::PStream* stream);
        bool writeJson(DAZE::PStream* stream);
        // A copy of a text in the recorder's own blocks; null stays null.
        const char* copyText(const char* text);

        DAZE::PCriticalSectionSemaphore m_lock;
        CommonCore::ccVector<uioSTraceEvent> m_events;
        // Blocks holding the copied texts, and the room left in the last one.
        CommonCore::ccVector<char*> m_textBlocks;
        char* m_textCursor = nullptr;
        uint64_t m_textLeft = 0;
        bool m_ready = false;
    };
}
