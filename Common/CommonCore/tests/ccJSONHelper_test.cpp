// Tests of the JSON helper: the allocator over the hooks, the setters and the getters.
#include "Common/CommonCore/ccJSONHelper.h"

#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccJSONHelper_test
{
using namespace CommonCore;

namespace
{
    class ccJSONHelperTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveBefore = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveBefore); }

        static std::string write(const ccJSONValue& value)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            value.Accept(writer);
            return buffer.GetString();
        }

        int64_t m_liveBefore = 0;
    };

    void parse(ccJSONDocument& document, const char* text)
    {
        document.Parse(text);
        ASSERT_FALSE(document.HasParseError()) << text;
    }
}

TEST_F(ccJSONHelperTest, AllocatorGoesThroughTheHooks)
{
    ccJSONAllocator allocator;
    EXPECT_TRUE(ccJSONAllocator::kNeedFree);

    EXPECT_EQ(allocator.Malloc(0), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "size 0 allocates nothing";

    void* block = allocator.Malloc(24);
    ASSERT_NE(block, nullptr);
    std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General);
    EXPECT_EQ(allocations[0].size, 24u);
    EXPECT_EQ(allocations[0].file, "Common/CommonCore/ccJSONHelper");
    EXPECT_EQ(allocations[0].tag, "Common/CommonCore/ccJSONHelper");

    std::memset(block, 0x5A, 24);
    void* grown = allocator.Realloc(block, 24, 100);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[23], 0x5A) << "contents kept";
    EXPECT_EQ(ccTestHost::allocations().back().size, 100u);

    EXPECT_EQ(allocator.Realloc(grown, 999, 0), nullptr) << "new size 0 frees";
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(ccTestHost::frees()[0].block, grown);

    void* fresh = allocator.Realloc(nullptr, 0, 8);
    ASSERT_NE(fresh, nullptr);
    ccJSONAllocator::Free(fresh);
    ccJSONAllocator::Free(nullptr);
}

TEST_F(ccJSONHelperTest, DocumentMemoryComesFromTheHooksAndIsReturned)
{
    {
        ccJSONDocument document;
        parse(document, "{\"name\":\"a rather long text that needs its own copy\",\"list\":[1,2,3,4,5,6,7,8,9,10]}");
        EXPECT_FALSE(ccTestHost::allocations().empty());
        for (const ccTestHost::Allocation& a : ccTestHost::allocations())
            EXPECT_EQ(a.file, "Common/CommonCore/ccJSONHelper");
        EXPECT_GT(ccTestHost::liveBlocks(), m_liveBefore);
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveBefore);
}

TEST_F(ccJSONHelperTest, HasMemberAndGetMember)
{
    ccJSONDocument document;
    parse(document, "{\"autosave\":true,\"difficulty\":2,\"list\":[1]}");
    EXPECT_TRUE(ccJSONHelper::hasMember(document, "autosave"));
    EXPECT_FALSE(ccJSONHelper::hasMember(document, "volumeMaster"));
    EXPECT_EQ(ccJSONHelper::getInt(ccJSONHelper::getMember(document, "difficulty"), -1), 2);

    ccJSONValue& missing = ccJSONHelper::getMember(document, "volumeMaster");
    EXPECT_TRUE(missing.IsNull());
    // A caller that changed the shared value does not affect the next look-up.
    missing.SetInt(5);
    EXPECT_TRUE(ccJSONHelper::getMember(document, "resolutionX").IsNull());
    const ccJSONValue& constDocument = document;
    EXPECT_TRUE(ccJSONHelper::getMember(constDocument, "nothing").IsNull());
    EXPECT_TRUE(ccJSONHelper::getMember(constDocument, "autosave").IsTrue());
}

// RapidJSON asserts (and so aborts) on member access to a value that is not an object and
// crashes on a null name; the helper answers as for a missing member instead.
TEST_F(ccJSONHelperTest, NonObjectsAndNullNamesAreMissingMembers)
{
    ccJSONDocument document;
    parse(document, "{\"list\":[1,2],\"n\":3}");
    ccJSONValue& list = ccJSONHelper::getMember(document, "list");
    ccJSONHelper helper(&document);

    EXPECT_FALSE(ccJSONHelper::hasMember(list, "x"));
    EXPECT_TRUE(ccJSONHelper::getMember(list, "x").IsNull());
    EXPECT_FALSE(ccJSONHelper::hasMember(document, nullptr));
    EXPECT_TRUE(ccJSONHelper::getMember(document, nullptr).IsNull());

    helper.setInt(list, "x", 1);
    helper.setString(list, "y", "text");
    helper.setBool(document, nullptr, true);
    EXPECT_EQ(write(document), "{\"list\":[1,2],\"n\":3}");
}

