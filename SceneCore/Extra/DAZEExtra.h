// The scene utilities of DAZE::Extra that the engine's start-up uses: the start-up flag, the
// registration of the utilities' element types, texture binding and the unloading of a database with
// the databases it depends on.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PTexture;

    namespace Extra
    {
        // The scene utilities' start-up flag: set while the engine starts.
        DAZE_API void setStartUpFlag(bool flag);
        DAZE_API bool getStartUpFlag();

        // Registers the element types of the scene utilities; true. Calling it again registers
        // nothing more.
        DAZE_API bool registerElementTypes();

        // Makes the texture resident on the render device: creates its device resource when missing
        // and uploads every part still to upload, on the device's main context. Non-zero on success;
        // 0 for a null texture, without a render device, or when the upload failed.
        DAZE_API uint32_t bindTexture(PTexture* texture);

        // Unloads the database and, with withDependencies, then each database it depends on, and theirs
        // in turn, except those that another database still links into. 0 on success, the link
        // resolver's code for the database itself otherwise (PE_INVALID_VALUE for id 0).
        DAZE_API PResult unloadDatabaseAndDependencies(uint32_t databaseId, bool withDependencies);
    }
}
