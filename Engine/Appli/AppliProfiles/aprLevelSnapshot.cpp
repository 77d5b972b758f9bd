// The save manager's services on whole levels: a level written into memory as a binary scene file of
// the save element types, a level duplicated through such a snapshot, a level unloaded, and the
// level-state objects that keep the state of a database inside another one.
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLevelState.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <vector>

namespace Korrin
{
    namespace
    {
        // Initial capacity of a snapshot.
        constexpr uint64_t kSnapshotCapacity = 204800;

        // The level-state object of that name in the container, or null when there is none or the
        // object of that name is of another type.
        wgaLevelState* findLevelState(DAZE::PDatabase* container, const std::string& name)
        {
            DAZE::PObject* object = container->link(name.c_str());
            return object != nullptr && object->isTypeOf(&wgaLevelState::s_element) ? static_cast<wgaLevelState*>(object) : nullptr;
        }
    }

    const char* const aprSaveManager::kSnapshotElements[] = {
        "ACTOR",
        "GAMEACTOR",
        "GAMECOMPONENT",
        "GAMECOMPONENTDLL",
        "Float",
        "Int",
        "UnsignedInt",
        "UnsignedShort",
        "Vector3",
        "Vector4",
        "Matrix4",
        "Color",
        "String",
        "UniString",
        "Buffer",
        "GameParserStart",
        "GameParserEnd",
        "GameParserBlockStart",
        "GameParserBlockEnd",
        "WGALAYER",
        "WGAMASTERLAYER",
        "LEVELSTATE",
        "LEVELSTATEINTERNAL",
        "DAZEDATABASE",
        "LIBRARY",
        "TYPEINFO",
        "XXX",
        "USERDATA",
        "NODE",
        "TRANSFORM",
        "BOUNDINGBOX",
        "ROOTNODE",
        "DATABASELAYER",
        "BINARYOBJECT",
        "BINARYDATA",
    };
    const uint32_t aprSaveManager::kSnapshotElementCount = sizeof(kSnapshotElements) / sizeof(kSnapshotElements[0]);

    DAZE::PMemoryStream* aprSaveManager::snapshotLevel(uint32_t levelId, bool withDatabaseId)
    {
        wgaLevelLock lock(levelId);
        wgaLevel* level = lock.getLevel();
        if (level == nullptr)
            return nullptr;
        DAZE::PMemoryStream* stream = new DAZE::PMemoryStream(kSnapshotCapacity, true);
        DAZE::PDatabase* database = level->getDatabaseId() != 0 ? DAZE::PLinkResolver::findDatabase(level->getDatabaseId()) : nullptr;
        DAZE::PBinaryParser* writer = new DAZE::PBinaryParser(stream, database, nullptr);
        // One pass over the seekable memory stream: each size is written back when its element ends.
        writer->setSinglePass(true);
        // Only the save element types are written; a type this build does not register has nothing to write.
        writer->resetElementFilter();
        for (uint32_t i = 0; i < kSnapshotElementCount; ++i)
        {
            DAZE::PElement* element = DAZE::PElement::tokeniseElement(kSnapshotElements[i]);
            if (element != nullptr && writer->admitElement(element) != DAZE::PE_NO_ERROR)
            {
                // A filter short of a type would drop its objects without a word: nothing is written.
                delete writer;
                return stream;
            }
        }
        writer->setElementFilterEnabled(true);
        // The stream is handed back whether or not the level saved: a level without a database leaves it empty.
        level->saveToStream(stream, writer, withDatabaseId ? level->getDatabaseId() : 0xFFFFFFFFu);
        return stream;
    }

    bool aprSaveManager::duplicateLevel(uint32_t levelId, uint32_t* outLevelId)
    {
        DAZE::PMemoryStream* stream = snapshotLevel(levelId, true);
        if (stream == nullptr)
            return false;
        uint32_t sessionId = 0;
        bool found = false;
        {
            wgaLevelLock lock(levelId);
            found = lock.getLevel() != nullptr;
            sessionId = found ? lock.getLevel()->getSessionId() : 0;
        }
        // A level unloaded between the snapshot and now has no session to load the copy into.
        if (!found)
        {
            delete stream;
            return false;
        }
        stream->seek(0, nullptr, 0);
        uint32_t newLevelId = aprLoadLevelFromStream(stream, sessionId);
        if (newLevelId == 0)
            return false;
        if (outLevelId != nullptr)
            *outLevelId = newLevelId;
        return true;
    }

    uthAsyncResult* aprSaveManager::unloadLevel(uint32_t levelId)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        return levels != nullptr ? levels->unloadLevel(levelId, false, 0) : nullptr;
    }

    std::string aprSaveManager::s_makeLevelStateName(const char* databaseName, uint32_t flag)
    {
        std::string name = databaseName != nullptr ? databaseName : "";
        // Only the extension goes: the text from the last dot of the last path part.
        std::size_t slash = name.find_last_of("/\\");
        std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            name.resize(dot);
        if (flag == 0)
            name += "_pre_resources";
        return name;
    }

    uint32_t aprSaveManager::storeLevelState(DAZE::PDatabase* source, DAZE::PDatabase* container, uint32_t flag)
    {
        if (source == nullptr || container == nullptr)
            return kLevelStateNoObject;
        const std::string name = s_makeLevelStateName(source->getName(), flag);
        wgaLevelState* state = findLevelState(container, name);
        if (state == nullptr)
        {
            DAZE::PObject* object = container->createObject(&wgaLevelState::s_element, name.c_str(), nullptr);
            if (object == nullptr)
                return kLevelStateNoObject;
            if (container->addObject(object) != DAZE::PE_NO_ERROR)
            {
                delete object;
                return kLevelStateNoObject;
            }
            state = static_cast<wgaLevelState*>(object);
        }
        return state->saveState(source, flag, true, true) ? kLevelStateDone : kLevelStateFailed;
    }

    uint32_t aprSaveManager::restoreLevelState(DAZE::PDatabase* source, DAZE::PDatabase* container, uint32_t flag)
    {
        if (source == nullptr || container == nullptr)
            return kLevelStateNoObject;
        wgaLevelState* state = findLevelState(container, s_makeLevelStateName(source->getName(), flag));
        if (state == nullptr)
            return kLevelStateNoObject;
        return state->loadState(source, flag) ? kLevelStateDone : kLevelStateFailed;
    }

    uint32_t aprSaveManager::removeLevelStates(DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return 0;
        std::vector<DAZE::PObject*> found;
        database->forEachObjectOfType(
            &wgaLevelState::s_element,
            [](DAZE::PObject* object, void* context)
            {
                static_cast<std::vector<DAZE::PObject*>*>(context)->push_back(object);
                return true;
            },
            &found);
        // Collected first: destroying while the database walks its own lists would change them under it.
        for (DAZE::PObject* object : found)
            delete object; // leaves the database on its way out
        return 0;
    }
}
