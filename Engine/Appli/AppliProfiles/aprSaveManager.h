// aprSaveManager: the process-wide keeper of the saved-game list. Every save request of the game runs as
// an asynchronous operation on a thread of its own: create a saved game (with a screenshot of the next
// rendered frame), load one into a new level, delete one, list the saves, load their screenshots and
// dump them to the log folder. It also offers the level snapshots and level-state objects of whole
// levels. The platform layer derives it with its save device and the settings operations.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>
#include <string>

namespace CommonCore
{
    class ccMemoryStream;
}

namespace DAZE
{
    class PDatabase;
    class PMemoryStream;
}

namespace Korrin
{
    class aprPlayerProfile;
    class aprSaveDevice;
    class aprSavedGame;
    class uthAsyncOperation;
    class uthAsyncResult;

    // Slot numbers of create, load and delete (signed): 0 up to count - 1 index the list.
    enum ESaveSlot : int32_t
    {
        kSaveSlotNew = -1,       // a new numbered save (create only)
        kSaveSlotAutosaveA = -3, // autosave 1
        kSaveSlotAutosaveB = -4, // autosave 2
        kSaveSlotAutosaveC = -5, // autosave 3
        kSaveSlotQuick = -6,     // quicksave
    };

    // The compatibility report of checkSavedGame.
    struct aprSSaveCheckReport
    {
        bool tooNew = false;         // the save's format is newer than this system writes
        bool localLibraries = false; // an older save while the local data folder holds ".sli" libraries
    };

    class KORRIN_API aprSaveManager : public wgaEventListener
    {
    public:
        // The screenshot of a save.
        static constexpr uint32_t kScreenshotWidth = 320;
        static constexpr uint32_t kScreenshotHeight = 176;
        // Initial capacities of the memory streams of a create.
        static constexpr uint32_t kCreateStreamCapacity = 10240;
        // A screenshot database is a small scene file: its decompressed size is bounded so that a save
        // file cannot make a load allocate without limit.
        static constexpr uint32_t kMaxScreenshotSceneSize = 16u << 20;
        // The same for the level scene file of a save's data.
        static constexpr uint32_t kMaxSaveDataSize = 512u << 20;
        // Name of the levels made by loading a save; a decimal counter follows.
        static constexpr const char* kLoadedLevelPrefix = "level_loaded_gameSession";
        // Answer of findFirstReadableSavedGame and the platform query when there is nothing.
        static constexpr uint32_t kNone = 0xFFFFFFFFu;

        static aprSaveManager* s_instance;
        // Destroys the instance and clears s_instance; nothing when there is none.
        static void s_destroy();

        // Destroys every record (releasing its screenshot), the save device and the in-memory save.
        ~aprSaveManager() override;

        // ---- Virtual operations ----
        void onEvent(const kriEvent& event) override;
        // True.
        virtual bool initialise();
        // Once per frame: a pending screenshot operation that is done is released.
        virtual void update();
        // Writes and reads the player's settings (the platform's operations).
        virtual uthAsyncResult* saveProfileSettings(aprPlayerProfile* profile) = 0;
        virtual uthAsyncResult* loadProfileSettings(aprPlayerProfile* profile) = 0;
        // Takes display values over into the graphics configuration; null here.
        virtual uthAsyncResult* saveGraphicsSettings(uint32_t width, uint32_t height, uint32_t refreshNumerator,
                                                     uint32_t refreshDenominator, uint32_t monitor, uint32_t displayMode, uint32_t unused);
        // Platform hooks and requests that no platform of this system gives behaviour.
        virtual void platformHook1(uint64_t argument);
        virtual uthAsyncResult* platformRequest2(uint64_t first, uint64_t second); // an immediate result 1
        virtual void platformHook0();
        // See the operations below.
        virtual uthAsyncResult* loadSavedGame(aprPlayerProfile* profile, uint32_t playthroughId, int32_t slot, uint32_t* outLevelId);
        virtual uthAsyncResult* enumerateSavedGames(aprPlayerProfile* profile);
        // Index of the first record in list order that is not unreadable; kNone when none.
        virtual uint32_t findFirstReadableSavedGame() const;
        virtual uthAsyncResult* platformRequest1(uint64_t argument); // an immediate result 0
        virtual uint32_t platformQuery(uint64_t argument);           // kNone

        // ---- Saved games ----

        // Creates a save in the slot (an index below the count, kSaveSlotNew or a special slot) from
        // the save data (owned by the manager from now on) and the game's 120-byte description block.
        // The screenshot of the next rendered frame is taken first; the operation
        // "CreateSavedGameOperation" starts when the copy is done. An immediate result 1 (save data
        // released) when the slot is not one of those, or the screenshot cannot be arranged.
        uthAsyncResult* createSavedGame(aprPlayerProfile* profile, int32_t slot, DAZE::PMemoryStream* saveData, const uint8_t* description);
        // "DeleteSavedGameOperation", started at once.
        uthAsyncResult* deleteSavedGame(aprPlayerProfile* profile, uint32_t playthroughId, int32_t slot);
        // "LoadScreenshotsOperation" over the first count records, started at once and kept as the
        // pending operation, which later operations wait for.
        uthAsyncResult* loadScreenshots(aprPlayerProfile* profile, uint32_t count);
        // Writes a copy of every save into the log folder as "ConsoleSave_..." (enumerating first when
        // the list is empty) and waits for it.
        void dumpSavedGames(aprPlayerProfile* profile);
        // Releases the screenshot database of every record; the records stay.
        void releaseScreenshots();

