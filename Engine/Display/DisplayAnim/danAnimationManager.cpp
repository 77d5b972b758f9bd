// The animation manager: its update-budget mode and its start-up.
#include "Engine/Display/DisplayAnim/danAnimationManager.h"

#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <atomic>
#include <new>

namespace Korrin
{
    danAnimationManager* danAnimationManager::s_instance = nullptr;

    namespace
    {
        std::atomic<uint32_t> s_updateBudgetMode{0};
        constexpr float kBudgetFactors[3] = {1.0f, 500.0f, 1000.0f};
    }

    danAnimationManager* danAnimationManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) danAnimationManager();
        return s_instance;
    }

    void danAnimationManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void danAnimationManager::s_setUpdateBudgetMode(uint32_t mode)
    {
        if (mode < 3)
            s_updateBudgetMode = mode;
    }

    uint32_t danAnimationManager::s_getUpdateBudgetMode() { return s_updateBudgetMode; }

    float danAnimationManager::s_getUpdateBudgetFactor() { return kBudgetFactors[s_updateBudgetMode.load()]; }

    bool danAnimationManager::startUp()
    {
        wgaLibraryManager* libraries = wgaLibraryManager::s_instance;
        if (libraries == nullptr)
            return false;
        m_startedUp = !wgaLibraryManager::s_libraryExists(kAnimationLibrary) || libraries->loadGameDataLibrary(kAnimationLibrary);
        return m_startedUp;
    }

    void danAnimationManager::spawnAnimateTasks(const wcoFrameTime& /*frameTime*/, wgaLevel* level, const danSAnimateGraphTasks& /*tasks*/,
                                                DAZE::PCameraNode* /*camera*/)
    {
        // The level's animated objects get their tasks between the given ones; a frame without a
        // level has none.
        if (level != nullptr)
            ++m_spawnCount;
    }

    void danAnimationManager::finishLevelFrame(wgaLevel& /*level*/, const danSAnimationFrame& frame)
    {
        m_lastFrame = frame;
        ++m_finishCount;
    }
}
