#include "SceneCore/Core/PError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

// File-local names stay apart from other test sources built in the same unit.
namespace PError_test
{
using namespace DAZE;

namespace
{
    struct CallbackRecord
    {
        int calls = 0;
        std::string message;
        uint32_t category = 99;
        const char* file = nullptr;
        uint32_t line = 0;
        const char* function = nullptr;
        bool* interactive = nullptr;
        bool* breakOnError = nullptr;
        bool answer = true;
    };
    CallbackRecord s_record;

    bool recordingCallback(const char* message, CommonCore::ccEErrorCategory category, const char* file, uint32_t line,
                           const char* function, bool* interactive, bool* breakOnError)
    {
        ++s_record.calls;
        s_record.message = message;
        s_record.category = category;
        s_record.file = file;
        s_record.line = line;
        s_record.function = function;
        s_record.interactive = interactive;
        s_record.breakOnError = breakOnError;
        return s_record.answer;
    }

    // Each test starts with no callback and no source position on this thread.
    class PErrorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_record = CallbackRecord{};
            PError::setCallback(nullptr);
            PError::setFileAndLineAndFunction(nullptr, 0, nullptr);
            PError::setInteractivePointer(nullptr);
            PError::setBreakOnErrorPointer(nullptr);
        }
        void TearDown() override { SetUp(); }
    };
}

TEST_F(PErrorTest, ResultTextsAreExact)
{
    const char* const expected[] = {
        "No Error",
        "A pointer argument was set to NULL",
        "An argument value was negative",
        "An argument value was out of range",
        "An argument string was empty",
        "An argument value was invalid",
        "The data source was corrupt",
        "Insufficient information was given to the function",
        "This function is now obsolete",
        "The function generated an unknown error",
        "The file does not exist",
        "Access to the file was denied",
        "The file is write protected",
        "Application is out of memory",
        "Unable to allocate or lock resource",
        "The DLL required is not loaded",
        "The loaded DLL is an incorrect version",
        "Insufficient data was available from the array or file",
        "An object with the same name already exists in this database",
        "The requested object was not found",
        "The object was of the wrong type",
        "Some data required has not been correctly initialized before use",
        "An object that has been linked to, has been externally modified and is no longer valid",
        "The function is trying to update a value that can only be set once",
        "The function could not complete because it tries to use a feature (or set of features) not currently supported.",
        "The link resolution process failed.",
        "A Vossmere command has failed to carry out its task. (Database lock, DAZE function, NULL pointers).",
    };
    static_assert(sizeof(expected) / sizeof(expected[0]) == PError::kResultCount);
    for (uint32_t code = 0; code < PError::kResultCount; ++code)
    {
        EXPECT_STREQ(PError::getErrorString(PResult(code)), expected[code]) << code;
        EXPECT_STREQ(PError::s_resultStrings[code], expected[code]) << code;
    }
    EXPECT_STREQ(PError::getErrorString(PE_NO_ERROR), "No Error");
    EXPECT_STREQ(PError::getErrorString(PE_COMMAND_FAILED), expected[26]);
}

TEST_F(PErrorTest, NamesMatchTheirCodes)
{
    EXPECT_EQ(PE_NULL_POINTER, 1u);
    EXPECT_EQ(PE_INVALID_VALUE, 5u);
    EXPECT_EQ(PE_FUNCTION_FAILED, 9u);
    EXPECT_EQ(PE_OUT_OF_MEMORY, 13u);
    EXPECT_EQ(PE_INSUFFICIENT_DATA, 17u);
    EXPECT_EQ(PE_NAME_EXISTS, 18u);
    EXPECT_EQ(PE_NOT_INITIALIZED, 21u);
    EXPECT_EQ(PE_LINK_INVALIDATED, 22u);
    EXPECT_EQ(PE_COMMAND_FAILED, 26u);
    EXPECT_EQ(sizeof(PResult), 4u);
}

