// uioNotification: what a file operation tells its requester (queued, buffers for reads and streamed
// reads, completed); uioEventNotification: the one the Sync calls wait on.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    class uioFileOperation;

    // Calls come from the driver's thread (onQueued from the queueing thread; everything from the
    // caller's thread for immediate operations and memory files), so implementations are thread-safe.
    class CC_API uioNotification
    {
    public:
        uioNotification() = default;
        uioNotification(const uioNotification&) = delete;
        uioNotification& operator=(const uioNotification&) = delete;

        // The operation was handed to its driver.
        virtual void onQueued(uioFileOperation* operation, uint64_t* userValue);
        // Streamed reads: the first buffer, a pointer to its size (the driver stores the bytes read
        // there) and a pointer to the last-chunk flag. False refuses for now; the driver asks again.
        virtual bool getFirstStreamBuffer(uioFileOperation* operation, void** buffer, uint64_t** size, uint8_t** lastChunk,
                                          uint64_t* userValue);
        // A read without buffer; false refuses for now.
        virtual bool getReadBuffer(uioFileOperation* operation, void** buffer, uint64_t* userValue);
        // Hands the filled buffer over and gives the next; true without a buffer ends the stream.
        virtual bool getNextStreamBuffer(uioFileOperation* operation, void** buffer, uint64_t** size, uint8_t** lastChunk,
                                         uint64_t* userValue);
        // Once, on the thread that completed the operation.
        virtual void onCompleted(uioFileOperation* operation, uint64_t* userValue);
        virtual ~uioNotification();
    };

    // Owns a manual-reset event that onCompleted signals.
    class CC_API uioEventNotification : public uioNotification
    {
    public:
        uioEventNotification();
        ~uioEventNotification() override;

        void onCompleted(uioFileOperation* operation, uint64_t* userValue) override;
        // Waits without time limit for onCompleted.
        void wait();
        DAZE::PEvent& getEvent() { return m_event; }

    private:
        DAZE::PEvent m_event;
    };
}
