// The save manager: the saved-game list and its asynchronous operations.
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Appli/AppliProfiles/aprImmediateResult.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/Appli/AppliProfiles/aprSaveDevice.h"
#include "Engine/Appli/AppliProfiles/aprSavedGame.h"
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/File/pltFile.h"
#include "ProfilesPC/aprSaveFileFormat.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTexture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace Korrin
{
    aprSaveManager* aprSaveManager::s_instance = nullptr;

    namespace
    {
        std::atomic<uint32_t> s_loadedLevelCounter{0};

        // The fields every save operation carries: the dependency (one reference), the profile (one
        // reference) and the manager whose device and list it works on.
        class aprSaveOperation : public uthAsyncOperation
        {
        public:
            aprSaveOperation(const char* name, aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency)
                : uthAsyncOperation(name), m_manager(manager), m_profile(profile), m_dependency(dependency)
            {
            }
            ~aprSaveOperation() override { uthAsyncResult::s_release(m_dependency); }

        protected:
            // Waits for the dependency, then lets go of it.
            void waitForDependency()
            {
                if (m_dependency == nullptr)
                    return;
                m_dependency->wait();
                uthAsyncResult* dependency = m_dependency;
                m_dependency = nullptr;
                dependency->release();
            }

            aprSaveManager& m_manager;
            aprSmartPointer<aprPlayerProfile> m_profile;

        private:
            uthAsyncResult* m_dependency;
        };

        // Reads a whole save through the device; 0, or the device's error.
        uint32_t readWholeSave(aprSaveManager& manager, aprPlayerProfile* profile, const aprSavedGame& record,
                               CommonCore::ccMemoryStream& bytes)
        {
            return manager.getDevice()->read(profile, bytes, record, 0, 0);
        }

        void releaseThumbnail(uint32_t databaseId)
        {
            if (databaseId != 0 && dreThumbnailManager::s_instance != nullptr)
                dreThumbnailManager::s_instance->releaseDatabase(databaseId);
        }

        // ---- Create ----

        class aprCreateSavedGameOperation final : public aprSaveOperation
        {
        public:
            aprCreateSavedGameOperation(aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency, int32_t slot,
                                        DAZE::PMemoryStream* saveData, const uint8_t* description, uint32_t screenshotId,
                                        DAZE::PTexture* texture)
                : aprSaveOperation("CreateSavedGameOperation", manager, profile, dependency), m_slot(slot), m_saveData(saveData),
                  m_screenshotId(screenshotId), m_texture(texture)
            {
                std::memcpy(m_description, description, kSaveDescriptionSize);
            }
            ~aprCreateSavedGameOperation() override { delete m_saveData; }

            // The render side's copy-done callback: the operation starts, and the reference the pending
            // copy held is dropped.
            static void s_onCopyDone(void* argument)
            {
                aprCreateSavedGameOperation* operation = static_cast<aprCreateSavedGameOperation*>(argument);
                operation->start(0, PRIORITY_NORMAL);
                operation->release();
            }

            uint32_t execute() override
            {
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                waitForDependency();
                uint32_t result = build();
                if (m_screenshotId != 0)
                {
                    releaseThumbnail(m_screenshotId);
                    m_screenshotId = 0;
                }
                m_manager.getDevice()->setScreenshot(nullptr);
                return result;
            }

        private:
            void dropSaveData()
            {
                delete m_saveData;
                m_saveData = nullptr;
            }

            uint32_t build()
            {
                // The screenshot database as a compressed binary scene file.
                CommonCore::ccMemoryStream screenshot;
                {
                    DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(m_screenshotId, false);
                    if (database == nullptr)
                    {
                        dropSaveData();
                        return 1;
                    }
                    DAZE::PMemoryStream scene(aprSaveManager::kCreateStreamCapacity, true);
                    bool saved = database->save(&scene, true) == DAZE::PE_NO_ERROR && scene.size() <= 0xFFFFFFFFu &&
                                 compressSaveStream(scene.getBuffer(), static_cast<uint32_t>(scene.size()), screenshot);
                    DAZE::PLinkResolver::releaseWriteLock(database);
                    if (!saved)
                    {
                        dropSaveData();
                        return 1;
                    }
                }

                // The save data, compressed; the game's stream is not needed afterwards.
                CommonCore::ccMemoryStream data;
                bool compressed = m_saveData != nullptr && m_saveData->size() <= 0xFFFFFFFFu &&
                                  compressSaveStream(m_saveData->getBuffer(), static_cast<uint32_t>(m_saveData->size()), data);
                dropSaveData();
                if (!compressed)
                    return 1;

                // The record: the existing one of a special slot or an index, else a new one.
                CommonCore::ccVector<aprSavedGame*>& list = m_manager.getSavedGames();
                uint32_t playthroughId;
                std::memcpy(&playthroughId, m_description, sizeof(playthroughId));
                aprSavedGame* record = nullptr;
                bool isNew = false;
                bool special = aprSaveManager::s_isSpecialSlot(m_slot);
                if (special)
                {
                    uint32_t index = m_manager.findSpecialRecord(playthroughId, m_slot);
                    if (index != aprSaveManager::kNone)
                        record = list[index];
                    else
                    {
                        record = m_manager.getDevice()->createRecord(playthroughId, aprSaveManager::s_kindOfSlot(m_slot));
                        isNew = true;
                    }
                }
                else if (m_slot == kSaveSlotNew)
                {
                    record = m_manager.getDevice()->createRecord(playthroughId, kSaveSlotNumbered);
                    isNew = true;
                }
                else if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < list.size())
                    record = list[static_cast<uint32_t>(m_slot)];
                if (record == nullptr)
                    return 1;
                m_manager.getDevice()->describeRecord(*record, m_description, special);

                uint64_t timeStamp = static_cast<uint64_t>(Platform::preciseSystemFileTime());
                uint32_t kind = special ? aprSaveManager::s_kindOfSlot(m_slot) : (isNew ? uint32_t(kSaveSlotNumbered) : record->m_slotKind);
                aprSSaveHeader header = makeSaveHeader(timeStamp, m_description, data.getSize(), kind);
                makeSavedGameRecord(*record, header);
                // The whole block is the record's: the game's description as handed over.
                std::memcpy(record->m_description, m_description, kSaveDescriptionSize);

                CommonCore::ccMemoryStream file;
                uint32_t result = 1;
                if (assembleSaveFile(file, header, data.getBuffer(), data.getSize(), screenshot.getBuffer(), screenshot.getSize()))
                {
                    m_manager.getDevice()->setScreenshot(m_texture);
                    result = m_manager.getDevice()->write(m_profile.get(), file, *record);
                }
                if (result == 0)
                {
                    if (isNew)
                        list.push_back(record);
                    m_manager.regroup();
                }
                else if (isNew)
                    aprSaveManager::s_destroyRecord(record);
                else
                    record->m_unreadable = true;
                return result;
            }

            int32_t m_slot;
            DAZE::PMemoryStream* m_saveData;
            uint8_t m_description[kSaveDescriptionSize];
            uint32_t m_screenshotId;
            DAZE::PTexture* m_texture;
        };

        // ---- Load ----

        class aprLoadSavedGameOperationImpl final : public aprSaveOperation
        {
        public:
            // From a record (inMemory null) or from the in-memory save's bytes.
            aprLoadSavedGameOperationImpl(const char* name, aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency,
                                          const aprSavedGame* record, const DAZE::PMemoryStream* inMemory, uint32_t* outLevelId)
                : aprSaveOperation(name, manager, profile, dependency), m_record(record), m_outLevelId(outLevelId)
            {
                if (inMemory != nullptr)
                    m_inMemory.assign(inMemory->getBuffer(), inMemory->getBuffer() + inMemory->size());
            }

            uint32_t execute() override
            {
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                waitForDependency();
                // The decompressed save data; the level is loaded from a stream over it before it goes.
                CommonCore::ccMemoryStream data;
                DAZE::PMemoryStream* stream = nullptr;
                if (m_record != nullptr)
                {
                    CommonCore::ccMemoryStream bytes;
                    uint32_t error = readWholeSave(m_manager, m_profile.get(), *m_record, bytes);
                    if (error != 0)
                        return error;
                    aprSSaveHeader header;
                    aprSSaveFileLayout layout;
                    if (!locateSaveFile(bytes.getBuffer(), bytes.getSize(), header, layout))
                        return 1;
                    // The save data is a gzip stream of the level's scene file.
                    if (layout.dataSize == 0 ||
                        !decompressSaveStream(bytes.getBuffer() + layout.dataOffset, static_cast<uint32_t>(layout.dataSize),
                                              aprSaveManager::kMaxSaveDataSize, data))
                        return 1;
                    // A read-only stream over the decompressed bytes: they are not copied once more.
                    stream = new (std::nothrow) DAZE::PMemoryStream(const_cast<uint8_t*>(data.getBuffer()), data.getSize(), false, true);
                    if (stream == nullptr)
                        return 1;
                }
                else
                {
                    // A read-only stream over this operation's copy of the in-memory save.
                    stream = new (std::nothrow) DAZE::PMemoryStream(m_inMemory.data(), m_inMemory.size(), false, true);
                    if (stream == nullptr)
                        return 1;
                }
                uint32_t levelId = aprLoadLevelFromStream(stream, amaSessionManager::kMainSessionId);
                if (levelId == 0)
                    return 1;
                if (m_outLevelId != nullptr)
                    *m_outLevelId = levelId;
                return 0;
            }

        private:
            const aprSavedGame* m_record;
            std::vector<uint8_t> m_inMemory;
            uint32_t* m_outLevelId;
        };

        // ---- Delete ----

        class aprDeleteSavedGameOperation final : public aprSaveOperation
        {
        public:
            aprDeleteSavedGameOperation(aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency,
                                        uint32_t playthroughId, int32_t slot)
                : aprSaveOperation("DeleteSavedGameOperation", manager, profile, dependency), m_playthroughId(playthroughId), m_slot(slot)
            {
            }

            uint32_t execute() override
            {
                waitForDependency();
                CommonCore::ccVector<aprSavedGame*>& list = m_manager.getSavedGames();
                uint32_t index = aprSaveManager::kNone;
                if (aprSaveManager::s_isSpecialSlot(m_slot))
                    index = m_manager.findSpecialRecord(m_playthroughId, m_slot);
                else if (m_slot >= 0 && static_cast<uint32_t>(m_slot) < list.size())
                    index = static_cast<uint32_t>(m_slot);
                if (index == aprSaveManager::kNone)
                    return 1;
                aprSavedGame* record = list[index];
                uint32_t error = m_manager.getDevice()->deleteSave(m_profile.get(), *record);
                if (error != 0)
                    return error;
                list.removeAt(index);
                aprSaveManager::s_destroyRecord(record);
                m_manager.regroup();
                return 0;
            }

        private:
            uint32_t m_playthroughId;
            int32_t m_slot;
        };

        // ---- Enumerate ----

        class aprEnumerateSavedGamesOperation final : public aprSaveOperation
        {
        public:
            aprEnumerateSavedGamesOperation(aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency)
                : aprSaveOperation("EnumerateSavedGamesOperation", manager, profile, dependency)
            {
            }

            uint32_t execute() override
            {
                waitForDependency();
                CommonCore::ccVector<aprSavedGame*>& list = m_manager.getSavedGames();
                for (aprSavedGame* record : list)
                    aprSaveManager::s_destroyRecord(record);
                list.clear();
                uint32_t error = m_manager.getDevice()->enumerate(m_profile.get(), list);
                if (error != 0)
                    return error;
                m_manager.regroup();
                return 0;
            }
        };

        // ---- Screenshots ----

        class aprLoadScreenshotsOperation final : public aprSaveOperation
        {
        public:
            aprLoadScreenshotsOperation(aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency, uint32_t count)
                : aprSaveOperation("LoadScreenshotsOperation", manager, profile, dependency), m_count(count)
            {
            }

            uint32_t execute() override
            {
                waitForDependency();
                m_manager.releaseScreenshots();
                CommonCore::ccVector<aprSavedGame*>& list = m_manager.getSavedGames();
                uint32_t count = std::min(m_count, list.size());
                for (uint32_t i = 0; i < count; ++i)
                {
                    aprSavedGame& record = *list[i];
                    record.m_screenshot = record.m_unreadable ? 0 : loadScreenshot(record);
                }
                return 0;
            }

        private:
            uint32_t loadScreenshot(const aprSavedGame& record)
            {
                CommonCore::ccMemoryStream bytes;
                if (readWholeSave(m_manager, m_profile.get(), record, bytes) != 0)
                    return 0;
                aprSSaveHeader header;
                aprSSaveFileLayout layout;
                if (!locateSaveFile(bytes.getBuffer(), bytes.getSize(), header, layout) || layout.screenshotSize == 0)
                    return 0;
                CommonCore::ccMemoryStream scene;
                if (!decompressSaveStream(bytes.getBuffer() + layout.screenshotOffset, static_cast<uint32_t>(layout.screenshotSize),
                                          aprSaveManager::kMaxScreenshotSceneSize, scene))
                    return 0;
                dreThumbnailManager* thumbnails = dreThumbnailManager::s_instance;
                uint32_t id = thumbnails != nullptr ? thumbnails->allocateDatabaseId() : 0;
                if (id == 0)
                    return 0;
                DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
                bool loaded = false;
                if (database != nullptr)
                {
                    DAZE::PMemoryStream stream(const_cast<uint8_t*>(scene.getBuffer()), scene.getSize(), false, true);
                    loaded = database->load(&stream, &DAZE::PLinkResolverLoadHandler::s_instance, true) == DAZE::PE_NO_ERROR;
                    if (loaded)
                        database->setFullyLoaded();
                    DAZE::PLinkResolver::releaseWriteLock(database);
                }
                if (!loaded)
                {
                    thumbnails->releaseDatabase(id);
                    return 0;
                }
                return id;
            }

            uint32_t m_count;
        };

        // ---- Dump ----

        class aprDumpSaveToFileOperation final : public aprSaveOperation
        {
        public:
            aprDumpSaveToFileOperation(aprSaveManager& manager, aprPlayerProfile* profile, uthAsyncResult* dependency)
                : aprSaveOperation("DumpSaveToFile", manager, profile, dependency)
            {
            }

            uint32_t execute() override
            {
                waitForDependency();
                std::string folder;
                if (!m_manager.getLogOutputFolder(folder))
                    return 1;
                for (aprSavedGame* record : m_manager.getSavedGames())
                {
                    CommonCore::ccMemoryStream bytes;
                    if (readWholeSave(m_manager, m_profile.get(), *record, bytes) != 0)
                        return 1;
                    // The name is made from the file's own header.
                    aprSSaveHeader header;
                    uint32_t headerLength = 0;
                    if (!readSaveHeader(bytes.getBuffer(), bytes.getSize(), headerLength, header))
                        return 1;
                    aprSavedGame named;
                    makeSavedGameRecord(named, header);
                    std::string path = folder + "/" + makeSaveDumpFileName(named);
                    if (!writeWholeFile(path, bytes))
                        return 1;
                }
                return 0;
            }

        private:
            static bool writeWholeFile(const std::string& path, const CommonCore::ccMemoryStream& bytes)
            {
                Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericWrite, Platform::kFileOpenAlways);
                if (file == Platform::kInvalidFileHandle)
                    return false;
                uint32_t written = 0;
                bool ok = Platform::setEndOfFile(file);
                ok = ok && (bytes.getSize() == 0 ||
                            (Platform::writeFile(file, bytes.getBuffer(), bytes.getSize(), &written) && written == bytes.getSize()));
                ok = Platform::closeFile(file) && ok;
                return ok;
            }
        };
    }

    // ---- Loading a level from a stream ----

    uint32_t aprSaveManager::s_nextLoadedLevelNumber() { return s_loadedLevelCounter.fetch_add(1); }

    uint32_t aprLoadLevelFromStream(DAZE::PMemoryStream* stream, uint32_t sessionId)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (levels == nullptr)
        {
            delete stream;
            return 0;
        }
        CommonCore::ccString name(aprSaveManager::kLoadedLevelPrefix);
        name += static_cast<unsigned int>(aprSaveManager::s_nextLoadedLevelNumber());
        uint32_t levelId = levels->createLevel(name.c_str(), 0, sessionId);
        bool loaded = false;
        {
            wgaLevelLock lock(levelId);
            wgaLevel* level = lock.getLevel();
            loaded = level != nullptr && level->loadFromStream(stream, name.c_str());
        }
        delete stream;
        if (!loaded)
        {
            // A level that did not load holds nothing: it does not stay in the level list.
            levels->destroyLevel(levelId);
            return 0;
        }
        return levelId;
    }

    // ---- The manager ----

    aprSaveManager::aprSaveManager(aprSaveDevice* device) : m_device(device) { s_instance = this; }

    aprSaveManager::~aprSaveManager()
    {
        // A screenshot load still running works on this manager's list: it ends first.
        if (m_pendingOperation != nullptr)
            m_pendingOperation->wait();
        for (aprSavedGame* record : m_savedGames)
            s_destroyRecord(record);
        m_savedGames.clear();
        delete m_device;
        m_device = nullptr;
        clearInMemorySave();
        uthAsyncResult::s_release(m_pendingOperation);
        m_pendingOperation = nullptr;
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprSaveManager::s_destroy()
    {
        aprSaveManager* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

    void aprSaveManager::onEvent(const kriEvent&) {}

    bool aprSaveManager::initialise() { return true; }

    void aprSaveManager::update()
    {
        if (m_pendingOperation != nullptr && m_pendingOperation->isDone())
        {
            uthAsyncResult* pending = m_pendingOperation;
            m_pendingOperation = nullptr;
            pending->release();
        }
    }

    uthAsyncResult* aprSaveManager::saveGraphicsSettings(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
    {
        return nullptr;
    }

    void aprSaveManager::platformHook1(uint64_t) {}

    uthAsyncResult* aprSaveManager::platformRequest2(uint64_t, uint64_t) { return aprImmediateResult::s_create(1); }

    void aprSaveManager::platformHook0() {}

    uthAsyncResult* aprSaveManager::platformRequest1(uint64_t) { return aprImmediateResult::s_create(0); }

    uint32_t aprSaveManager::platformQuery(uint64_t) { return kNone; }

    uthAsyncResult* aprSaveManager::takeDependency() const
    {
        if (m_pendingOperation != nullptr)
            m_pendingOperation->addRef();
        return m_pendingOperation;
    }

    uint32_t aprSaveManager::s_kindOfSlot(int32_t slot)
    {
        switch (slot)
        {
        case kSaveSlotAutosaveA:
            return kSaveSlotAutosave1;
        case kSaveSlotAutosaveB:
            return kSaveSlotAutosave2;
        case kSaveSlotAutosaveC:
            return kSaveSlotAutosave3;
        case kSaveSlotQuick:
            return kSaveSlotQuicksave;
        default:
            return 0;
        }
    }

    int32_t aprSaveManager::s_slotOfKind(uint32_t kind)
    {
        switch (kind)
        {
        case kSaveSlotAutosave1:
            return kSaveSlotAutosaveA;
        case kSaveSlotAutosave2:
            return kSaveSlotAutosaveB;
        case kSaveSlotAutosave3:
            return kSaveSlotAutosaveC;
        case kSaveSlotQuicksave:
            return kSaveSlotQuick;
        default:
            return kSaveSlotNew;
        }
    }

    uint32_t aprSaveManager::s_getPlaythroughId(const aprSavedGame& record)
    {
        uint32_t id;
        std::memcpy(&id, record.m_description, sizeof(id));
        return id;
    }

    uint32_t aprSaveManager::findSpecialRecord(uint32_t playthroughId, int32_t slot) const
    {
        uint32_t kind = s_kindOfSlot(slot);
        if (kind == 0)
            return kNone;
        for (uint32_t i = 0; i < m_savedGames.size(); ++i)
        {
            const aprSavedGame& record = *m_savedGames[i];
            if (record.m_slotKind == kind && s_getPlaythroughId(record) == playthroughId)
                return i;
        }
        return kNone;
    }

    void aprSaveManager::s_releaseScreenshot(aprSavedGame& record)
    {
        releaseThumbnail(record.m_screenshot);
        record.m_screenshot = 0;
    }

    void aprSaveManager::s_destroyRecord(aprSavedGame* record)
    {
        if (record == nullptr)
            return;
        s_releaseScreenshot(*record);
        delete record;
    }

    void aprSaveManager::regroup()
    {
        std::vector<aprSavedGame*> sorted(m_savedGames.begin(), m_savedGames.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const aprSavedGame* a, const aprSavedGame* b)
                         {
                             uint32_t idA = s_getPlaythroughId(*a);
                             uint32_t idB = s_getPlaythroughId(*b);
                             if (idA != idB)
                                 return idA < idB;
                             return a->m_sortTime > b->m_sortTime;
                         });
        // Groups of one playthrough, as [first, end) ranges of the sorted records.
        struct Group
        {
            std::size_t first;
            std::size_t end;
        };
        std::vector<Group> groups;
        for (std::size_t i = 0; i < sorted.size();)
        {
            std::size_t end = i + 1;
            while (end < sorted.size() && s_getPlaythroughId(*sorted[end]) == s_getPlaythroughId(*sorted[i]))
                ++end;
            groups.push_back(Group{i, end});
            i = end;
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [&sorted](const Group& a, const Group& b) { return sorted[a.first]->m_sortTime > sorted[b.first]->m_sortTime; });
        uint32_t at = 0;
        for (const Group& group : groups)
            for (std::size_t i = group.first; i < group.end; ++i)
                m_savedGames[at++] = sorted[i];
    }

    uint32_t aprSaveManager::findFirstReadableSavedGame() const
    {
        for (uint32_t i = 0; i < m_savedGames.size(); ++i)
            if (!m_savedGames[i]->m_unreadable)
                return i;
        return kNone;
    }

    const aprSavedGame* aprSaveManager::getSavedGame(uint32_t index) const
    {
        return index < m_savedGames.size() ? m_savedGames[index] : nullptr;
    }

    bool aprSaveManager::hasQuicksave(uint32_t playthroughId) const { return findSpecialRecord(playthroughId, kSaveSlotQuick) != kNone; }

    bool aprSaveManager::checkSavedGame(const aprSavedGame& record, aprSSaveCheckReport& report) const
    {
        report.tooNew = record.m_formatVersion > kSaveFormatVersion;
        report.localLibraries = false;
        if (record.m_formatVersion < kSaveFormatVersion && amaEnvironment::s_instance != nullptr)
        {
            uprDirectory* local = amaEnvironment::s_instance->getLocalDataSource();
            if (local != nullptr)
            {
                CommonCore::ccVector<const char*> names;
                local->listFiles(".sli", names);
                report.localLibraries = names.size() != 0;
            }
        }
        return !report.tooNew && !report.localLibraries;
    }

    void aprSaveManager::setInMemorySave(DAZE::PMemoryStream* stream)
    {
        if (stream == m_inMemorySave)
            return;
        clearInMemorySave();
        m_inMemorySave = stream;
    }

    void aprSaveManager::clearInMemorySave()
    {
        DAZE::PMemoryStream* stream = m_inMemorySave;
        m_inMemorySave = nullptr;
        delete stream;
    }

    void aprSaveManager::releaseScreenshots()
    {
        for (aprSavedGame* record : m_savedGames)
            s_releaseScreenshot(*record);
    }

    bool aprSaveManager::getLogOutputFolder(std::string&) const { return false; }

    uthAsyncResult* aprSaveManager::createSavedGame(aprPlayerProfile* profile, int32_t slot, DAZE::PMemoryStream* saveData,
                                                    const uint8_t* description)
    {
        // Only these slots are saved into; an index must name a record of the list.
        bool validSlot = slot == kSaveSlotNew || s_isSpecialSlot(slot) || (slot >= 0 && static_cast<uint32_t>(slot) < m_savedGames.size());
        if (!validSlot || description == nullptr)
        {
            delete saveData;
            return aprImmediateResult::s_create(1);
        }
        if (slot == kSaveSlotAutosaveA || slot == kSaveSlotAutosaveB || slot == kSaveSlotAutosaveC)
            clearInMemorySave();

        dreThumbnailManager* thumbnails = dreThumbnailManager::s_instance;
        dreRenderTargetManager* targets = dreRenderTargetManager::s_instance;
        uint32_t screenshotId = thumbnails != nullptr ? thumbnails->createTextureDatabase(kScreenshotWidth, kScreenshotHeight) : 0;
        DAZE::PDatabase* database = screenshotId != 0 ? DAZE::PLinkResolver::writeLock(screenshotId, false) : nullptr;
        DAZE::PTexture* texture = database != nullptr ? dreThumbnailManager::s_getTexture(database) : nullptr;
        aprCreateSavedGameOperation* operation = nullptr;
        bool requested = false;
        if (texture != nullptr && targets != nullptr)
        {
            operation =
                new aprCreateSavedGameOperation(*this, profile, takeDependency(), slot, saveData, description, screenshotId, texture);
            saveData = nullptr;
            // The pending copy holds a reference until its callback has started the operation.
            operation->addRef();
            requested = targets->requestCopy(texture, 1, 0, 0, &aprCreateSavedGameOperation::s_onCopyDone, operation) == 0;
            if (!requested)
                operation->release();
        }
        if (database != nullptr)
            DAZE::PLinkResolver::releaseWriteLock(database);
        if (!requested)
        {
            if (operation != nullptr)
                operation->release(); // never started: frees the save data with it
            delete saveData;
            releaseThumbnail(screenshotId);
            return aprImmediateResult::s_create(1);
        }
        return operation;
    }

    uthAsyncResult* aprSaveManager::loadSavedGame(aprPlayerProfile* profile, uint32_t playthroughId, int32_t slot, uint32_t* outLevelId)
    {
        const char* name = "LoadSavedGameOperation";
        const aprSavedGame* record = nullptr;
        const DAZE::PMemoryStream* inMemory = nullptr;
        if (slot == kSaveSlotQuick)
        {
            uint32_t index = findSpecialRecord(playthroughId, slot);
            if (index == kNone)
                return aprImmediateResult::s_create(1);
            record = m_savedGames[index];
        }
        else if (slot == kSaveSlotAutosaveA || slot == kSaveSlotAutosaveB || slot == kSaveSlotAutosaveC)
        {
            // Autosaves load from the in-memory copy; without one the device has nothing to serve.
            if (m_inMemorySave == nullptr)
                return aprImmediateResult::s_create(1);
            inMemory = m_inMemorySave;
            name = "LoadSavedGameOperation-InMemory";
        }
        else if (slot >= 0 && static_cast<uint32_t>(slot) < m_savedGames.size())
            record = m_savedGames[static_cast<uint32_t>(slot)];
        else
            return aprImmediateResult::s_create(1);
        aprLoadSavedGameOperationImpl* operation =
            new aprLoadSavedGameOperationImpl(name, *this, profile, takeDependency(), record, inMemory, outLevelId);
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        return operation;
    }

    uthAsyncResult* aprSaveManager::deleteSavedGame(aprPlayerProfile* profile, uint32_t playthroughId, int32_t slot)
    {
        aprDeleteSavedGameOperation* operation = new aprDeleteSavedGameOperation(*this, profile, takeDependency(), playthroughId, slot);
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        return operation;
    }

    uthAsyncResult* aprSaveManager::enumerateSavedGames(aprPlayerProfile* profile)
    {
        aprEnumerateSavedGamesOperation* operation = new aprEnumerateSavedGamesOperation(*this, profile, takeDependency());
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        return operation;
    }

    uthAsyncResult* aprSaveManager::loadScreenshots(aprPlayerProfile* profile, uint32_t count)
    {
        aprLoadScreenshotsOperation* operation = new aprLoadScreenshotsOperation(*this, profile, takeDependency(), count);
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        // The manager keeps a second reference while it is pending.
        operation->addRef();
        uthAsyncResult* previous = m_pendingOperation;
        m_pendingOperation = operation;
        uthAsyncResult::s_release(previous);
        return operation;
    }

    void aprSaveManager::dumpSavedGames(aprPlayerProfile* profile)
    {
        uthAsyncResult* dependency = nullptr;
        if (m_savedGames.size() == 0)
            dependency = enumerateSavedGames(profile);
        aprDumpSaveToFileOperation* operation = new aprDumpSaveToFileOperation(*this, profile, dependency);
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        operation->wait();
        operation->release();
    }
}
