#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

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
                                           CategoryCase{"appKorrinInterface.cpp", 0, "Engine"},
                                           CategoryCase{"wrwCircuit.cpp", 0, "Editor"},
                                           CategoryCase{"unknown.cpp", 0, ""},
                                           CategoryCase{"dreRenderManager.cpp", 7, "Gameplay"},
                                           CategoryCase{"dreRenderManager.cpp", 42, ""},
                                           CategoryCase{nullptr, 6, "GUI"}));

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
    std::thread other([&] {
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
