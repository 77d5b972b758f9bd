// wgaLevel and wgaLevelManager: the levels of each session, with their ids, their sessions and the
// active level of each session.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/Appli/AppliInterface/kriLevel.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PNode;
    class PObject;
    class PParser;
    class PStream;
}

namespace Korrin
{
    class uthAsyncResult;
    class wgaDetectionLevel;
    class wgaStreamingManager;
    class wgaTriggerManager;

    class KORRIN_API wgaLevel : public kriLevel
    {
    public:
        wgaLevel(uint32_t levelId, const char* fileName, uint32_t options, uint32_t sessionId);
        ~wgaLevel() override;
        wgaLevel(const wgaLevel&) = delete;
        wgaLevel& operator=(const wgaLevel&) = delete;

        // The level's own recursive lock (taken through wgaLevelLock).
        void lock() { m_lock.lock(); }
        void unlock() { m_lock.unlock(); }
        // The scene root: the object "root" of the level's database when it is a root node; null
        // without a database. The caller holds the level's lock.
        DAZE::PNode* getSceneRoot() const;
        // The root under which transient objects go: the scene root while the level has no transient
        // layer.
        DAZE::PNode* getTransientRoot() const;
        // Loads the level's database from a stream holding a scene file, registered under the name,
        // which becomes the level's file name. False for an empty name, when the level has a database
        // already, or when the load fails. The caller holds the level's lock.
        bool loadFromStream(DAZE::PStream* stream, const char* name);
        // Writes the level's database through the writer (which the save deletes) into the stream;
        // false when the level has no loaded database or the save fails. databaseId is the id the
        // caller passes along for the database (all ones for none).
        bool saveToStream(DAZE::PStream* stream, DAZE::PParser* writer, uint32_t databaseId);

        uint32_t getLevelId() const override { return m_levelId; }
        uint32_t getSessionId() const override { return m_sessionId; }
        uint32_t getOptions() const { return m_options; }
        uint32_t getDatabaseId() const { return m_databaseId; }
        void setDatabaseId(uint32_t id) { m_databaseId = id; }
        const CommonCore::ccString& getFileName() const { return m_fileName; }
        void setFileName(const char* name) { m_fileName = name; }
        bool isNewLevel() const { return m_isNew; }
        void setNewLevel(bool isNew) { m_isNew = isNew; }
        // The level's scene database while it is loaded, or null.
        DAZE::PDatabase* getDatabase() const;

        // ---- Per-level managers ----
        // Each is null until the world gives the level one; the level owns it from then on (a manager
        // given in place of another destroys the other) and destroys it with itself.
        wgaTriggerManager* getTriggerManager() const { return m_triggerManager; }
        void setTriggerManager(wgaTriggerManager* manager);
        wgaDetectionLevel* getDetectionLevel() const { return m_detectionLevel; }
        void setDetectionLevel(wgaDetectionLevel* detection);
        wgaStreamingManager* getStreamingManager() const { return m_streamingManager; }
        void setStreamingManager(wgaStreamingManager* manager);

        // ---- Deletion requests ----
        // None of the three takes a lock: the caller holds the level's lock or owns the level.
        // Queues the object for destruction; an object already queued stays queued once. Null is ignored.
        void requestDeleteObject(DAZE::PObject* object);
        // Destroys one queued object now: true when it was queued; false (and nothing destroyed) otherwise.
        bool processDeleteObject(DAZE::PObject* object, bool notify);
        // Destroys every queued object, the ones queued while it runs included, then lets the level's
        // detection finish its pending work. The number of objects destroyed.
        uint32_t processDeleteObjectRequests(bool notify);
        bool isDeleteRequested(const DAZE::PObject* object) const { return findDeleteRequest(object) != nullptr; }
        uint32_t getDeleteRequestCount() const;

    private:
        // A node of the delete-request list; the list's sentinel is a node without object.
        struct DeleteRequest
        {
            DeleteRequest* next;
            DeleteRequest* previous;
            DAZE::PObject* object;
        };

        DeleteRequest* findDeleteRequest(const DAZE::PObject* object) const;
        // Unlinks the request from the list and frees it.
        static void eraseDeleteRequest(DeleteRequest* request);
        // The destruction proper: the removal notice (kind 3, code 5) with notify for an object that is
        // not a scene node, then the object's deletion. A scene node goes with its subtree, so the
        // requests of the nodes below it are dropped first.
        void destroyObject(DAZE::PObject* object, bool notify);
        void dropRequestsBelow(const DAZE::PNode& node);

        uint32_t m_levelId;
        uint32_t m_sessionId;
        uint32_t m_options;
        uint32_t m_databaseId = 0;
        CommonCore::ccString m_fileName;
        bool m_isNew = false;
        DAZE::PCriticalSection m_lock;
        wgaTriggerManager* m_triggerManager = nullptr;
        wgaDetectionLevel* m_detectionLevel = nullptr;
        wgaStreamingManager* m_streamingManager = nullptr;
        DeleteRequest m_deleteRequests;
    };

    // Holds a level locked for its scope; holds nothing for an unknown level.
    class KORRIN_API wgaLevelLock
    {
    public:
        explicit wgaLevelLock(uint32_t levelId);
        explicit wgaLevelLock(wgaLevel& level);
        ~wgaLevelLock() { unlock(); }
        wgaLevelLock(const wgaLevelLock&) = delete;
        wgaLevelLock& operator=(const wgaLevelLock&) = delete;

        wgaLevel* getLevel() const { return m_level; }
        // Unlocks the held level now and forgets it.
        void unlock();

    private:
        wgaLevel* m_level = nullptr;
    };

    class KORRIN_API wgaLevelManager
    {
    public:
        static wgaLevelManager* s_instance;
        static wgaLevelManager* s_create();
        static void s_destroy();

        // Makes a level with the next level id and appends it to the level list.
        uint32_t createLevel(const char* fileName, uint32_t options, uint32_t sessionId);
        wgaLevel* getLevel(uint32_t levelId) const;
        // Unlinks the level, then destroys it once no holder is inside it; false for an unknown id.
        bool destroyLevel(uint32_t levelId);
        // "UnloadLevelOperation", started at once: a level that is still its session's active level is
        // not unloaded (result 0); otherwise its database is unloaded and the level destroyed (result the
        // level id; 0 for an unknown level). The flag and the next level are the world's own.
        uthAsyncResult* unloadLevel(uint32_t levelId, bool flag, uint32_t nextLevelId);
        // The level that holds the scene database with that id, or null.
        wgaLevel* getLevelFromDatabase(uint32_t databaseId) const;
        // Makes the level the session's active level: clears the session's first further level id,
        // tells the session's camera manager that the previous active level stops being active, stores
        // the level id as its active level and tells the camera manager that it is active. False for an
        // unknown level or session.
        bool setActiveLevel(uint32_t levelId, uint32_t sessionId);
        // The active level id of the session (0 for the calling thread's current one), 0 when none.
        uint32_t getActiveLevel(uint32_t sessionId) const;
        const CommonCore::ccVector<wgaLevel*>& getLevels() const { return m_levels; }

    private:
        wgaLevelManager();
        ~wgaLevelManager();

        CommonCore::ccVector<wgaLevel*> m_levels;
        // Guards the list: levels are made by asynchronous operations while the main thread looks them up.
        mutable DAZE::PCriticalSection m_listLock;
        static std::atomic<uint32_t> s_nextLevelId;
    };
}
