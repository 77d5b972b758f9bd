// gumGuiManager: the GUI manager, created by the asynchronous start-up and destroyed at shutdown; its
// operations answer only on the thread that holds the main-thread identity (elsewhere they do
// nothing and give false). Here it adds its engine resources, builds its font database and loads its
// skin: "gui_skin_generated.gui" and "xui_skin_atlas.pgz" through the resource manager and
// "gum_animation_library.sli" through the library manager.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class urmResourceContext;

    class KORRIN_API gumGuiManager
    {
    public:
        static constexpr const char* kSkinDatabase = "gui_skin_generated.gui";
        static constexpr const char* kSkinAtlas = "xui_skin_atlas.pgz";
        static constexpr const char* kAnimationLibrary = "gum_animation_library.sli";

        static gumGuiManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static gumGuiManager* s_create();
        // Releases the skin databases and destroys the manager.
        static void s_destroy();

        // Adds the GUI's resources to the locked "engine" context (none of its own yet); false off the
        // main thread.
        bool addEngineResources(urmResourceContext* context);
        // Builds the font database; false off the main thread.
        bool buildFontDatabase();
        bool isFontDatabaseBuilt() const { return m_fontDatabaseBuilt; }
        // Loads the skin (under the render-device lock); true when both skin databases loaded and the
        // animation library loaded or is absent. False off the main thread.
        bool loadSkin();
        bool isSkinLoaded() const { return m_skinLoaded; }
        uint32_t getSkinDatabaseId() const { return m_skinDatabase; }
        uint32_t getSkinAtlasDatabaseId() const { return m_skinAtlasDatabase; }
        // Shutdown: unloads the skin databases and forgets the font database; false (and nothing done)
        // off the main thread.
        bool releaseResources();

        // ---- Frame ----
        // The two settings of the render manager's main view copied each frame (main-thread identity only).
        void setViewValues(float first, float second);
        float getViewValue(uint32_t index) const { return index < 2 ? m_viewValues[index] : 0.0f; }

    private:
        float m_viewValues[2] = {0.0f, 0.0f};
        gumGuiManager() = default;
        ~gumGuiManager();

        uint32_t m_skinDatabase = 0;
        uint32_t m_skinAtlasDatabase = 0;
        bool m_fontDatabaseBuilt = false;
        bool m_skinLoaded = false;
    };
}