TEST_F(PErrorTest, CodesPastTheTableGiveTheOutOfRangeText)
{
    for (uint32_t code : {27u, 1000u, 0xFFFFFFFFu})
        EXPECT_STREQ(PError::getErrorString(PResult(code)), "PError::getErrorString: Result ID out of known result range") << code;
}

TEST_F(PErrorTest, WithoutPositionTheTextIsTheMessageAlone)
{
    EXPECT_FALSE(PError::setLastError("bad value %d in %s", 7, "slot"));
    EXPECT_STREQ(PError::getLastError(), "bad value 7 in slot");
}

TEST_F(PErrorTest, PositionPrefixUsesUnknownForMissingTexts)
{
    struct Case
    {
        const char* file;
        uint32_t line;
        const char* function;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, 12, nullptr, "unknown(12): unknown:\nlost"},
        {"PDatabase.cpp", 301, "PDatabase::addObject", "PDatabase.cpp(301): PDatabase::addObject:\nlost"},
        {"a.cpp", 5, nullptr, "a.cpp(5): unknown:\nlost"},
    };
    for (const Case& c : cases)
    {
        PError::setFileAndLineAndFunction(c.file, c.line, c.function);
        PError::setLastError("lost");
        EXPECT_STREQ(PError::getLastError(), c.expected);
        // The position stays until replaced.
        PError::setLastError("lost");
        EXPECT_STREQ(PError::getLastError(), c.expected);
    }
}

TEST_F(PErrorTest, CallbackReceivesTheReportAndAnswers)
{
    bool interactive = true;
    bool breakOnError = false;
    PError::setCallback(&recordingCallback);
    EXPECT_EQ(PError::getCallback(), &recordingCallback);
    PError::setInteractivePointer(&interactive);
    PError::setBreakOnErrorPointer(&breakOnError);
    PError::setFileAndLineAndFunction("f.cpp", 9, "fn");

    s_record.answer = true;
    EXPECT_TRUE(PError::setLastError("x=%s", "y"));
    s_record.answer = false;
    EXPECT_FALSE(PError::setLastError("x=%s", "z"));
    EXPECT_EQ(s_record.calls, 2);
    EXPECT_EQ(s_record.message, "f.cpp(9): fn:\nx=z");
    EXPECT_EQ(s_record.category, 0u);
    EXPECT_STREQ(s_record.file, "f.cpp");
    EXPECT_EQ(s_record.line, 9u);
    EXPECT_STREQ(s_record.function, "fn");
    EXPECT_EQ(s_record.interactive, &interactive);
    EXPECT_EQ(s_record.breakOnError, &breakOnError);
}

TEST_F(PErrorTest, LongMessageIsCutAtTheBufferEnd)
{
    std::string longText(10000, 'm');
    PError::setLastError("%s", longText.c_str());
    EXPECT_EQ(std::strlen(PError::getLastError()), PError::kLastErrorSize - 1);

    // A prefix longer than the buffer leaves no room for the message and is cut itself.
    std::string longFile(9000, 'f');
    PError::setFileAndLineAndFunction(longFile.c_str(), 1, "g");
    PError::setLastError("tail");
    const char* text = PError::getLastError();
    EXPECT_EQ(std::strlen(text), PError::kLastErrorSize - 1);
    EXPECT_EQ(std::string(text, 3), "fff");
}

TEST_F(PErrorTest, ThreadsKeepTheirOwnTextAndPosition)
{
    PError::setFileAndLineAndFunction("main.cpp", 1, "main");
    PError::setLastError("main thread");
    std::string other;
    std::thread worker(
        [&other]
        {
            PError::setLastError("worker %d", 2);
            other = PError::getLastError();
        });
    worker.join();
    EXPECT_EQ(other, "worker 2");
    EXPECT_STREQ(PError::getLastError(), "main.cpp(1): main:\nmain thread");
}
} // namespace PError_test
