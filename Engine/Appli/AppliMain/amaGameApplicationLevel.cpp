// The application's level services: the first level of the main session, level-change requests for
// the game, a model file opened as a level, the common level resources shared by every level, and the
// hooks through which every scene database the resource layer links or unloads reaches the subsystem
// that owns its content.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/UtilityResourceManager/urmLevelFilesList.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Audio/AudioManager/aumAudioManager.h"
#include "Engine/Display/DisplayNode/dnoGraphicModel.h"
#include "Engine/Display/DisplayNode/dnoLight.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PAnimationBase.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/PTexture.h"
#include "SceneCore/Extra/DAZEExtra.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Korrin
{
    using CommonCore::ccVector;

    namespace
    {
        // The light that shows a model opened as a level: white, far up and to the side, reaching
        // everywhere, casting no shadow.
        constexpr const char* kViewerLightName = "viewerLight";
        constexpr float kViewerLightColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        constexpr float kViewerLightPosition[3] = {-1000.0f, 1000.0f, 1000.0f};
        constexpr float kViewerLightRange = 1e19f;

        gcoGameInterface* levelGameInterface() { return wgaGameManager::s_getGameInterface(); }

        bool anyObject(DAZE::PObject*, void* found)
        {
            *static_cast<bool*>(found) = true;
            return false;
        }

        // True when the database holds at least one object of the type (or of a type derived from it).
        // An element that is not registered has no objects anywhere.
        bool containsType(const DAZE::PDatabase* database, const DAZE::PElement* element)
        {
            if (element == nullptr)
                return false;
            bool found = false;
            database->forEachObjectOfType(element, &anyObject, &found);
            return found;
        }

        // Under the level's lock: the model node for the file, not pickable, and the viewer light, both
        // under the level's scene root.
        void addModelWithViewerLight(wgaLevel* level, const char* fileName)
        {
            const uint32_t databaseId = level->getDatabaseId();
            DAZE::PDatabase* database = databaseId != 0 ? DAZE::PLinkResolver::writeLock(databaseId, false) : nullptr;
            if (database == nullptr)
                return;
            // A file the model cannot be made for leaves the level with its light only.
            dnoGraphicModel* model = dnoGraphicModel::s_editorCreateGraphicModel(database, fileName, nullptr, nullptr, nullptr, false);
            if (model != nullptr)
                model->setPickable(false);

            DAZE::PResult result = DAZE::PE_NO_ERROR;
            dnoLight* light = nullptr;
            if (DAZE::PObject* object = database->createObject(&dnoLight::s_element, kViewerLightName, &result))
            {
                if (object->getName() != nullptr && database->addObject(object) == DAZE::PE_NO_ERROR)
                    light = static_cast<dnoLight*>(object);
                else
                    delete object;
            }
            if (DAZE::PNode* root = level->getSceneRoot())
            {
                if (model != nullptr)
                    root->addChild(model);
                if (light != nullptr)
                    root->addChild(light);
            }
            if (light != nullptr)
            {
                light->setColor(kViewerLightColor[0], kViewerLightColor[1], kViewerLightColor[2], kViewerLightColor[3]);
                light->setAttenuation(kViewerLightRange);
                light->clearShadowSettings();
                light->setLocalPositionEditor({kViewerLightPosition[0], kViewerLightPosition[1], kViewerLightPosition[2]});
                light->updateBounds();
            }
            DAZE::PLinkResolver::releaseWriteLock(database);
        }

        // The lower-case extension of a file name with its dot ("" when the last path part has none).
        std::string lowerExtension(const char* name)
        {
            const char* dot = std::strrchr(name, '.');
            const char* slash = std::strrchr(name, '/');
            const char* backslash = std::strrchr(name, '\\');
            if (dot == nullptr || (slash != nullptr && slash > dot) || (backslash != nullptr && backslash > dot))
                return std::string();
            std::string extension(dot);
            for (char& c : extension)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return extension;
        }
    }

    // ---- The first level and level changes ----

    bool amaGameApplication::requestChangeSessionLevel(const CommonCore::ccFileName& fileName)
    {
        // Only the game module changes levels: without it the request has no receiver and is refused.
        gcoGameInterface* game = levelGameInterface();
        if (game == nullptr)
            return false;
        amaThreadSessionContext session(amaSessionManager::kMainSessionId);
        game->loadLevel(fileName);
        return true;
    }

    uint32_t amaGameApplication::loadFirstLevel()
    {
        const amaApplicationConfig* config = amaEnvironment::s_instance->getConfig();
        amaSessionManager* sessions = amaSessionManager::s_instance;
        const char* name = config->levelToLoad.c_str();
        if (name == nullptr || name[0] == 0)
        {
            // The tool works in a main session of its own; the game's module starts its own front end.
            if (isTool() && sessions != nullptr)
                sessions->createMainSession(kDefaultLevelName);
            return 1;
        }

        const std::string extension = lowerExtension(name);
        if (extension == ".sle" || extension == ".sletxt")
        {
            // Without a game module there is no receiver for the level file: nothing is loaded.
            if (isTool() || config->editorLevelMode != 0)
            {
                if (sessions != nullptr)
                    sessions->createMainSession(kDefaultLevelName);
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                if (gcoGameInterface* game = levelGameInterface())
                    game->loadLevel(config->levelToLoad);
            }
            else
            {
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                if (gcoGameInterface* game = levelGameInterface())
                    game->loadLevelFile(config->levelToLoad);
            }
            return 1;
        }

        // Any other file is a model shown in a level of its own, made the main session's active level.
        const uint32_t levelId = openModelAsLevel(name);
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (levelId == 0 || levels == nullptr)
            return 0;
        return levels->setActiveLevel(levelId, amaSessionManager::kMainSessionId) ? 1 : 0;
    }

    uint32_t amaGameApplication::openModelAsLevel(const char* fileName)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (fileName == nullptr || fileName[0] == 0 || levels == nullptr)
            return 0;

        // The level is named after the file with its extension replaced by ".sle".
        std::string levelName(fileName);
        const std::string extension = lowerExtension(fileName);
        levelName.resize(levelName.size() - extension.size());
        levelName += ".sle";
        const uint32_t levelId = levels->createLevel(levelName.c_str(), kModelLevelCreationFlags, amaSessionManager::kMainSessionId);
        if (levelId == 0)
            return 0;

        // The level's empty content: its scene database with the scene root, registered with the scene
        // core's link resolver so that lookups by id find it.
        wgaLevelLock lock(levelId);
        wgaLevel* level = lock.getLevel();
        if (level == nullptr)
            return 0;
        if (level->getDatabaseId() == 0)
        {
            DAZE::PResult result = DAZE::PE_NO_ERROR;
            const uint32_t databaseId = DAZE::PLinkResolver::createDatabase(levelName.c_str(), "", &result);
            if (databaseId == 0 || result != DAZE::PE_NO_ERROR)
                return levelId;
            if (DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(databaseId, false))
            {
                DAZE::PObject* root = database->createObject(&DAZE::PRootNode::s_element, "root", &result);
                if (root != nullptr && database->addObject(root) != DAZE::PE_NO_ERROR)
                    delete root;
                database->setFullyLoaded();
                DAZE::PLinkResolver::releaseWriteLock(database);
            }
            level->setDatabaseId(databaseId);
            level->setNewLevel(true);
        }
        addModelWithViewerLight(level, fileName);
        return levelId;
    }

    // ---- The common level resources ----

    bool amaGameApplication::loadCommonLevelResources()
    {
        // A list of that name already loaded belongs to someone else: it is not taken over.
        if (DAZE::PLinkResolver::findDatabaseByName(kCommonLevelResourcesFile) != 0)
            return false;
        const uint32_t databaseId =
            s_loadDiskDatabase(kCommonLevelResourcesFolder, kCommonLevelResourcesFile, kMaxCommonLevelResourcesBytes);
        if (databaseId == 0)
            return false;

        urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
        {
            DAZE::PDatabaseReadLock lock(databaseId, false);
            if (const DAZE::PDatabase* database = lock.getDatabase())
            {
                struct SVisit
                {
                    urmResourceManager* resources;
                    ccVector<uint32_t>* contexts;
                } visit{&resources, &m_commonLevelContexts};
                database->forEachObjectOfType(
                    &urmLevelFilesList::s_element,
                    [](DAZE::PObject* object, void* context)
                    {
                        auto* visitState = static_cast<SVisit*>(context);
                        auto* list = static_cast<urmLevelFilesList*>(object);
                        const uint32_t id = visitState->resources->createContext(list->getName());
                        if (id != 0)
                        {
                            list->addToContext(id);
                            visitState->contexts->push_back(id);
                        }
                        return true;
                    },
                    &visit);
            }
        }
        // The contexts keep their file lists; the list database itself is no longer needed.
        DAZE::Extra::unloadDatabaseAndDependencies(databaseId, true);
        return true;
    }

    void amaGameApplication::bindCommonLevelResources()
    {
        urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
        ccVector<uthAsyncResult*> loads;
        loads.reserve(m_commonLevelContexts.size());
        for (uint32_t context : m_commonLevelContexts)
            if (uthAsyncResult* load = resources.loadContext(context, uioEPriority(1), true, true))
                loads.push_back(load);
        for (uthAsyncResult* load : loads)
        {
            load->wait();
            if (load->getResult() != 0)
                ++m_commonLevelLoadFailures;
            load->release();
        }
    }

    void amaGameApplication::unloadCommonLevelResources()
    {
        urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
        for (uint32_t context : m_commonLevelContexts)
        {
            if (uthAsyncResult* unload = resources.unloadContext(context, false))
            {
                unload->wait();
                unload->release();
            }
            resources.destroyContext(context);
        }
        m_commonLevelContexts.clear();
    }

    // ---- The database hooks ----

    amaGameApplication::ELoadedDatabaseKind amaGameApplication::s_classifyLoadedDatabase(const DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return LoadedDatabase_None;
        const char* name = database->getName();
        if (containsType(database, &DAZE::PRootNode::s_element) && (name == nullptr || std::strstr(name, ".sle") == nullptr))
            return LoadedDatabase_GraphicModel;
        if (containsType(database, DAZE::PElement::tokeniseElement(kParticleSettingsElement)))
            return LoadedDatabase_ParticleSettings;
        if (containsType(database, DAZE::PElement::tokeniseElement(kCutsceneElement)))
            return LoadedDatabase_Cutscene;
        if (containsType(database, DAZE::PElement::tokeniseElement(kSoundZoneElement)))
            return LoadedDatabase_SoundZone;
        if (containsType(database, &DAZE::PAnimationSet::s_element))
            return LoadedDatabase_AnimationSet;
        if (containsType(database, &DAZE::PDataBlock::s_element))
            return LoadedDatabase_DataBlock;
        if (containsType(database, &DAZE::PTexture::s_element))
            return LoadedDatabase_Texture;
        if (containsType(database, DAZE::PElement::tokeniseElement(kAudioMediaElement)))
            return LoadedDatabase_AudioMedia;
        if (containsType(database, DAZE::PElement::tokeniseElement(kParticleUpdateMaterialElement)))
            return LoadedDatabase_ParticleUpdateMaterial;
        return LoadedDatabase_None;
    }

    void amaGameApplication::s_onDatabaseLinked(DAZE::PDatabase* database)
    {
        // The first matching kind wins; a texture database stops the dispatch with nothing to do.
        switch (s_classifyLoadedDatabase(database))
        {
        case LoadedDatabase_GraphicModel:
            dnoGraphicModel::onDatabaseLoaded(database);
            break;
        case LoadedDatabase_DataBlock:
            dnoGraphicModel::onCustomisationDatabaseLoaded(database);
            break;
        case LoadedDatabase_AnimationSet:
            if (wgaAnimationLoader* loader = wgaAnimationLoader::s_instance)
                loader->onAnimationDatabaseLoaded(database);
            break;
        case LoadedDatabase_AudioMedia:
            if (aumAudioManager* audio = aumAudioManager::s_instance)
                audio->registerMedia(database);
            break;
        default:
            break;
        }
    }

    void amaGameApplication::s_onDatabaseUnloading(DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        // Both checks run: a database may carry animation sets and audio media together.
        if (containsType(database, &DAZE::PAnimationSet::s_element))
            if (wgaAnimationLoader* loader = wgaAnimationLoader::s_instance)
                loader->onAnimationDatabaseUnloading(database);
        if (containsType(database, DAZE::PElement::tokeniseElement(kAudioMediaElement)))
            if (aumAudioManager* audio = aumAudioManager::s_instance)
                audio->unregisterMedia(database);
    }

    DAZE::PNode* amaGameApplication::s_findNodeOwner(DAZE::PNode* node)
    {
        const DAZE::PElement* sceneObject = DAZE::PElement::tokeniseElement(kSceneObjectElement);
        if (sceneObject == nullptr)
            return nullptr;
        for (DAZE::PNode* current = node; current != nullptr; current = current->getParent())
            if (current->isTypeOf(sceneObject))
                return current;
        return nullptr;
    }

    void amaGameApplication::s_installLevelHooks()
    {
        urmLinkResolver::setLinkedCallback(&s_onDatabaseLinked);
        urmLinkResolver::setUnloadingCallback(&s_onDatabaseUnloading);
    }
}
