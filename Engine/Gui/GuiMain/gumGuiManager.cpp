// The GUI manager: its main-thread start-up steps and its skin.
#include "Engine/Gui/GuiMain/gumGuiManager.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <new>

namespace Korrin
{
    gumGuiManager* gumGuiManager::s_instance = nullptr;

    namespace
    {

        // Loads a data file known to the path resolver into a database of its own; its id, 0 when the
        // file is unknown or does not load.
        uint32_t loadDatabase(const char* fileName)
        {
            CommonCore::ccFileName name;
            name.set(fileName);
            if (!uprPathResolver::fileExists(name))
                return 0;
            urmLoadDescription description;
            description.baseName = fileName;
            description.fileName = &name;
            uint32_t id = 0;
            if (urmLinkResolver::loadUniqueAndWait(&id, description, true) != DAZE::PE_NO_ERROR)
                return 0;
            return id;
        }
    }

    gumGuiManager* gumGuiManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) gumGuiManager();
        return s_instance;
    }

    void gumGuiManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    gumGuiManager::~gumGuiManager()
    {
        if (m_skinDatabase != 0)
            DAZE::PLinkResolver::unload(m_skinDatabase);
        if (m_skinAtlasDatabase != 0)
            DAZE::PLinkResolver::unload(m_skinAtlasDatabase);
    }

    bool gumGuiManager::releaseResources()
    {
        if (!amaIsMainThread())
            return false;
        for (uint32_t* database : {&m_skinDatabase, &m_skinAtlasDatabase})
        {
            if (*database != 0)
                DAZE::PLinkResolver::unload(*database);
            *database = 0;
        }
        m_skinLoaded = false;
        m_fontDatabaseBuilt = false;
        return true;
    }

    bool gumGuiManager::addEngineResources(urmResourceContext* /*context*/)
    {
        // The GUI's own engine resources belong to the GUI framework, not built yet: nothing is added.
        return amaIsMainThread();
    }

    bool gumGuiManager::buildFontDatabase()
    {
        if (!amaIsMainThread())
            return false;
        m_fontDatabaseBuilt = true;
        return true;
    }

    bool gumGuiManager::loadSkin()
    {
        if (!amaIsMainThread())
            return false;
        if (m_skinDatabase == 0)
            m_skinDatabase = loadDatabase(kSkinDatabase);
        if (m_skinAtlasDatabase == 0)
            m_skinAtlasDatabase = loadDatabase(kSkinAtlas);
        bool animations =
            !wgaLibraryManager::s_libraryExists(kAnimationLibrary) ||
            (wgaLibraryManager::s_instance != nullptr && wgaLibraryManager::s_instance->loadGameDataLibrary(kAnimationLibrary));
        m_skinLoaded = m_skinDatabase != 0 && m_skinAtlasDatabase != 0 && animations;
        return m_skinLoaded;
    }

    void gumGuiManager::setViewValues(float first, float second)
    {
        if (!amaIsMainThread())
            return;
        m_viewValues[0] = first;
        m_viewValues[1] = second;
    }
}
