// uioFileOperation: one file request as a reference-counted asynchronous result, queued on a media
// driver and executed there. uioFileHandle: an open file (or a sub-file, a window of another handle).
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityThreading/uthAsyncResult.h"

#include <atomic>
#include <cstdint>

struct uprFileStat;

namespace Korrin
{
    class uioFileSystem;
    class uioMediaDriver;
    class uioFileOperation;
    struct uioSEventSlot;

    // Created by a file system's open or by a sub-file open; freed by close.
    struct uioFileHandle
    {
        // The system's handle (-1 when none); for a sub-file a pointer to its uioSSubFileState; for a
        // memory file a pointer to its memory state.
        uint64_t systemHandle;
        uint64_t size;
        uioFileSystem* fileSystem;
        uioMediaDriver* mediaDriver; // set when the open completes on a driver
        uint64_t fileId;             // per file system, orders the disk driver's requests
        uint32_t priority;           // the open request's priority
        uint8_t subFile;
        uint8_t randomAccess; // reads give an offset; the file pointer is not used
        uint8_t unbuffered;   // read sizes and offsets are multiples of the sector size
        // The open was counted in the open files of its priority (so its close uncounts it once).
        uint8_t countedOpen;
    };

    struct uioSSubFileState
    {
        uioFileHandle* parent;
        uint64_t baseOffset; // in the parent
        uint64_t position;   // relative to the base
    };

    // Intrusive link of the drivers' lists; the owner is null for sentinels and cursors.
    struct uioSQueueLink
    {
        uioSQueueLink* next = nullptr;
        uioSQueueLink* previous = nullptr;
        uioFileOperation* owner = nullptr;
    };

    class CC_API uioFileOperation final : public uthAsyncResult
    {
    public:
        enum EType : uint32_t
        {
            TYPE_IMMEDIATE = 0,
            TYPE_OPEN = 1,
            TYPE_CLOSE = 2,
            TYPE_READ = 3,
            TYPE_STREAMED_READ = 4,
            TYPE_WRITE = 5,
            TYPE_MAKE_DIRECTORY = 6,
            TYPE_GET_FILE_STAT = 7,
        };

        // Result code 1 until complete. The path is copied (types 1, 6 and 7).
        uioFileOperation(EType type, const uioSRequestDescriptor& request);
        // Frees the copied path.
        ~uioFileOperation() override;

        bool isDone() override;
        // Polls isDone, sleeping 100 ms between polls. The Sync calls wait on their event instead.
        void wait() override;
        bool isCancelled() override;
        uint32_t getResult() override;

        EType getType() const { return m_type; }
        const uioSRequestDescriptor& getRequest() const { return m_request; }
        uint64_t getResultValue() const { return m_resultValue; }
        uioMediaDriver* getDriver() const { return m_driver; }

        // Keeps a copy of the text (null stays null).
        void setPath(const char* path);

        // Queue link and sort key of the driver's lists.
        uioSQueueLink m_link;
        uint64_t m_sortKey = 0;
        // The list of a driver the operation is in (null when in none).
        void* m_list = nullptr;

        uioSRequestDescriptor m_request;
        EType m_type;

        // Arguments, by type.
        uioFileSystem* m_fileSystem = nullptr; // open, make directory, file information
        char* m_path = nullptr;                // open, make directory, file information
        uint32_t m_mode = 0;                   // open
        uint8_t m_randomAccess = 0;            // open
        uioFileHandle* m_handle = nullptr;     // close, read, streamed read, write
        void* m_buffer = nullptr;              // read, write
        uint64_t m_count = 0;                  // read, streamed read, write
        uint64_t m_offset = 0;                 // read, streamed read: kCurrentPosition for the file position
        uint64_t m_reportLimit = 0;            // read: never report more bytes (0: no limit)
        uioSEventSlot* m_eventSlot = nullptr;  // read: the slot of an unbuffered read in flight
        uprFileStat* m_stat = nullptr;         // file information

        uint64_t m_resultValue = 0; // the new handle for open, the bytes for reads
        uioMediaDriver* m_driver = nullptr;
        std::atomic<uint8_t> m_done{0};
        std::atomic<uint32_t> m_resultCode{uioUtilityFileIO::IO_PENDING};
    };
}
