#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Dialog/pltMessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoErrorManager_test
{
using namespace Korrin;
using namespace CommonCore;

namespace
{
    class ErrorManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            wcoLogManager::s_create();
            wcoErrorManager::s_create();
        }
        void TearDown() override
        {
            int count = 0;
            while (wcoErrorManager::s_instance->getContextTopIndex() >= 0)
                errorPopContext();
            (void)count;
            wcoErrorManager::s_destroy();
            wcoLogManager::s_destroy();
        }
    };

    struct CountingFormatter final : ccErrorMessageFormatter
    {
        mutable int calls = 0;
        void format(char* buffer, uint32_t capacity) const override
        {
            ++calls;
            std::snprintf(buffer, capacity, "formatted %d", calls);
        }
    };
}

struct CategoryCase
{
    const char* file;
    uint32_t category;
    const char* expectedName;
};

void PrintTo(const CategoryCase& c, std::ostream* out) { *out << (c.file ? c.file : "(no file)") << " #" << c.category; }

class CategoryResolution : public ErrorManager, public ::testing::WithParamInterface<CategoryCase>
{
};

TEST_P(CategoryResolution, FromFileAndValue)
{
    const CategoryCase& c = GetParam();
    const wcoErrorCategoryInfo* info = wcoErrorManager::s_instance->findCategoryInfo(c.file, c.category);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, c.expectedName);
}

INSTANTIATE_TEST_SUITE_P(Table, CategoryResolution,
                         ::testing::Values(CategoryCase{"Engine/Display/DisplayRender/dreRenderManager.cpp", 0, "Render"},
                                           CategoryCase{"C:\\src\\Common\\CommonCore\\ccString.cpp", 0, "Common"},
                                           CategoryCase{"Engine/X/DreRenderManager.cpp", 0, ""},
                                           CategoryCase{"physicsWorld.cpp", 0, "Physic"},
                                           CategoryCase{"appKorrinInterface.cpp", 0, "Engine"}, CategoryCase{"wrwCircuit.cpp", 0, "Editor"},
                                           CategoryCase{"unknown.cpp", 0, ""}, CategoryCase{"dreRenderManager.cpp", 7, "Gameplay"},
                                           CategoryCase{"dreRenderManager.cpp", 42, ""}, CategoryCase{nullptr, 6, "GUI"}));

TEST_F(ErrorManager, CatalogueHasNineCategoriesWithColours)
{
    const wcoErrorCategoryInfo* render = wcoErrorManager::s_instance->findCategoryInfo(nullptr, 3);
    EXPECT_EQ(render->category, 3u);
    EXPECT_STREQ(render->colour, "#FF9FA8DA");
    const wcoErrorCategoryInfo* editor = wcoErrorManager::s_instance->findCategoryInfo(nullptr, 8);
    EXPECT_STREQ(editor->name, "Editor");
    EXPECT_STREQ(editor->colour, "#FFBCAAA4");
    EXPECT_STREQ(wcoErrorManager::s_instance->findCategoryInfo(nullptr, 0)->colour, "#FFECF0F1");
}

TEST_F(ErrorManager, TwentyFirstContextIsDropped)
{
    for (int i = 0; i < 21; ++i)
    {
        std::string text = "context " + std::to_string(i);
        errorPushContext("wcoTest.cpp", static_cast<uint32_t>(i), "push", text.c_str());
    }
    EXPECT_EQ(wcoErrorManager::s_instance->getContextTopIndex(), 19);
    int count = 0;
    wcoErrorContext* entries = wcoErrorManager::s_instance->getErrorContextsArr(count);
    EXPECT_EQ(count, 20);
    EXPECT_STREQ(entries[0].getMessage(), "context 0");
    EXPECT_STREQ(entries[19].getMessage(), "context 19");
    // The matching pop of the dropped push removes the twentieth.
    errorPopContext();
    EXPECT_EQ(wcoErrorManager::s_instance->getContextTopIndex(), 18);
    EXPECT_FALSE(entries[19].isValid());
}

TEST_F(ErrorManager, PopOnEmptyStackDoesNothing)
{
    errorPopContext();
    EXPECT_EQ(wcoErrorManager::s_instance->getContextTopIndex(), -1);
}