        uint32_t getSavedGameCount() const { return m_savedGames.size(); }
        // The record at the index; null past the end.
        const aprSavedGame* getSavedGame(uint32_t index) const;
        // Whether a quicksave of the playthrough exists.
        bool hasQuicksave(uint32_t playthroughId) const;
        // True when the record is neither too new nor an older save while local libraries are present.
        bool checkSavedGame(const aprSavedGame& record, aprSSaveCheckReport& report) const;

        // The save data of the last autosave (none in this system unless set here).
        void setInMemorySave(DAZE::PMemoryStream* stream);
        void clearInMemorySave();
        bool hasInMemorySave() const { return m_inMemorySave != nullptr; }

        // ---- Level snapshots and level states ----

        // The level's database written into a new memory stream as a binary scene file of the save
        // element types; null when no level has that id. The caller owns the stream.
        DAZE::PMemoryStream* snapshotLevel(uint32_t levelId, bool withDatabaseId);
        // Snapshots the level and loads the snapshot as a new level of the level's session.
        bool duplicateLevel(uint32_t levelId, uint32_t* outLevelId);
        // The level manager's unload operation of the level.
        uthAsyncResult* unloadLevel(uint32_t levelId);
        // Results of storeLevelState and restoreLevelState.
        static constexpr uint32_t kLevelStateDone = 0;
        static constexpr uint32_t kLevelStateNoObject =
            2; // not made or added (store), missing or of another type (restore); also a null database
        static constexpr uint32_t kLevelStateFailed = 3; // the object did not store or restore the state
        // Keeps the state of the source database, compressed, in the level-state object of its name in
        // the container (reused when there is one, made and added otherwise).
        uint32_t storeLevelState(DAZE::PDatabase* source, DAZE::PDatabase* container, uint32_t flag);
        // Gives the source database the state kept in the container's level-state object of its name.
        uint32_t restoreLevelState(DAZE::PDatabase* source, DAZE::PDatabase* container, uint32_t flag);
        // Destroys every "LEVELSTATE" object of the database; 0.
        uint32_t removeLevelStates(DAZE::PDatabase* database);
        // The name of the level-state object of a source database: its name without extension, and
        // "_pre_resources" when flag is 0.
        static std::string s_makeLevelStateName(const char* databaseName, uint32_t flag);

        // ---- Helpers shared with the operations ----

        aprSaveDevice* getDevice() const { return m_device; }
        CommonCore::ccVector<aprSavedGame*>& getSavedGames() { return m_savedGames; }
        // The pending screenshot operation with one more reference (the caller releases it), or null.
        uthAsyncResult* takeDependency() const;
        // Playthroughs newest first, and within a playthrough saves newest first.
        void regroup();
        // The index of the record of a special slot's kind and that playthrough; kNone when none.
        uint32_t findSpecialRecord(uint32_t playthroughId, int32_t slot) const;
        // Destroys a record, releasing its screenshot.
        static void s_destroyRecord(aprSavedGame* record);
        static void s_releaseScreenshot(aprSavedGame& record);
        // Slot kind of a special slot (-3 -> 1 ... -6 -> 4; 0 for any other) and the slot of a kind (-1
        // outside 1..4).
        static uint32_t s_kindOfSlot(int32_t slot);
        static int32_t s_slotOfKind(uint32_t kind);
        static bool s_isSpecialSlot(int32_t slot) { return s_kindOfSlot(slot) != 0; }
        // The playthrough id of a record (the first field of its description block).
        static uint32_t s_getPlaythroughId(const aprSavedGame& record);
        // Where dumps go: false when there is no log output folder.
        virtual bool getLogOutputFolder(std::string& folder) const;
        // The level-loading counter of the loaded levels' names.
        static uint32_t s_nextLoadedLevelNumber();

        // The element types a level snapshot keeps.
        static const char* const kSnapshotElements[];
        static const uint32_t kSnapshotElementCount;

    protected:
        // The manager owns the device from now on and becomes s_instance.
        explicit aprSaveManager(aprSaveDevice* device);

    private:
        // Loads a save's data stream (owned by the call) as a new level of session 1000.
        friend class aprLoadSavedGameOperation;

        CommonCore::ccVector<aprSavedGame*> m_savedGames;
        DAZE::PMemoryStream* m_inMemorySave = nullptr;
        aprSaveDevice* m_device = nullptr;
        uthAsyncResult* m_pendingOperation = nullptr;
    };

    // Loads a stream holding a binary scene file as a new level named after the loaded-level counter in
    // the session, and destroys the stream. The new level's id, 0 on failure (the level is then removed).
    KORRIN_API uint32_t aprLoadLevelFromStream(DAZE::PMemoryStream* stream, uint32_t sessionId);
}
