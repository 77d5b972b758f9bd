// The engine binds the common library's hooks to the scene core and the error manager.
#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Dialog/pltMessageBox.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoCommon_test
{
using namespace CommonCore;
using namespace Korrin;

namespace
{
    class EngineHooks : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            wcoLogManager::s_create();
            wcoErrorManager::s_create();
            previous = Platform::setMessageBoxResponder(&EngineHooks::answer);
            s_answer = Platform::kIdNotShown;
        }
        void TearDown() override
        {
            Platform::setMessageBoxResponder(previous);
            wcoErrorManager::s_destroy();
            wcoLogManager::s_destroy();
        }
        static int32_t answer(const Platform::MessageBoxRequest&) { return s_answer; }
        static inline int32_t s_answer = 0;
        Platform::MessageBoxResponder previous = nullptr;
    };
}

TEST_F(EngineHooks, GeneralAllocationsComeFromTheSceneCoreAllocator)
{
    unsigned char* block = static_cast<unsigned char*>(memoryAlloc(100, "Common/CommonCore/ccVector", 12, "int"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0xCD);
    block = static_cast<unsigned char*>(memoryRealloc(block, 300, "f", 1, "int"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[99], 0xCD);
    EXPECT_EQ(memoryRealloc(block, 0, "f", 1, "int"), nullptr);
    memoryFree(nullptr, "f", 1);
}

TEST_F(EngineHooks, StringAllocationsComeFromTheStringHeap)
{
    void* text = memoryStringAlloc(15, "Common/CommonCore/ccString", 1, "String");
    ASSERT_NE(text, nullptr);
    DAZE::PStringHeap2* heap = DAZE::PStringHeap2::s_get();
    ASSERT_NE(heap, nullptr);
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(text) & ~uintptr_t(65535));
    // The sanitizer build serves each string from the system allocator, without pages.
    EXPECT_EQ(heap->ownsPage(page), heap->getBlockSource() == DAZE::EBlockSource_SizeClasses);
    memoryStringFree(text, "Common/CommonCore/ccString", 2);
    memoryStringFree(nullptr, "Common/CommonCore/ccString", 3);
}

TEST_F(EngineHooks, SystemAllocationChecksPageSize)
{
    EXPECT_EQ(memorySystemAlloc(nullptr, 5000, 0, 0, 0, nullptr), nullptr);
    void* pages = memorySystemAlloc(nullptr, 8192, 4096, 0, 0, nullptr);
    ASSERT_NE(pages, nullptr);
    std::memset(pages, 0, 8192);
    memorySystemFree(pages, nullptr, 8192, 0);
}

TEST_F(EngineHooks, ErrorTypesAboveFiveAreIgnoredAndWithoutLogManagerNoBoxIsShown)
{
    wcoErrorManager::s_instance->setUseMessageBox(true);
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    uint32_t written = Platform::errorOutputWriteCount();
    EXPECT_EQ(errorMsg(static_cast<ccEErrorType>(6), ccEErrorCategory_Engine, "wcoX.cpp", 1, "f", nullptr, "m", enabled, nullptr), 0u);
    EXPECT_EQ(Platform::errorOutputWriteCount(), written);
    wcoLogManager::s_destroy();
    uint32_t kept = wcoLogManager::s_getEarlyReportCount();
    EXPECT_EQ(errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoX.cpp", 1, "f", nullptr, "m", enabled, nullptr), 0u);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    EXPECT_EQ(wcoLogManager::s_getEarlyReportCount(), kept + 1) << "kept for the next log manager";
    EXPECT_TRUE(enabled);
}

TEST_F(EngineHooks, WarningsAreNotShown)
{
    wcoErrorManager::s_instance->setUseMessageBox(true);
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    EXPECT_EQ(errorMsg(ccEErrorType_Warning, ccEErrorCategory_None, "ccString.cpp", 1, "f", nullptr, "w", enabled, nullptr), 0u);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    EXPECT_TRUE(enabled);
}

TEST_F(EngineHooks, ErrorBoxShowsCategoryAndYesSilencesTheCallSite)
{
    wcoErrorManager::s_instance->setUseMessageBox(true);
    s_answer = Platform::kIdYes;
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    errorMsg(ccEErrorType_Error, ccEErrorCategory_None, "Engine/Display/dreRenderManager.cpp", 88, "render", "x != 0", "bad frame", enabled,
             nullptr);
    ASSERT_EQ(Platform::messageBoxRequestCount(), before + 1);
    Platform::MessageBoxRequest box = Platform::lastMessageBoxRequest();
    EXPECT_EQ(box.title, "Application Error ( Render )");
    EXPECT_NE(box.text.find("bad frame"), std::string::npos);
    EXPECT_NE(box.text.find("dreRenderManager.cpp(88)\nrender()"), std::string::npos);
    EXPECT_NE(box.text.find("Expression: x != 0"), std::string::npos);
    EXPECT_NE(box.text.find("Would you like to to ignore similar messages?"), std::string::npos);
    EXPECT_EQ(box.style & 0xF0u, uint32_t(Platform::kMbIconError));
    EXPECT_FALSE(enabled);

    // The silenced call site shows no further box.
    errorMsg(ccEErrorType_Error, ccEErrorCategory_None, "dreRenderManager.cpp", 88, "render", nullptr, "again", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before + 1);
    EXPECT_EQ(wcoErrorManager::s_instance->getOpenMessageBoxCount(), 0);
}

TEST_F(EngineHooks, AssertionsAreSilentWithoutDebuggerBreakAndBoxesOffByDefault)
{
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    // Message boxes are off unless asked for before the manager was created.
    errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoX.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    wcoErrorManager::s_instance->setUseMessageBox(true);
    wcoErrorManager::s_instance->setUseDebuggerBreak(false);
    errorMsg(ccEErrorType_Assert, ccEErrorCategory_Engine, "wcoX.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    wcoErrorManager::s_instance->setUseDebuggerBreak(true);
    errorMsg(ccEErrorType_Assert, ccEErrorCategory_Engine, "wcoX.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before + 1);
    EXPECT_EQ(Platform::lastMessageBoxRequest().title, "Assertion Failed ( Engine )");
    EXPECT_TRUE(enabled); // "No" keeps the call site enabled
}

struct BoxCase
{
    ccEMessageBoxButtons buttons;
    ccEMessageBoxIcon icon;
    int32_t pressed;
    uint32_t expectedStyle;
    ccEDialogResult expectedResult;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << "buttons " << c.buttons << " icon " << c.icon << " pressed " << c.pressed; }

class EditorMessageBoxCases : public EngineHooks, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(EditorMessageBoxCases, StyleAndAnswerMapping)
{
    const BoxCase& c = GetParam();
    s_answer = c.pressed;
    EXPECT_EQ(editorMessageBox("question", ccEErrorCategory_Editor, c.buttons, c.icon), c.expectedResult);
    Platform::MessageBoxRequest box = Platform::lastMessageBoxRequest();
    EXPECT_EQ(box.title, "Orvex Editor");
    EXPECT_EQ(box.text, "question");
    EXPECT_EQ(box.style, c.expectedStyle);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorMessageBoxCases,
    ::testing::Values(
        BoxCase{ccEMessageBoxButtons_YesNo, ccEMessageBoxIcon_Error, 7, 0x4 | 0x10 | 0x1000, ccEDialogResult_No},
        BoxCase{ccEMessageBoxButtons_YesNo, ccEMessageBoxIcon_Error, 6, 0x4 | 0x10 | 0x1000, ccEDialogResult_Yes},
        BoxCase{static_cast<ccEMessageBoxButtons>(9), ccEMessageBoxIcon_None, 1, 0x0 | 0x1000, ccEDialogResult_OK},
        BoxCase{ccEMessageBoxButtons_OKCancel, ccEMessageBoxIcon_Warning, 2, 0x1 | 0x30 | 0x1000, ccEDialogResult_Cancel},
        BoxCase{ccEMessageBoxButtons_AbortRetryIgnore, ccEMessageBoxIcon_Information, 3, 0x2 | 0x40 | 0x1000, ccEDialogResult_Abort},
        BoxCase{ccEMessageBoxButtons_AbortRetryIgnore, static_cast<ccEMessageBoxIcon>(7), 4, 0x2 | 0x1000, ccEDialogResult_Retry},
        BoxCase{ccEMessageBoxButtons_AbortRetryIgnore, ccEMessageBoxIcon_None, 5, 0x2 | 0x1000, ccEDialogResult_Ignore},
        BoxCase{ccEMessageBoxButtons_YesNoCancel, ccEMessageBoxIcon_None, 0, 0x3 | 0x1000, ccEDialogResult_OK},
        BoxCase{ccEMessageBoxButtons_RetryCancel, ccEMessageBoxIcon_None, 99, 0x5 | 0x1000, ccEDialogResult_OK}));

TEST_F(EngineHooks, CommonLibraryMessageBoxReachesThePlatformBox)
{
    s_answer = Platform::kIdRetry;
    EXPECT_EQ(CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons_RetryCancel, ccEMessageBoxIcon_None, "Retry %s?", "load"), ccEDialogResult_Retry);
    EXPECT_EQ(Platform::lastMessageBoxRequest().text, "Retry load?");
}

TEST_F(EngineHooks, HeadlessEditorBoxAnswersOk)
{
    Platform::setMessageBoxResponder(nullptr);
    EXPECT_EQ(editorMessageBox("headless", ccEErrorCategory_None, ccEMessageBoxButtons_YesNo, ccEMessageBoxIcon_None), ccEDialogResult_OK);
}

TEST_F(EngineHooks, ApplicationTypeAndTagComeFromTheBootConfiguration)
{
    EXPECT_EQ(getApplicationType(), ccEApplicationType_Game); // the game's value before anything is recorded
    Korrin::amaEnvironmentBootConfig::setApplicationType(ccEApplicationType_Tool);
    Korrin::amaEnvironmentBootConfig::setApplicationTag(7);
    EXPECT_EQ(getApplicationType(), ccEApplicationType_Tool);
    EXPECT_EQ(getApplicationTag(), 7u);
    Korrin::amaEnvironmentBootConfig::setApplicationType(ccEApplicationType_Game);
    Korrin::amaEnvironmentBootConfig::setApplicationTag(0);
}

TEST_F(EngineHooks, LogVerbosityAndPointerChecks)
{
    EXPECT_FALSE(shouldPrintLog(ccELogVerbosity_1));
    EXPECT_TRUE(shouldPrintLog(ccELogVerbosity_0));
    wcoLogManager::s_instance->setVerbosity(1);
    EXPECT_TRUE(shouldPrintLog(ccELogVerbosity_1));
    EXPECT_FALSE(shouldPrintLog(ccELogVerbosity_2));
    wcoLogManager::s_destroy();
    EXPECT_FALSE(shouldPrintLog(ccELogVerbosity_0)); // no log manager: nothing is printed

    EXPECT_FALSE(memoryIsValidAllocatedMemory(nullptr));
    EXPECT_FALSE(memoryIsValidAllocatedMemory(reinterpret_cast<void*>(10)));
    int local = 0;
    EXPECT_TRUE(memoryIsValidAllocatedMemory(&local));
    EXPECT_TRUE(memoryIsValidAddress(&local));
    EXPECT_FALSE(memoryIsValidAddress(reinterpret_cast<void*>(0xFFFF)));
}

TEST_F(EngineHooks, LibraryMemoryIsOrdinaryWhileNoLibraryIsLoaded)
{
    unsigned char* block = static_cast<unsigned char*>(memoryLibraryAlloc(64, "Common/CommonCore/ccLibTypes", 1, nullptr));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0xCD);
    memoryLibraryMarkModified(block);
    memoryLibraryFree(block, "Common/CommonCore/ccLibTypes", 2);
}
} // namespace wcoCommon_test