TEST_F(ErrorManager, ContextsArePerThread)
{
    errorPushContext("wcoTest.cpp", 1, "main", "main thread");
    int otherTop = 99;
    std::thread other(
        [&]
        {
            otherTop = wcoErrorManager::s_instance->getContextTopIndex();
            errorPushContext("wcoTest.cpp", 2, "other", "other thread");
            errorPopContext();
        });
    other.join();
    EXPECT_EQ(otherTop, -1);
    EXPECT_EQ(wcoErrorManager::s_instance->getContextTopIndex(), 0);
}

TEST_F(ErrorManager, FormatterTextIsMadeOnceWhenRead)
{
    CountingFormatter formatter;
    errorPushContext("wcoTest.cpp", 3, "lazy", &formatter);
    EXPECT_EQ(formatter.calls, 0);
    int count = 0;
    wcoErrorContext* entries = wcoErrorManager::s_instance->getErrorContextsArr(count);
    EXPECT_TRUE(entries[0].isValid());
    EXPECT_STREQ(entries[0].getMessage(), "formatted 1");
    EXPECT_STREQ(entries[0].getMessage(), "formatted 1");
    EXPECT_EQ(formatter.calls, 1);
}

TEST_F(ErrorManager, LongContextTextIsCut)
{
    std::string big(9000, 'c');
    errorPushContext("wcoTest.cpp", 4, "big", big.c_str());
    int count = 0;
    wcoErrorContext* entries = wcoErrorManager::s_instance->getErrorContextsArr(count);
    EXPECT_EQ(std::strlen(entries[0].getMessage()), 8191u);
}

TEST(LogManager, TimePrefixFormat)
{
    wcoLogManager::s_create();
    wcoLogManager::s_instance->setFrameNumber(42);
    char prefix[64];
    wcoLogManager::s_instance->makeTimePrefix(prefix, sizeof(prefix), false);
    EXPECT_STREQ(prefix, "f0042 -   0.000s - 0.000s - ");
    wcoLogManager::s_instance->makeTimePrefix(prefix, sizeof(prefix), true);
    EXPECT_EQ(std::strncmp(prefix, "f0042 - ", 8), 0);
    char small[6];
    wcoLogManager::s_instance->makeTimePrefix(small, sizeof(small), false);
    EXPECT_STREQ(small, "f0042");
    wcoLogManager::s_destroy();
    EXPECT_EQ(wcoLogManager::s_instance, nullptr);
}

// ---- Log text, report line and kind words ----

namespace
{
    // An error record as errorMsg builds it.
    std::unique_ptr<wcoErrorInfo> makeRecord(ccEErrorType type, const char* file, uint32_t line, const char* function,
                                             const char* expression, const char* message, ccEErrorCategory category = ccEErrorCategory_None)
    {
        auto info = std::make_unique<wcoErrorInfo>();
        info->type = type;
        info->file = file;
        info->line = line;
        info->function = function;
        info->expression = expression;
        info->setCategory(category);
        info->setMessage(message);
        return info;
    }
}

struct KindCase
{
    uint32_t type;
    const char* kindWord;
    const char* tag;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << "type " << c.type; }

class ErrorKinds : public ErrorManager, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(ErrorKinds, KindWordAndTagInTheLogText)
{
    const KindCase& c = GetParam();
    ccEErrorType type = static_cast<ccEErrorType>(c.type);
    EXPECT_STREQ(wcoErrorManager::s_getKindWord(type), c.kindWord);
    EXPECT_STREQ(wcoErrorManager::s_getLogTag(type), c.tag);
    auto info = makeRecord(type, "wcoK.cpp", 1, "k", nullptr, "text");
    char log[wcoErrorManager::kLogTextSize];
    wcoErrorManager::makeLogText(*info, "", log, sizeof(log));
    EXPECT_EQ(std::string(log),
              std::string("\nwcoK.cpp(1) [CATEGORY2: Engine] : ") + c.kindWord + " in function k()\n\n" + c.tag + "text\n\n");
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorKinds,
                         ::testing::Values(KindCase{3, "Warning", "[WARNING] "}, KindCase{4, "Assertion Failed", "[ASSERT] "},
                                           KindCase{5, "ERROR", "[ERROR] "}, KindCase{0, "ERROR", "[ERROR] "}));