TEST_F(ccJSONHelperTest, SettersAppendNewMembersInOrder)
{
    ccJSONDocument document;
    document.SetObject();
    ccJSONHelper helper(&document);

    char name[16] = "autosave";
    helper.setBool(document, name, true);
    std::strcpy(name, "XXXXXXXX"); // the member keeps its own copy of the name
    helper.setInt(document, "difficulty", -2);
    helper.setUint(document, "resolutionX", 3000000000u);
    helper.setFloat(document, "volumeMaster", 0.5f);
    helper.setDouble(document, "cameraSensitivity", 1.25);
    char text[16] = "fullscreen";
    helper.setString(document, "displayMode", text);
    std::strcpy(text, "windowed!!");
    helper.setString(document, "empty", nullptr);

    EXPECT_EQ(write(document), "{\"autosave\":true,\"difficulty\":-2,\"resolutionX\":3000000000,\"volumeMaster\":0.5,"
                               "\"cameraSensitivity\":1.25,\"displayMode\":\"fullscreen\",\"empty\":\"\"}");
    EXPECT_TRUE(ccJSONHelper::getMember(document, "volumeMaster").IsDouble()) << "a float is stored as a double";
}

TEST_F(ccJSONHelperTest, SettersReplaceInPlaceWhateverTheType)
{
    ccJSONDocument document;
    parse(document, "{\"a\":\"text\",\"b\":1.5,\"c\":[1,2],\"d\":{\"x\":1}}");
    ccJSONHelper helper(&document);

    helper.setInt(document, "a", 7);
    helper.setString(document, "b", "now a string");
    helper.setBool(document, "c", false);
    helper.setFloat(document, "d", 2.0f);
    EXPECT_EQ(write(document), "{\"a\":7,\"b\":\"now a string\",\"c\":false,\"d\":2.0}");
    EXPECT_EQ(document.MemberCount(), 4u);

    // Nested objects are reached through getMember.
    parse(document, "{\"video\":{\"resolutionX\":1280}}");
    helper.setInt(ccJSONHelper::getMember(document, "video"), "resolutionX", 1920);
    EXPECT_EQ(write(document), "{\"video\":{\"resolutionX\":1920}}");
}

TEST_F(ccJSONHelperTest, GettersReturnTheDefaultForOtherKinds)
{
    ccJSONDocument document;
    parse(document, "{\"one\":1,\"oneDotZero\":1.0,\"half\":0.5,\"big\":3000000000,\"minus\":-1,\"yes\":true,\"no\":false,"
                    "\"text\":\"abc\",\"null\":null,\"exp\":1e2}");
    auto member = [&](const char* name) -> const ccJSONValue& { return ccJSONHelper::getMember(document, name); };

    // Numbers without fraction or exponent are not of the double kind.
    EXPECT_EQ(ccJSONHelper::getFloat(member("one"), -9.0f), -9.0f);
    EXPECT_EQ(ccJSONHelper::getDouble(member("one"), -9.0), -9.0);
    EXPECT_EQ(ccJSONHelper::getFloat(member("oneDotZero"), -9.0f), 1.0f);
    EXPECT_EQ(ccJSONHelper::getDouble(member("half"), -9.0), 0.5);
    EXPECT_EQ(ccJSONHelper::getFloat(member("half"), -9.0f), 0.5f);
    EXPECT_EQ(ccJSONHelper::getDouble(member("exp"), -9.0), 100.0);

    EXPECT_EQ(ccJSONHelper::getInt(member("one"), -9), 1);
    EXPECT_EQ(ccJSONHelper::getInt(member("oneDotZero"), -9), -9);
    EXPECT_EQ(ccJSONHelper::getInt(member("big"), -9), -9);
    EXPECT_EQ(ccJSONHelper::getInt(member("minus"), -9), -1);
    EXPECT_EQ(ccJSONHelper::getUint(member("big"), 9u), 3000000000u);
    EXPECT_EQ(ccJSONHelper::getUint(member("minus"), 9u), 9u);
    EXPECT_EQ(ccJSONHelper::getUint(member("one"), 9u), 1u);

    EXPECT_TRUE(ccJSONHelper::getBool(member("yes"), false));
    EXPECT_FALSE(ccJSONHelper::getBool(member("no"), true));
    EXPECT_TRUE(ccJSONHelper::getBool(member("one"), true));
    EXPECT_FALSE(ccJSONHelper::getBool(member("null"), false));

    EXPECT_STREQ(ccJSONHelper::getString(member("text"), "default"), "abc");
    EXPECT_STREQ(ccJSONHelper::getString(member("one"), "default"), "default");
    EXPECT_EQ(ccJSONHelper::getString(member("missing"), nullptr), nullptr);
    EXPECT_EQ(ccJSONHelper::getInt(member("missing"), 42), 42);
}

