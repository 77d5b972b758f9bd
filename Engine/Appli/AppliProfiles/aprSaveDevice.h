// aprSaveDevice: the platform's keeper of saved-game files, owned by the save manager. It writes a whole
// assembled file for a record, reads a file back (whole or its first bytes), makes the records of new
// saves, deletes files and lists the saves it holds. The PC layer's device keeps ".fsav" files.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccMemoryStream;
}

namespace DAZE
{
    class PTexture;
}

namespace Korrin
{
    class aprPlayerProfile;
    class aprSavedGame;

    class KORRIN_API aprSaveDevice
    {
    public:
        aprSaveDevice() = default;
        aprSaveDevice(const aprSaveDevice&) = delete;
        aprSaveDevice& operator=(const aprSaveDevice&) = delete;
        virtual ~aprSaveDevice() = default;

        // Stores the stream (the whole file) as the record's save. 0 success, otherwise an error.
        virtual uint32_t write(aprPlayerProfile* profile, const CommonCore::ccMemoryStream& stream, const aprSavedGame& record) = 0;
        // Fills the stream with count bytes of the record's file (the whole file when count is 0). 0
        // success, otherwise an error.
        virtual uint32_t read(aprPlayerProfile* profile, CommonCore::ccMemoryStream& stream, const aprSavedGame& record, uint32_t count,
                              uint32_t gameValue) = 0;
        // A new record for a save of that playthrough and slot kind, every other field cleared.
        virtual aprSavedGame* createRecord(uint32_t playthroughId, uint32_t kind) = 0;
        // Lets the platform describe the record with the game's description block.
        virtual void describeRecord(aprSavedGame& record, const uint8_t* description, bool specialSlot) = 0;
        // The screenshot texture of the save being written, null once it is written.
        virtual void setScreenshot(DAZE::PTexture* texture) = 0;
        // Deletes the record's save. 0 success, otherwise an error.
        virtual uint32_t deleteSave(aprPlayerProfile* profile, const aprSavedGame& record) = 0;
        // Appends a record for every save the platform holds. 0 success, otherwise an error.
        virtual uint32_t enumerate(aprPlayerProfile* profile, CommonCore::ccVector<aprSavedGame*>& list) = 0;
    };
}
