// wgaLevel and wgaLevelManager: the levels of each session, with their ids, their sessions and the
// active level of each session.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/Appli/AppliInterface/kriLevel.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <atomic>
#include <cstdint>

namespace Korrin
{
    class KORRIN_API wgaLevel : public kriLevel
    {
    public:
        wgaLevel(uint32_t levelId, const char* fileName, uint32_t options, uint32_t sessionId);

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
        // The level that holds the scene database with that id, or null.
        wgaLevel* getLevelFromDatabase(uint32_t databaseId) const;
        // Makes the level the session's active level: clears the session's first further level id and
        // stores the level id as its active level. False for an unknown level or session.
        bool setActiveLevel(uint32_t levelId, uint32_t sessionId);
        // The active level id of the session (0 for the calling thread's current one), 0 when none.
        uint32_t getActiveLevel(uint32_t sessionId) const;
        const CommonCore::ccVector<wgaLevel*>& getLevels() const { return m_levels; }

    private:
        wgaLevelManager() = default;
        ~wgaLevelManager();

        CommonCore::ccVector<wgaLevel*> m_levels;
        static std::atomic<uint32_t> s_nextLevelId;
    };
}
