// The base notification's trivial answers, and the event notification of the Sync calls.
#include "Common/UtilityFileIO/uioNotification.h"

namespace Korrin
{
    void uioNotification::onQueued(uioFileOperation*, uint64_t*) {}

    bool uioNotification::getFirstStreamBuffer(uioFileOperation*, void**, uint64_t**, uint8_t**, uint64_t*) { return false; }

    bool uioNotification::getReadBuffer(uioFileOperation*, void**, uint64_t*) { return false; }

    bool uioNotification::getNextStreamBuffer(uioFileOperation*, void** buffer, uint64_t** size, uint8_t** lastChunk, uint64_t*)
    {
        // Accepting without a buffer ends the stream.
        if (buffer != nullptr)
            *buffer = nullptr;
        if (size != nullptr)
            *size = nullptr;
        if (lastChunk != nullptr)
            *lastChunk = nullptr;
        return true;
    }

    void uioNotification::onCompleted(uioFileOperation*, uint64_t*) {}

    uioNotification::~uioNotification() = default;

    uioEventNotification::uioEventNotification() { m_event.initialize(); }

    uioEventNotification::~uioEventNotification() { m_event.terminate(); }

    void uioEventNotification::onCompleted(uioFileOperation*, uint64_t*) { DAZE::DAZEOS::setEvent(m_event.getRecord()); }

    void uioEventNotification::wait() { DAZE::DAZEOS::waitEvent(m_event.getRecord(), DAZE::kPInfinite); }
}
