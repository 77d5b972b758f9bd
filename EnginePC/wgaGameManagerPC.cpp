// The game-module loader: the module's file name, its loading beside the program and its entry
// points.
#include "EnginePC/wgaGameManagerPC.h"

#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Platform/Module/pltModule.h"

#include <new>

namespace Korrin
{
    wgaGameManagerPC* wgaGameManagerPC::s_instance = nullptr;

    wgaGameManagerPC* wgaGameManagerPC::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wgaGameManagerPC();
        return s_instance;
    }

    void wgaGameManagerPC::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    std::string wgaGameManagerPC::s_getDLLName(uint32_t configuration, uint32_t choice)
    {
        // The further module of choice 2 is not shipped with this product; it has no stem of its own
        // and falls back on the empty game's, with the flavour's suffix.
        static const char* const kSuffixes[3] = {"D", "DO", "P"};
        std::string name = choice == 1 ? "GameBrasmoor" : "GameEmpty";
        if ((choice == 0 || choice == 1 || choice == 2) && configuration < 3)
            name += kSuffixes[configuration];
        name += ".dll";
        return name;
    }

    void wgaGameManagerPC::changeDLLConfiguration(uint32_t configuration) { m_dllConfiguration = configuration; }

    void wgaGameManagerPC::changeDLLConfiguration(uint32_t configuration, uint32_t choice)
    {
        m_dllConfiguration = configuration;
        m_dllChoice = choice;
    }

    bool wgaGameManagerPC::loadGameServerDLL()
    {
        if (m_module != nullptr)
            return true;
        m_module = Platform::loadModuleBesideProgram(getGameServerDLLName().c_str());
        if (m_module == nullptr)
            return false;
        auto init = reinterpret_cast<GinInitFunction>(Platform::getModuleSymbol(m_module, "ginInit"));
        if (init == nullptr)
            return true;
        m_gameInterface = init(m_engineInterface, &m_gameData);
        wgaGameManager::s_setGameInterface(m_gameInterface);
        return true;
    }

    wgaGameManagerPC::~wgaGameManagerPC()
    {
        if (m_module == nullptr)
            return;
        if (auto destroy = reinterpret_cast<GinVoidFunction>(Platform::getModuleSymbol(m_module, "ginDestroy")))
            destroy();
        m_gameInterface = nullptr;
        wgaGameManager::s_setGameInterface(nullptr);
        if (auto close = reinterpret_cast<GinVoidFunction>(Platform::getModuleSymbol(m_module, "ginClose")))
            close();
        Platform::freeModule(m_module);
        m_module = nullptr;
    }
}
