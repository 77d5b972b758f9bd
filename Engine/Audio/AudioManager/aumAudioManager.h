// aumAudioManager: the audio manager, created by the start-up on the main thread and initialised by
// the asynchronous start-up (a failure destroys it). It needs a running sound engine: without one
// (always on Linux) its initialisation fails.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <mutex>

namespace DAZE
{
    class PDatabase;
}

namespace Korrin
{
    class uthTask;
    class wgaLevel;
    class urmResourceContext;

    class KORRIN_API aumAudioManager
    {
    public:
        static constexpr const char* kMusicInitEvent = "music_init";

        static aumAudioManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static aumAudioManager* s_create();
        // Shuts it down when initialised and destroys it.
        static void s_destroy();

        // True when the sound engine runs (aueWwiseEngine::s_exists); false otherwise.
        bool initialise();
        void shutdown();
        bool isInitialised() const { return m_initialised; }

        // Adds the music start resources to the locked "global" context (none of its own yet); false
        // when not initialised.
        bool addGlobalResources(urmResourceContext* context);
        // Posts an event (the start-up posts "music_init") to the sound engine; false when not
        // initialised or for a null name. The count of events posted is kept.
        bool postEvent(const char* eventName);
        uint32_t getPostedEventCount() const { return m_postedEvents; }

        // The media of a linked database holding audio media are registered once (the application's
        // database hook, on the loading threads); unregistered before the database unloads. A null
        // database is ignored.
        void registerMedia(const DAZE::PDatabase* database);
        void unregisterMedia(const DAZE::PDatabase* database);
        bool isMediaRegistered(uint32_t databaseId) const;
        uint32_t getMediaDatabaseCount() const;

        // ---- Frame ----
        // Inserts the audio tasks of the animate phase after the controllers task and before the
        // after-animate wait and the frame safeguard (given twice).
        void spawnTasks(wgaLevel* level, uthTask* controllers, uthTask* afterAnimate, uthTask* safeguard, uthTask* secondSafeguard);
        uint32_t getSpawnCount() const { return m_spawnCount; }

    private:
        uint32_t m_spawnCount = 0;
        aumAudioManager() = default;
        mutable std::mutex m_databasesLock;
        CommonCore::ccVector<uint32_t> m_mediaDatabases;
        bool m_initialised = false;
        uint32_t m_postedEvents = 0;
    };
}
