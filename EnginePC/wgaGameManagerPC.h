// wgaGameManagerPC: the game-module loader. It builds the game module's file name from a module choice
// and a build flavour, loads the module beside the program, calls its "ginInit" with the engine
// interface and keeps the game interface it returns (also as wgaGameManager's game interface), and
// calls "ginDestroy" and "ginClose" and frees the module when it is destroyed. Without a module file
// the load fails: no game interface, and every caller that asks for it finds none.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <string>

namespace Korrin
{
    class gcoGameInterface;
    class kriKorrinInterface;

    class KORRIN_API wgaGameManagerPC
    {
    public:
        // "ginInit": (engine interface, address of the kept game data) -> the game interface.
        using GinInitFunction = gcoGameInterface* (*)(kriKorrinInterface* engineInterface, void** gameData);
        using GinVoidFunction = void (*)();

        static wgaGameManagerPC* s_instance;
        // Creates the loader (choice 0, configuration 3); the instance, also when it existed already.
        static wgaGameManagerPC* s_create();
        // Destroys the loader: "ginDestroy", then "ginClose", then frees the module.
        static void s_destroy();

        // The module's file name: the stem chosen by the choice (0 "GameEmpty", 1 "GameBrasmoor",
        // others "GameEmpty"), the suffix chosen by the configuration (0 "D", 1 "DO", 2 "P", others
        // none) and ".dll" (the platform layer turns it into the shared-object name).
        static std::string s_getDLLName(uint32_t configuration, uint32_t choice);

        // Sets the build flavour, and with the second form the module choice too; takes effect at the
        // next load.
        void changeDLLConfiguration(uint32_t configuration);
        void changeDLLConfiguration(uint32_t configuration, uint32_t choice);
        uint32_t getDLLConfig() const { return m_dllConfiguration; }
        uint32_t getDLLChoice() const { return m_dllChoice; }
        std::string getGameServerDLLName() const { return s_getDLLName(m_dllConfiguration, m_dllChoice); }

        void setKorrinInterface(kriKorrinInterface* engineInterface) { m_engineInterface = engineInterface; }
        kriKorrinInterface* getKorrinInterface() const { return m_engineInterface; }

        // Loads the module once: nothing when one is loaded; when the file cannot be loaded, nothing is
        // kept; without "ginInit" the module stays loaded with no game interface. True when a module is
        // loaded afterwards.
        bool loadGameServerDLL();
        bool isServerDLLLoaded() const { return m_module != nullptr; }
        // The game interface that "ginInit" returned, null when none.
        gcoGameInterface* getGameInterface() const { return m_gameInterface; }
        void* getGameData() const { return m_gameData; }

    private:
        wgaGameManagerPC() = default;
        ~wgaGameManagerPC();

        kriKorrinInterface* m_engineInterface = nullptr;
        gcoGameInterface* m_gameInterface = nullptr;
        void* m_gameData = nullptr;
        void* m_module = nullptr;
        uint32_t m_dllChoice = 0;
        uint32_t m_dllConfiguration = 3;
    };
}
