// The log manager's writers and the reports kept until it exists: warnings and errors reach the error
// output, and those made before the manager starts are written when it does.
#include "Engine/World/WorldCore/wcoLogManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Platform/Dialog/pltErrorOutput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoLogManager_test
{
using namespace Korrin;
using namespace CommonCore;

namespace
{
    std::vector<std::string> s_output;
    void collect(const char* text) { s_output.emplace_back(text); }

    // No log manager, nothing kept, the error output collected.
    class EarlyReports : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            wcoErrorManager::s_destroy();
            wcoLogManager::s_destroy();
            previous = Platform::setErrorOutputListener(&collect);
            // Whatever static initialisation kept is written and forgotten first.
            wcoLogManager::s_create();
            wcoLogManager::s_destroy();
            s_output.clear();
        }
        void TearDown() override
        {
            wcoErrorManager::s_destroy();
            wcoLogManager::s_destroy();
            Platform::setErrorOutputListener(previous);
            s_output.clear();
        }
        Platform::ErrorOutputListener previous = nullptr;
    };

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};
}

// Standard error as the user sees it, with no listener in between.
TEST(LogManagerEarlyReports, ADuplicateLibraryTypeRegisteredBeforeTheLogManagerIsReportedWhenItStarts)
{
    wcoErrorManager::s_destroy();
    wcoLogManager::s_destroy();
    // Whatever static initialisation kept is written and forgotten first.
    ::testing::internal::CaptureStderr();
    wcoLogManager::s_create();
    wcoLogManager::s_destroy();
    ::testing::internal::GetCapturedStderr();

    // Two class names that differ in letter case only have one name hash: the second is not registered,
    // and its warning is made while no log manager exists, as during static initialisation.
    // Type records are never destroyed, as those of static initialisation: kept reachable to the end.
    static std::deque<std::string>& s_names = *new std::deque<std::string>();
    static std::vector<ccLibType*>& s_types = *new std::vector<ccLibType*>();
    std::string& first = s_names.emplace_back("wcoEarlyDuplicate" + std::to_string(s_names.size()));
    std::string& second = s_names.emplace_back(first);
    for (char& c : second)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    ::testing::internal::CaptureStderr();
    s_types.push_back(new ccLibType(first.c_str(), first.c_str(), 8, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr));
    s_types.push_back(
        new ccLibType(second.c_str(), second.c_str(), 8, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "kept until the log manager starts";

    ::testing::internal::CaptureStderr();
    wcoLogManager::s_create();
    std::string text = ::testing::internal::GetCapturedStderr();
    wcoLogManager::s_destroy();
    char hash[16];
    std::snprintf(hash, sizeof(hash), "0x%08x", ccHashedString::s_computeHash(first.c_str()));
    EXPECT_EQ(text.rfind("f0000 -   0.000s - 0.000s - \n", 0), 0u) << text;
    EXPECT_NE(text.find(") [CATEGORY1: Common] : Warning in function ccLibType::ccLibType()\n\n[WARNING] Library type \"" + second +
                        "\" has the name hash " + hash + " of the registered type \"" + first + "\""),
              std::string::npos)
        << text;
}

TEST_F(EarlyReports, WarningsAndErrorsAreKeptAndWrittenInOrderWhenTheManagerStartsLogMessagesAreNot)
{
    bool enabled = true;
    errorMsg(ccEErrorType_Log1, ccEErrorCategory_Engine, "wcoA.cpp", 1, "log", nullptr, "a log line", enabled, nullptr);
    errorMsg(ccEErrorType_Warning, ccEErrorCategory_None, "Engine/Display/dreX.cpp", 2, "warn", nullptr, "first", enabled, nullptr);
    errorMsg(ccEErrorType_Error, ccEErrorCategory_Gameplay, "wcoB.cpp", 3, "fail", "p != nullptr", "second", enabled, nullptr);
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), 2u);
    EXPECT_TRUE(s_output.empty());

    wcoLogManager::s_create();
    ASSERT_EQ(s_output.size(), 2u);
    EXPECT_EQ(s_output[0], "f0000 -   0.000s - 0.000s - \nEngine/Display/dreX.cpp(2) [CATEGORY3: Render] : Warning in function warn()\n\n"
                           "[WARNING] first\n\n");
    EXPECT_EQ(s_output[1], "f0000 -   0.000s - 0.000s - \nwcoB.cpp(3) [CATEGORY7: Gameplay] : ERROR in function fail()\n\n"
                           "Expression: p != nullptr\n[ERROR] second\n\n");
    EXPECT_TRUE(enabled);

    // Once written they are forgotten: the next manager starts with nothing.
    wcoLogManager::s_destroy();
    wcoLogManager::s_create();
    EXPECT_EQ(s_output.size(), 2u);
}

