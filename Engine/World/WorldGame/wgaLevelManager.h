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
    class PNode;
    class PParser;
    class PStream;
}

namespace Korrin
{
    class uthAsyncResult;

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

    private:
        uint32_t m_levelId;
        uint32_t m_sessionId;
        uint32_t m_options;
        uint32_t m_databaseId = 0;
        CommonCore::ccString m_fileName;
        bool m_isNew = false;
        DAZE::PCriticalSection m_lock;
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