TEST_F(ErrorManager, LogTextHoldsLocationExpressionMessageAndContextsInnermostFirst)
{
    errorPushContext("wcoT.cpp", 1, "load", "outer context");
    CountingFormatter formatter;
    errorPushContext("wcoT.cpp", 2, "build", &formatter);
    auto info = makeRecord(ccEErrorType_Error, "Engine/Display/DisplayRender/dreRenderManager.cpp", 88, "render", "x != 0", "bad frame");
    char log[wcoErrorManager::kLogTextSize];
    wcoErrorManager::makeLogText(*info, "f0003 -   1.250s - 0.500s - ", log, sizeof(log));
    EXPECT_STREQ(log, "f0003 -   1.250s - 0.500s - \nEngine/Display/DisplayRender/dreRenderManager.cpp(88) [CATEGORY3: Render] : "
                      "ERROR in function render()\n\nExpression: x != 0\n[ERROR] bad frame\nContext:\nformatted 1\nouter context\n\n");

    char small[40];
    wcoErrorManager::makeLogText(*info, "", small, sizeof(small));
    EXPECT_EQ(std::strlen(small), 39u);
}

TEST_F(ErrorManager, ReportLineCleansTheMessageAndListsContextsOrNoData)
{
    auto info =
        makeRecord(ccEErrorType_Error, "Engine/Display/DisplayRender/dreRenderManager.cpp", 88, "render", nullptr, "a;b\r\nc \"quoted\"");
    char line[wcoErrorManager::kReportLineSize];
    wcoErrorManager::makeReportLine(*info, 7, wcoErrorManager::kLevelNameUnavailable, line, sizeof(line));
    EXPECT_STREQ(line,
                 "\n7;UNABLE TO GET;Render;Engine/Display/DisplayRender/dreRenderManager.cpp;88;render;\"a b |c \"quoted\"\";NO DATA");

    errorPushContext("wcoT.cpp", 1, "load", "outer; part");
    errorPushContext("wcoT.cpp", 2, "build", "inner\nline");
    wcoErrorManager::makeReportLine(*info, 7, "level_a", line, sizeof(line));
    EXPECT_STREQ(line, "\n7;level_a;Render;Engine/Display/DisplayRender/dreRenderManager.cpp;88;render;\"a b |c \"quoted\"\";"
                       "\"inner|line\"|\"outer  part\"");
    EXPECT_STREQ(wcoErrorManager::kReportHeader, "FRAME;LEVEL;CATEGORY;FILE;LINE;FUNCTION;MESSAGE;CONTEXT");
}

TEST_F(ErrorManager, RecordsMadeWithoutAManagerTakeTheirCategoryFromTheFixedCatalogue)
{
    wcoErrorManager::s_destroy();
    auto info = makeRecord(ccEErrorType_Warning, "Common/CommonCore/ccLibTypes.cpp", 1, "f", nullptr, "m");
    EXPECT_EQ(info->categoryInfo.category, 1u);
    EXPECT_STREQ(info->categoryInfo.name, "Common");
    EXPECT_STREQ(info->categoryInfo.colour, "#FFFFAB91");
    EXPECT_EQ(info->categoryInfo.alwaysShow, nullptr);
    wcoErrorManager::s_create();
}

// ---- The message box decision ----

namespace
{
    int32_t s_boxAnswer = Platform::kIdNotShown;
    int32_t answerBox(const Platform::MessageBoxRequest&) { return s_boxAnswer; }
    std::vector<std::string> s_errorOutput;
    void collectErrorOutput(const char* text) { s_errorOutput.emplace_back(text); }

    // Boxes answered by the test, the error output collected, the game's application type restored.
    class ErrorBoxes : public ErrorManager
    {
    protected:
        void SetUp() override
        {
            ErrorManager::SetUp();
            previousResponder = Platform::setMessageBoxResponder(&answerBox);
            previousListener = Platform::setErrorOutputListener(&collectErrorOutput);
            s_boxAnswer = Platform::kIdNotShown;
            s_errorOutput.clear();
        }
        void TearDown() override
        {
            Platform::setMessageBoxResponder(previousResponder);
            Platform::setErrorOutputListener(previousListener);
            amaEnvironmentBootConfig::setApplicationType(ccEApplicationType_Game);
            ErrorManager::TearDown();
        }
        Platform::MessageBoxResponder previousResponder = nullptr;
        Platform::ErrorOutputListener previousListener = nullptr;
    };
}