TEST_F(EarlyReports, AReportThatNoLongerFitsIsWrittenAtOnce)
{
    // Each kept text is 8225 bytes: seven fit into 64 KB, the eighth does not.
    std::string message(8150, 'm');
    bool enabled = true;
    for (int i = 0; i < 8; ++i)
        errorMsg(ccEErrorType_Warning, ccEErrorCategory_Engine, "wcoC.cpp", uint32_t(i), "big", nullptr, message.c_str(), enabled, nullptr);
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), 7u);
    ASSERT_EQ(s_output.size(), 1u);
    EXPECT_EQ(s_output[0].rfind("\nwcoC.cpp(7) [CATEGORY2: Engine] : ", 0), 0u);
    wcoLogManager::s_create();
    EXPECT_EQ(s_output.size(), 8u);
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), 0u);
}

TEST_F(EarlyReports, ConcurrentReportsBeforeTheManagerAreAllKept)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                static thread_local bool enabled = true;
                for (int i = 0; i < 20; ++i)
                    errorMsg(t % 2 == 0 ? ccEErrorType_Warning : ccEErrorType_Error, ccEErrorCategory_Engine, "wcoThread.cpp", uint32_t(i),
                             "run", nullptr, "from a thread", enabled, nullptr);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), 80u);
    wcoLogManager::s_create();
    EXPECT_EQ(s_output.size(), 80u);
}

TEST_F(EarlyReports, WarningsAndErrorsReachTheErrorOutputWhileTheManagerExistsWhateverTheVerbosity)
{
    wcoLogManager::s_create();
    ASSERT_EQ(wcoLogManager::s_instance->getVerbosity(), 0u);
    bool enabled = true;
    errorMsg(ccEErrorType_Log0, ccEErrorCategory_Engine, "wcoD.cpp", 1, "f", nullptr, "plain log", enabled, nullptr);
    EXPECT_TRUE(s_output.empty()) << "log messages go to the engine log file only";
    errorMsg(ccEErrorType_Warning, ccEErrorCategory_Engine, "wcoD.cpp", 2, "f", nullptr, "careful", enabled, nullptr);
    // No error manager: the error is logged all the same.
    errorMsg(ccEErrorType_Assert, ccEErrorCategory_Engine, "wcoD.cpp", 3, "f", "a < b", "broken", enabled, nullptr);
    ASSERT_EQ(s_output.size(), 2u);
    EXPECT_NE(s_output[0].find("wcoD.cpp(2) [CATEGORY2: Engine] : Warning in function f()\n\n[WARNING] careful\n"), std::string::npos);
    EXPECT_NE(
        s_output[1].find("wcoD.cpp(3) [CATEGORY2: Engine] : Assertion Failed in function f()\n\nExpression: a < b\n[ASSERT] broken\n"),
        std::string::npos);
    // The prefix is the one taken for the record: frame number and clock of this manager.
    EXPECT_EQ(s_output[0].rfind("f0000 - ", 0), 0u);
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), 0u);
}

using EarlyReportsDeathTest = EarlyReports;

// The child's exit runs the exit handlers and the sanitizers' leak check of the whole process: about
// half a second under AddressSanitizer.
TEST_F(EarlyReportsDeathTest, ReportsStillKeptAtExitGoToStandardError)
{
    EXPECT_EXIT(
        {
            Platform::setErrorOutputListener(nullptr);
            bool enabled = true;
            errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoE.cpp", 5, "late", nullptr, "never had a log manager", enabled,
                     nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[ERROR\\] never had a log manager");
}
} // namespace wcoLogManager_test
