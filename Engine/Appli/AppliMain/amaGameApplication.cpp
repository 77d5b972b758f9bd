// The application object, its construction, frame and destruction, and the engine's start and run
// exports.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "EnginePC/amaEnvironmentPC.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Window/pltWindow.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PWindow.h"

#include <string>

uint32_t g_mainThreadID = 0;
uint32_t g_renderThreadID = 0;
uint32_t g_audioThreadID = 0;

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccVector;

    namespace
    {
        double nowSeconds() { return double(Platform::performanceCounter()) / double(Platform::performanceFrequency()); }
    }

    amaGameApplication* amaGameApplication::s_getInstance() { return static_cast<amaGameApplication*>(PGameApplication::s_getInstance()); }

    void amaGameApplication::s_splitArguments(const char* text, ccVector<ccString>& arguments)
    {
        for (;;)
        {
            const char* blank = text;
            while (*blank != 0 && *blank != ' ')
                ++blank;
            if (*blank == 0 || blank == text)
            {
                arguments.push_back(ccString(text));
                return;
            }
            arguments.push_back(ccString(text, uint32_t(blank - text)));
            text = blank + 1;
        }
    }

    amaGameApplication::amaGameApplication(const ccVector<ccString>& arguments)
    {
        uint32_t thread = DAZE::DAZEOS::getCurrentThreadID();
        g_mainThreadID = thread;
        g_renderThreadID = thread;
        g_audioThreadID = thread;

        amaEnvironmentPC::s_create();
        wcoLogManager::s_create();
        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->setFileLogs(true);
        wcoErrorManager::s_create();

        amaApplicationConfig* config = amaEnvironment::s_instance->getConfig();
        config->readConfigFile();
        config->applyConfigLines();
        config->applyCommandLine(arguments);
        config->applyPlatformDefaults();

        setTool(amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool);
        setEndProcess(config->endProcessAtExit != 0);

        // One UTF-16 unit per byte.
        std::u16string title;
        for (const char* p = amaEnvironmentBootConfig::getApplicationFullName(); *p != 0; ++p)
            title.push_back(char16_t(static_cast<unsigned char>(*p)));
        setWindowTitle(title);

        m_flags = new uint32_t(0);

        // The file layer and the path resolver, then the region configuration and the store plug-in.
        uioUtilityFileIO::s_initialize();
        uprPathResolver::s_initialize();
        if (amaEnvironment* environment = amaEnvironment::s_instance)
        {
            environment->readRegionConfig();
            environment->bindStoreProfile();
            // The password reaches only the store profile's credential operation.
            if (pieProfileAPI* profile = environment->getStoreProfile(); profile != nullptr && !config->authPassword.isEmpty())
                profile->setExchangeCode(config->authPassword);
        }
    }

    amaGameApplication::~amaGameApplication()
    {
        delete m_flags;
        m_flags = nullptr;
        releaseMainWindow();
        wcoErrorManager::s_destroy();
        wcoLogManager::s_destroy();
        amaEnvironment::s_destroy();
    }

    bool amaGameApplication::init(void* /*parentWindow*/)
    {
        m_startTime = nowSeconds();
        if (DAZE::initializeCore() != 0)
            return false;
        auto* window = new DAZE::PWindow(kMainWindowName);
        window->setTitle(getWindowTitle().c_str());
        setMainWindow(window);
        addWindow(window);
        m_initialized = true;
        return true;
    }

    void amaGameApplication::removeWindow(DAZE::PWindow* window)
    {
        PGameApplication::removeWindow(window);
        if (m_visibilityChangedWindow == window)
            m_visibilityChangedWindow = nullptr;
        for (uint32_t i = 0; i < m_windowResizes.size(); ++i)
        {
            if (m_windowResizes[i].window == window)
            {
                m_windowResizes.removeAtSwap(i);
                break;
            }
        }
    }

    void amaGameApplication::onActivate(DAZE::PWindow* activeWindow) { PGameApplication::onActivate(activeWindow); }

    bool amaGameApplication::update()
    {
        DAZE::PWindow* mainWindow = getMainWindow();
        if (mainWindow == nullptr || mainWindow->isClosed() || isQuitRequested())
            return false;

        double t = nowSeconds() - m_startTime;
        m_frameDelta = m_fixedFrameDelta != 0.0f ? m_fixedFrameDelta : float(t - m_lastFrameTime);
        m_lastFrameTime = t;

        DAZE::PWindow* active = nullptr;
        for (DAZE::PWindow* window : getWindows())
        {
            if (window->isActive())
            {
                active = window;
                break;
            }
        }
        onActivate(active);

        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->setFrameNumber(uint32_t(m_systemFrameTime.frameCounter % 10000));

        // Window resizes, each applied once with the last size reported in the frame.
        for (uint32_t i = 0; i < m_windowResizes.size(); ++i)
        {
            amaWindowResizeInfos resize = m_windowResizes[i];
            if (resize.window->applyResize(resize.width, resize.height))
                onVisibilityChanged(resize.window);
        }
        m_windowResizes.clear();
        return true;
    }

    void amaGameApplication::shutdownApplication() { releaseMainWindow(); }

    void amaGameApplication::setWindowResizeNeeded(DAZE::PWindow* window, uint32_t width, uint32_t height)
    {
        for (amaWindowResizeInfos& resize : m_windowResizes)
        {
            if (resize.window == window)
            {
                resize.width = width;
                resize.height = height;
                return;
            }
        }
        if (m_windowResizes.size() == m_windowResizes.capacity())
            m_windowResizes.reserve(m_windowResizes.capacity() == 0 ? 1 : m_windowResizes.capacity() * 2);
        m_windowResizes.push_back(amaWindowResizeInfos{window, width, height});
    }

    void amaGameApplication::onVisibilityChanged(DAZE::PWindow* window) { m_visibilityChangedWindow = window; }

    void amaGameApplication::onHIDDeviceEvent() { m_hidDeviceChanged = true; }
}

void amaGameApplicationInit(const char* applicationName, const char* applicationFullName, const char* applicationTag,
                            const char* userDocFolderName, const char* const* arguments, int32_t count)
{
    Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
    Korrin::amaEnvironmentBootConfig::setApplicationNames(applicationName, applicationFullName, applicationTag, userDocFolderName);
    Korrin::kriPreInitEngine();
    CommonCore::ccVector<CommonCore::ccString> list;
    list.reserve(8);
    for (int32_t i = 0; arguments != nullptr && i < count; ++i)
        if (arguments[i] != nullptr)
            Korrin::amaGameApplication::s_splitArguments(arguments[i], list);
    Korrin::kriInitEngine(nullptr, list);
    // The list may hold a password: its texts are cleared before the memory is handed back.
    for (CommonCore::ccString& argument : list)
        if (char* buffer = argument.getBuffer(); argument.c_str() != nullptr)
            for (char* p = buffer; *p != 0; ++p)
                *p = 0;
}

int32_t amaGameApplicationRun()
{
    Korrin::amaGameApplication* application = Korrin::amaGameApplication::s_getInstance();
    if (application == nullptr || !application->isInitialized())
    {
        Platform::writeErrorOutput("Brasmoor: the engine did not start (its start-up failed); the run ends without a frame.\n");
        return Korrin::kExitStartFailed;
    }
    for (;;)
    {
        Platform::pltMessage message{};
        while (Platform::peekMessage(&message, true))
        {
            Platform::translateMessage(&message);
            Platform::dispatchMessage(&message);
        }
        if (!application->update())
            break;
    }
    application->shutdown(false);
    return 0;
}