TEST_F(ccJSONHelperTest, ParseReadsATextIntoTheDocument)
{
    const char* text =
        "{\"autosave\": true, \"difficulty\": 2, \"volumeMaster\": 0.5, \"displayMode\": \"full\\u0020screen\", \"list\": [1, [2]]}";
    ccJSONDocument document;
    ASSERT_TRUE(ccJSONHelper::parse(document, text, std::strlen(text), "settings.json"));
    EXPECT_TRUE(ccJSONHelper::getBool(ccJSONHelper::getMember(document, "autosave"), false));
    EXPECT_EQ(ccJSONHelper::getInt(ccJSONHelper::getMember(document, "difficulty"), 0), 2);
    EXPECT_EQ(ccJSONHelper::getFloat(ccJSONHelper::getMember(document, "volumeMaster"), 0.0f), 0.5f);
    EXPECT_STREQ(ccJSONHelper::getString(ccJSONHelper::getMember(document, "displayMode"), ""), "full screen");
    EXPECT_EQ(write(document),
              "{\"autosave\":true,\"difficulty\":2,\"volumeMaster\":0.5,\"displayMode\":\"full screen\",\"list\":[1,[2]]}");
    EXPECT_TRUE(ccTestHost::errors().empty());

    // Found by the fuzz target: RapidJSON's own parse of nested arrays starts its stack by offsetting a null
    // pointer; the helper's parse builds the values without that stack.
    const char* nested = "[[[[[[[[1]]]]]]]]";
    ccJSONDocument arrays;
    ASSERT_TRUE(ccJSONHelper::parse(arrays, nested, std::strlen(nested), "nested.json"));
    EXPECT_EQ(write(arrays), nested);
}

TEST_F(ccJSONHelperTest, ParseRefusesBadTextsWithAWarningNamingTheSource)
{
    struct SCase
    {
        const char* label;
        std::string text;
        const char* reason;
    };
    const SCase cases[] = {
        {"nested past the bound", std::string(ccJSONHelper::kMaxParseDepth + 1, '[') + std::string(ccJSONHelper::kMaxParseDepth + 1, ']'),
         "its arrays and objects nest too deep"},
        {"objects nested past the bound",
         []
         {
             std::string text;
             for (uint32_t i = 0; i <= ccJSONHelper::kMaxParseDepth; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(ccJSONHelper::kMaxParseDepth + 1, '}');
         }(),
         "its arrays and objects nest too deep"},
        {"not JSON", "{\"a\": }", "it is not JSON"},
        {"two roots", "{} {}", "it is not JSON"},
        {"a zero byte", std::string("{\"a\": 1}\0{", 10), "it holds a zero byte"},
    };
    for (const SCase& test : cases)
    {
        ccTestHost::reset();
        ccJSONDocument document;
        document.SetObject();
        EXPECT_FALSE(ccJSONHelper::parse(document, test.text.data(), test.text.size(), "settings.json")) << test.label;
        EXPECT_TRUE(document.IsNull()) << test.label;
        std::vector<ccTestHost::ErrorCall> errors = ccTestHost::errors();
        ASSERT_EQ(errors.size(), 1u) << test.label;
        EXPECT_EQ(errors[0].type, ccEErrorType_Warning);
        EXPECT_EQ(errors[0].message, std::string("JSON text \"settings.json\" is refused: ") + test.reason) << test.label;
    }

    // Brackets inside strings do not count, and the bound itself is accepted.
    std::string deep = std::string(ccJSONHelper::kMaxParseDepth, '[') + "\"[[[{{{\"" + std::string(ccJSONHelper::kMaxParseDepth, ']');
    ccJSONDocument document;
    EXPECT_TRUE(ccJSONHelper::parse(document, deep.data(), deep.size(), nullptr));
}
} // namespace ccJSONHelper_test
