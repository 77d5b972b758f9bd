// The process-wide error handling: installing puts the environment's crash handler in as the
// process's crash filter and creates the report lock; removing takes both away again.
#include "Engine/World/WorldCore/wcoCrashReport.h"

#include "EnginePC/amaEnvironmentPC.h"
#include "Platform/Crash/pltCrashFilter.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

namespace wcoCrashReport_test
{
    using namespace Korrin;

    TEST(CrashReport, InstallSetsTheCrashFilterAndTheReportLockAndUninstallRemovesThem)
    {
        ASSERT_FALSE(wcoCrashReport::s_isInstalled());
        const uint32_t sets = Platform::crashFilterSetCount();

        wcoCrashReport::s_install();
        EXPECT_TRUE(wcoCrashReport::s_isInstalled());
        EXPECT_TRUE(Platform::isCrashFilterInstalled());
        EXPECT_EQ(Platform::getCrashFilter(), &amaEnvironmentPC::handleUnhandledException);
        EXPECT_TRUE(wcoCrashReport::s_getReportLock().isInitialized());
        wcoCrashReport::s_install();
        EXPECT_EQ(Platform::crashFilterSetCount(), sets + 1) << "a second install does nothing";

        wcoCrashReport::s_uninstall();
        EXPECT_FALSE(wcoCrashReport::s_isInstalled());
        EXPECT_FALSE(Platform::isCrashFilterInstalled());
        EXPECT_EQ(Platform::getCrashFilter(), nullptr);
        EXPECT_FALSE(wcoCrashReport::s_getReportLock().isInitialized());
        wcoCrashReport::s_uninstall();
        EXPECT_EQ(Platform::crashFilterSetCount(), sets + 2) << "a second removal does nothing";
    }

    // Without an environment the handler only marks the crash, and it lets the default handling follow.
    TEST(CrashReport, TheHandlerWithoutAnEnvironmentMarksTheCrashAndContinuesTheSearch)
    {
        ASSERT_EQ(amaEnvironment::s_instance, nullptr);
        wcoCrashReport::s_install();
        Platform::CrashException fault;
        fault.code = 6;
        EXPECT_EQ(amaEnvironmentPC::handleUnhandledException(&fault), amaEnvironmentPC::kContinueSearch);
        EXPECT_TRUE(amaEnvironmentPC::s_isCrashing());
        EXPECT_TRUE(wcoCrashReport::s_getReportLock().tryLock()) << "the lock is left free";
        wcoCrashReport::s_getReportLock().unlock();
        wcoCrashReport::s_uninstall();
    }
} // namespace wcoCrashReport_test
