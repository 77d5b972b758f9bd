// The scene utilities used by the engine's start-up.
#include "SceneCore/Extra/DAZEExtra.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PTexture.h"

#include <atomic>
#include <vector>

namespace DAZE
{
    namespace Extra
    {
        namespace
        {
            std::atomic<bool> s_startUpFlag{false};
            std::atomic<bool> s_elementTypesRegistered{false};

            // The ids of the databases that the database depends on, read before it goes away.
            std::vector<uint32_t> dependenciesOf(uint32_t databaseId)
            {
                std::vector<uint32_t> ids;
                PDatabase* database = PLinkResolver::findDatabase(databaseId);
                if (database == nullptr)
                    return ids;
                ids.resize(database->getDependencyCount());
                if (!ids.empty() && database->getDependencies(ids.data(), uint32_t(ids.size())) != PE_NO_ERROR)
                    ids.clear();
                return ids;
            }
        }

        void setStartUpFlag(bool flag) { s_startUpFlag = flag; }

        bool getStartUpFlag() { return s_startUpFlag; }

        bool registerElementTypes()
        {
            // The utilities' element types register themselves with their classes; this records that the
            // registration step ran, once.
            s_elementTypesRegistered = true;
            return true;
        }

        uint32_t bindTexture(PTexture* texture)
        {
            PRenderDevice* device = PRenderDevice::s_getInstance();
            if (texture == nullptr || device == nullptr)
                return 0;
            PUploadRequest request{PRenderDeviceBound::kAllParts, -1};
            return PRenderDevice::makeTextureResident(device->getMainContext(), texture, request);
        }

        PResult unloadDatabaseAndDependencies(uint32_t databaseId, bool withDependencies)
        {
            if (databaseId == 0)
                return PE_INVALID_VALUE;
            std::vector<uint32_t> pending = withDependencies ? dependenciesOf(databaseId) : std::vector<uint32_t>();
            const PResult result = PLinkResolver::unload(databaseId);
            if (result != PE_NO_ERROR)
                return result;
            // A worklist instead of recursion: the dependency chains come from data. Each database is
            // visited once, so a cycle ends the walk.
            std::vector<uint32_t> visited{databaseId};
            while (!pending.empty())
            {
                const uint32_t id = pending.back();
                pending.pop_back();
                bool seen = false;
                for (uint32_t v : visited)
                    seen = seen || v == id;
                if (seen)
                    continue;
                visited.push_back(id);
                std::vector<uint32_t> next = dependenciesOf(id);
                // The link resolver keeps a database that another one still links into.
                if (PLinkResolver::unload(id) == PE_NO_ERROR)
                    pending.insert(pending.end(), next.begin(), next.end());
            }
            return PE_NO_ERROR;
        }
    }
}