struct BoxDecisionCase
{
    const char* name;
    ccEApplicationType application;
    bool useMessageBox;
    int force; // -1: no flag, 0: false, 1: true
    bool alwaysShowEngine;
    bool enableError;
    ccEErrorType type;
    bool shown;
};

void PrintTo(const BoxDecisionCase& c, std::ostream* out) { *out << c.name; }

class ErrorBoxDecision : public ErrorBoxes, public ::testing::WithParamInterface<BoxDecisionCase>
{
};

TEST_P(ErrorBoxDecision, ShownOrOnlyLogged)
{
    const BoxDecisionCase& c = GetParam();
    amaEnvironmentBootConfig::setApplicationType(c.application);
    wcoErrorManager::s_instance->setUseMessageBox(c.useMessageBox);
    wcoErrorManager::s_instance->setEnableError(c.enableError);
    *wcoErrorManager::s_instance->findCategoryInfo(nullptr, ccEErrorCategory_Engine)->alwaysShow = c.alwaysShowEngine;
    bool force = c.force == 1;
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    EXPECT_EQ(
        errorMsg(c.type, ccEErrorCategory_Engine, "wcoBox.cpp", 9, "decide", nullptr, "message", enabled, c.force < 0 ? nullptr : &force),
        0u);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before + (c.shown ? 1 : 0));
    ASSERT_EQ(s_errorOutput.size(), 1u) << "logged whether shown or not";
    EXPECT_NE(s_errorOutput[0].find(c.type == ccEErrorType_Assert ? "[ASSERT] message" : "[ERROR] message"), std::string::npos);
    *wcoErrorManager::s_instance->findCategoryInfo(nullptr, ccEErrorCategory_Engine)->alwaysShow = false;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxDecision,
    ::testing::Values(BoxDecisionCase{"GameWithBoxes", ccEApplicationType_Game, true, -1, false, true, ccEErrorType_Error, true},
                      BoxDecisionCase{"GameIgnoresForce", ccEApplicationType_Game, false, 1, false, true, ccEErrorType_Error, false},
                      BoxDecisionCase{"GameIgnoresAlwaysShow", ccEApplicationType_Game, false, -1, true, true, ccEErrorType_Error, false},
                      BoxDecisionCase{"ToolWithBoxes", ccEApplicationType_Tool, true, -1, false, true, ccEErrorType_Error, true},
                      BoxDecisionCase{"ToolWithoutBoxes", ccEApplicationType_Tool, false, -1, false, true, ccEErrorType_Error, false},
                      BoxDecisionCase{"ToolForced", ccEApplicationType_Tool, false, 1, false, true, ccEErrorType_Error, true},
                      BoxDecisionCase{"ToolForceFlagClear", ccEApplicationType_Tool, false, 0, false, true, ccEErrorType_Error, false},
                      BoxDecisionCase{"ToolCategoryAlwaysShown", ccEApplicationType_Tool, false, -1, true, true, ccEErrorType_Assert, true},
                      BoxDecisionCase{"ToolForcedButErrorsOff", ccEApplicationType_Tool, false, 1, false, false, ccEErrorType_Error,
                                      false}),
    [](const ::testing::TestParamInfo<BoxDecisionCase>& param) { return std::string(param.param.name); });

