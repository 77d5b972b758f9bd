// aprSaveDevicePC: the save device of the PC build. It keeps each saved game as a ".fsav" file in the
// saves folder, named after the playthrough and the slot, and lists, reads, writes and deletes them.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/Appli/AppliProfiles/aprSaveDevice.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Platform/File/pltFile.h"

#include <cstdint>
#include <string>

namespace CommonCore
{
    class ccMemoryStream;
}

namespace Korrin
{
    class aprSavedGame;
    class aprSavedGamePC;

    // The profile argument of the operations is not used: the PC keeps one saves folder for every user.
    class KORRIN_API aprSaveDevicePC : public aprSaveDevice
    {
    public:
        // Longest path the device builds, in UTF-16 units with its terminator.
        static constexpr uint32_t kMaxPathUnits = 260;

        // savesFolder: the environment's saves path (UTF-8, without a trailing separator).
        explicit aprSaveDevicePC(std::string savesFolder);
        ~aprSaveDevicePC() override = default;

        // Writes the whole stream as the record's file (0 success, 1 failure), creating the saves folder
        // and every missing folder above it first. The bytes go to a file beside the old one, which replaces
        // it only once all of them are written and flushed: a failed or interrupted write leaves the
        // previous save as it was.
        uint32_t write(aprPlayerProfile* profile, const CommonCore::ccMemoryStream& stream, const aprSavedGame& record) override;
        // Reads count bytes of the record's file into the stream (the whole file when count is 0; an empty
        // file fails); 0 only when exactly count bytes were read. The game value is not used.
        uint32_t read(aprPlayerProfile* profile, CommonCore::ccMemoryStream& stream, const aprSavedGame& record, uint32_t count,
                      uint32_t gameValue) override;
        // A new record named after the playthrough and the slot kind, every other field cleared.
        aprSavedGame* createRecord(uint32_t playthroughId, uint32_t kind) override;
        // Nothing on PC.
        void describeRecord(aprSavedGame& record, const uint8_t* description, bool specialSlot) override;
        void setScreenshot(DAZE::PTexture* texture) override;
        // Deletes the record's file (0 success, 1 failure).
        uint32_t deleteSave(aprPlayerProfile* profile, const aprSavedGame& record) override;
        // Appends a record for every readable ".fsav" file of the saves folder (always 0).
        uint32_t enumerate(aprPlayerProfile* profile, CommonCore::ccVector<aprSavedGame*>& list) override;

        // The file name of a record made now: the playthrough id, "_", and the slot's part.
        static std::u16string s_makeFileName(uint32_t playthroughId, uint32_t kind);
        // The path of a file of the saves folder; empty when it is longer than kMaxPathUnits or when there
        // is no saves folder.
        std::string makePath(const std::u16string& fileName, const char* extension) const;

        const std::string& getSavesFolder() const { return m_savesFolder; }

    private:
        std::string m_savesFolder;
    };

    // The path of the named file of the saves folder (UTF-8); empty when there is no saves folder (the
    // path would name a file at the root of the file system) or when the path is longer than
    // aprSaveDevicePC::kMaxPathUnits UTF-16 units with its terminator.
    KORRIN_API std::string aprMakeSavesPath(const std::string& savesFolder, const std::string& name);
    // Creates the folder and every missing folder above it; true when it exists afterwards.
    KORRIN_API bool aprCreateFolderPath(const std::string& folder);
    // Writes the bytes to the file at pending, makes them durable, then gives that file the name path in
    // one step; on any failure pending is removed and the file at path is left as it was.
    KORRIN_API bool aprWriteFileReplacing(const std::string& path, const std::string& pending, const uint8_t* data, uint32_t size);
    // Reads exactly count bytes from the open file's current position, appending them to out; false when
    // the file gives fewer. The stream is reserved once for them and one byte more, so that it never grows
    // while they arrive.
    KORRIN_API bool aprReadFileBytes(Platform::FileHandle file, uint32_t count, CommonCore::ccMemoryStream& out);
}
