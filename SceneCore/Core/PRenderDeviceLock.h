// PRenderDeviceLock: a scoped lock of the render device for the calling thread, over the platform
// device's recursive lock; it can be released early and taken again within the scope.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PRenderDeviceLock
    {
    public:
        // Takes the device lock for the thread (the caller's id; recorded, the lock is the caller's).
        explicit PRenderDeviceLock(uint32_t threadId);
        // Releases the lock when it is still held.
        ~PRenderDeviceLock();
        PRenderDeviceLock(const PRenderDeviceLock&) = delete;
        PRenderDeviceLock& operator=(const PRenderDeviceLock&) = delete;

        // Releases the lock before the end of the scope; nothing when it is not held.
        void unlockNow();
        // Takes it again after unlockNow; nothing when it is held.
        void lockAgain();
        bool isLocked() const { return m_locked; }
        uint32_t getThreadId() const { return m_threadId; }

    private:
        uint32_t m_threadId;
        bool m_locked = false;
    };
}