TEST_F(ErrorBoxes, AlwaysShowOfAnotherCategoryDoesNotForceTheBox)
{
    amaEnvironmentBootConfig::setApplicationType(ccEApplicationType_Tool);
    *wcoErrorManager::s_instance->findCategoryInfo(nullptr, ccEErrorCategory_Render)->alwaysShow = true;
    bool enabled = true;
    uint32_t before = Platform::messageBoxRequestCount();
    errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoBox.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    errorMsg(ccEErrorType_Error, ccEErrorCategory_None, "Engine/Display/dreBox.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before + 1) << "the file's category is Render";
    *wcoErrorManager::s_instance->findCategoryInfo(nullptr, ccEErrorCategory_Render)->alwaysShow = false;
}

TEST_F(ErrorBoxes, SilencedCallSiteIsStillLogged)
{
    wcoErrorManager::s_instance->setUseMessageBox(true);
    bool enabled = false;
    uint32_t before = Platform::messageBoxRequestCount();
    errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoBox.cpp", 1, "f", nullptr, "silenced", enabled, nullptr);
    EXPECT_EQ(Platform::messageBoxRequestCount(), before);
    ASSERT_EQ(s_errorOutput.size(), 1u);
    EXPECT_NE(s_errorOutput[0].find("[ERROR] silenced"), std::string::npos);
}

// ---- The three-button box ----

namespace
{
    class ThreeButtonBoxes : public ErrorBoxes
    {
    protected:
        void SetUp() override
        {
            ErrorBoxes::SetUp();
            environment = std::make_unique<amaEnvironment>();
            environment->setThreeButtonMessageBox(true);
            wcoErrorManager::s_instance->setUseMessageBox(true);
        }
        void TearDown() override
        {
            environment.reset();
            ErrorBoxes::TearDown();
        }
        std::unique_ptr<amaEnvironment> environment;
    };
}

struct AnswerCase
{
    const char* name;
    int32_t answer;
    bool enabledAfter;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class ThreeButtonAnswers : public ThreeButtonBoxes, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(ThreeButtonAnswers, IgnoreSilencesTheCallSiteRetryAndNotShownContinue)
{
    const AnswerCase& c = GetParam();
    s_boxAnswer = c.answer;
    bool enabled = true;
    EXPECT_EQ(errorMsg(ccEErrorType_Assert, ccEErrorCategory_None, "Engine/Display/dreRenderManager.cpp", 12, "draw", "ok", "broken",
                       enabled, nullptr),
              0u);
    EXPECT_EQ(enabled, c.enabledAfter);
    Platform::MessageBoxRequest box = Platform::lastMessageBoxRequest();
    EXPECT_EQ(box.title, "Assertion Failed ( Render )");
    EXPECT_EQ(box.style & 0xFu, uint32_t(Platform::kMbAbortRetryIgnore));
    EXPECT_EQ(box.style & 0xF0u, uint32_t(Platform::kMbIconExclamation));
    std::string question = "\n\nAbort to exit, Retry to continue, Ignore to skip similar messages.";
    ASSERT_GE(box.text.size(), question.size());
    EXPECT_EQ(box.text.substr(box.text.size() - question.size()), question);
    EXPECT_EQ(box.text.find("Would you like"), std::string::npos);
    EXPECT_EQ(wcoErrorManager::s_instance->getOpenMessageBoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ThreeButtonAnswers,
                         ::testing::Values(AnswerCase{"Ignore", Platform::kIdIgnore, false}, AnswerCase{"Retry", Platform::kIdRetry, true},
                                           AnswerCase{"HeadlessNotShown", Platform::kIdNotShown, true},
                                           AnswerCase{"YesIsNotAnAnswerHere", Platform::kIdYes, true}),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

TEST_F(ThreeButtonBoxes, WithoutTheEnvironmentsFlagTheBoxAsksYesOrNo)
{
    environment->setThreeButtonMessageBox(false);
    s_boxAnswer = Platform::kIdIgnore;
    bool enabled = true;
    errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoBox.cpp", 1, "f", nullptr, "m", enabled, nullptr);
    EXPECT_EQ(Platform::lastMessageBoxRequest().style & 0xFu, uint32_t(Platform::kMbYesNo));
    EXPECT_TRUE(enabled) << "Ignore is no answer of a Yes/No box";
}

using ThreeButtonBoxesDeathTest = ThreeButtonBoxes;

TEST_F(ThreeButtonBoxesDeathTest, AbortEndsTheProcessWithExitCodeOne)
{
    s_boxAnswer = Platform::kIdAbort;
    EXPECT_EXIT(
        {
            bool enabled = true;
            errorMsg(ccEErrorType_Error, ccEErrorCategory_Engine, "wcoBox.cpp", 1, "f", nullptr, "fatal", enabled, nullptr);
            std::fprintf(stderr, "continued after Abort\n");
        },
        ::testing::ExitedWithCode(1), "");
}
} // namespace wcoErrorManager_test
