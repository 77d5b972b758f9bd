// The report lock and the crash filter of the process.
#include "Engine/World/WorldCore/wcoCrashReport.h"

#include "EnginePC/amaEnvironmentPC.h"
#include "Platform/Crash/pltCrashFilter.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        // Constructed at static initialisation; the section itself exists from s_install to s_uninstall.
        DAZE::PCriticalSection s_reportLock;
        bool s_installed = false;
    }

    void wcoCrashReport::s_install()
    {
        if (s_installed)
            return;
        s_reportLock.initialize();
        Platform::setCrashFilter(&amaEnvironmentPC::handleUnhandledException);
        s_installed = true;
    }

    void wcoCrashReport::s_uninstall()
    {
        if (!s_installed)
            return;
        Platform::setCrashFilter(nullptr);
        s_reportLock.terminate();
        s_installed = false;
    }

    bool wcoCrashReport::s_isInstalled() { return s_installed; }

    DAZE::PCriticalSection& wcoCrashReport::s_getReportLock() { return s_reportLock; }

    namespace
    {
        char s_annotations[wcoCrashReport::kAnnotationCount][wcoCrashReport::kAnnotationSize] = {};
    }

    void wcoCrashReport::s_setAnnotation(uint32_t index, const char* text)
    {
        if (index >= kAnnotationCount)
            return;
        std::snprintf(s_annotations[index], kAnnotationSize, "%s", text != nullptr ? text : "");
    }

    const char* wcoCrashReport::s_getAnnotation(uint32_t index) { return index < kAnnotationCount ? s_annotations[index] : nullptr; }
}
