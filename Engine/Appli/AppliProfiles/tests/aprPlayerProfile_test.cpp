// Player profiles: reference counting through aprSmartPointer, the settings text read into and written
// from the document (the ignored mark, invalid and short texts), and the raw data block.
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"

#include "Common/CommonCore/ccJSONHelper.h"
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/Appli/AppliProfiles/aprSmartPointer.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <limits>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace aprPlayerProfile_test
{
    using namespace Korrin;

    int s_destroyed = 0;

    class TestProfile final : public aprPlayerProfile
    {
    public:
        ~TestProfile() override { ++s_destroyed; }
        const char* getUserId() override { return "id"; }
        const char* getUserName() override { return "name"; }
        const char16_t* getDisplayName() override { return u"Test"; }
        void platformHook() override {}
    };

    // The text of writeSettingsText, taken under the profile lock as its callers do.
    std::string writeText(aprPlayerProfile& profile, uint32_t* lengthOut = nullptr)
    {
        DAZE::PCriticalSectionSemaphoreLock lock(&aprPlayerProfile::s_getProfileLock());
        uint32_t length = 99;
        const char* text = profile.writeSettingsText(length);
        if (lengthOut != nullptr)
            *lengthOut = length;
        return text != nullptr ? std::string(text, length) : std::string();
    }

    TEST(aprPlayerProfile, SmartPointerCountsAndDestroysOnLastRelease)
    {
        s_destroyed = 0;
        auto* raw = new TestProfile();
        EXPECT_EQ(raw->getRefCount(), 0u);
        {
            aprSmartPointer<aprPlayerProfile> first(raw);
            EXPECT_EQ(raw->getRefCount(), 1u);
            aprSmartPointer<aprPlayerProfile> second = first;
            EXPECT_EQ(raw->getRefCount(), 2u);
            // Assigning the held object, and a pointer to itself, keep it alive.
            second = raw;
            second = second;
            EXPECT_EQ(raw->getRefCount(), 2u);
            aprSmartPointer<aprPlayerProfile> moved = std::move(second);
            EXPECT_FALSE(second);
            EXPECT_EQ(raw->getRefCount(), 2u);
            moved.reset();
            moved.reset();
            EXPECT_EQ(raw->getRefCount(), 1u);
            EXPECT_EQ(s_destroyed, 0);
        }
        EXPECT_EQ(s_destroyed, 1);
    }

    TEST(aprPlayerProfile, BaseOperations)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        EXPECT_TRUE(profile->isValid());
        EXPECT_EQ(profile->getStatusFlag(0), 0u);
        EXPECT_EQ(profile->getStatusFlag(1), 0u);
        EXPECT_TRUE(profile->getChildProfiles().empty());
    }

    TEST(aprPlayerProfile, NeverReadSettingsSerialiseToNull)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        uint32_t length = 0;
        EXPECT_EQ(writeText(*profile, &length), "null");
        EXPECT_EQ(length, 4u);
    }

    struct SettingsCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* written; // what writeSettingsText gives afterwards
    };

    std::vector<uint8_t> bytesOf(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

    TEST(aprPlayerProfile, ReadSettingsTextCases)
    {
        const SettingsCase cases[] = {
            {"empty", {}, "{}"},
            {"invalid", bytesOf("{"), "{}"},
            {"mark", {0x32, 0x00, 0xCD, 0xAB, '{', '}'}, "{}"},
            {"mark only", {0x32, 0x00, 0xCD, 0xAB}, "{}"},
            {"leading blanks", bytesOf(" \t\r\n{\"a\":1}"), "{\n    \"a\": 1\n}"},
            {"nested", bytesOf("{\"a\":[1,2],\"b\":{\"c\":true}}"),
             "{\n    \"a\": [\n        1,\n        2\n    ],\n    \"b\": {\n        \"c\": true\n    }\n}"},
            {"float", bytesOf("{\"f\":0.1}"), "{\n    \"f\": 0.1\n}"},
            {"short number", bytesOf("7"), "7"},
            {"two bytes", bytesOf("[]"), "[]"},
            {"zero inside", {'{', '}', 0, 'x'}, "{}"},
            {"trailing garbage", bytesOf("{} x"), "{}"},
        };
        for (const SettingsCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
            profile->readSettingsText(c.bytes.empty() ? "" : reinterpret_cast<const char*>(c.bytes.data()), uint32_t(c.bytes.size()));
            EXPECT_EQ(writeText(*profile), c.written);
        }
    }

    TEST(aprPlayerProfile, EmptySettingsWriteTwoBytes)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText(nullptr, 0);
        uint32_t length = 0;
        EXPECT_EQ(writeText(*profile, &length), "{}");
        EXPECT_EQ(length, 2u);
        EXPECT_TRUE(profile->getSettingsDocument().IsObject());
    }

    // A text shorter than four bytes is never read past its end for the mark test: the text below has
    // its bytes in a buffer of exactly that size, which the address sanitizer guards.
    TEST(aprPlayerProfile, ShortSettingsTextIsNotReadPastItsLength)
    {
        for (uint32_t length = 1; length <= 3; ++length)
        {
            SCOPED_TRACE(length);
            std::vector<char> exact(length, ' ');
            exact[length - 1] = '1';
            aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
            profile->readSettingsText(exact.data(), length);
            EXPECT_EQ(writeText(*profile), "1");
        }
    }

    // Only length bytes are taken: the text need not be terminated.
    TEST(aprPlayerProfile, SettingsTextLengthBoundsTheCopy)
    {
        const char text[] = "{\"a\":1}{\"b\":2}";
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText(text, 7);
        EXPECT_EQ(writeText(*profile), "{\n    \"a\": 1\n}");
        EXPECT_STREQ(profile->getSettingsText().c_str(), "{\n    \"a\": 1\n}");
    }

    // The settings text has the layout of rapidjson's pretty writer with four spaces of indentation.
    TEST(aprPlayerProfile, SettingsTextMatchesThePrettyWriter)
    {
        const char* texts[] = {
            "{}",
            "[]",
            "{\"a\":{},\"b\":[],\"c\":[{}],\"d\":[[1,[2]],{\"e\":null}]}",
            "[true,false,null,\"\"]",
            "[0,-1,2147483647,-2147483648,4294967295,4294967296,-9223372036854775808,9223372036854775807,18446744073709551615]",
            "[0.1,-0.0,1.0,1e21,1.5e-7,5e-324,1.7976931348623157e308,123456.789,3.0e10]",
            "[\"quote\\\" backslash\\\\ slash/ \\b\\f\\n\\r\\t \\u0001\\u001f \\u007f\"]",
            "{\"caf\\u00e9\":\"\\u65e5\\u672c \\ud83d\\ude00\",\"z\\u0000z\":1}",
        };
        for (const char* text : texts)
        {
            SCOPED_TRACE(text);
            rapidjson::Document reference;
            ASSERT_FALSE(reference.Parse(text).HasParseError());
            rapidjson::StringBuffer buffer;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            writer.SetIndent(' ', 4);
            ASSERT_TRUE(reference.Accept(writer));

            aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
            profile->readSettingsText(text, uint32_t(std::strlen(text)));
            EXPECT_EQ(writeText(*profile), std::string(buffer.GetString(), buffer.GetSize()));
        }
    }

    // A number no JSON text can hold, stored by the game, is written as null and the rest of the text
    // follows.
    TEST(aprPlayerProfile, NonFiniteNumbersAreWrittenAsNull)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText("{}", 2);
        aprSettingsDocument& document = profile->getSettingsDocument();
        document.AddMember("nan", std::numeric_limits<double>::quiet_NaN(), document.GetAllocator());
        document.AddMember("inf", -std::numeric_limits<double>::infinity(), document.GetAllocator());
        document.AddMember("after", 1, document.GetAllocator());
        EXPECT_EQ(writeText(*profile), "{\n    \"nan\": null,\n    \"inf\": null,\n    \"after\": 1\n}");
    }

    // The profile's own settings text handed back is read whole, short and long.
    TEST(aprPlayerProfile, OwnSettingsTextReadBack)
    {
        for (const char* text : {"[1]", "{\"a long member name\":\"and a long value\"}"})
        {
            SCOPED_TRACE(text);
            aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
            profile->readSettingsText(text, uint32_t(std::strlen(text)));
            std::string written = writeText(*profile);
            const CommonCore::ccString& own = profile->getSettingsText();
            profile->readSettingsText(own.c_str(), own.len());
            EXPECT_EQ(writeText(*profile), written);
        }
    }

    TEST(aprPlayerProfile, SettingsRoundTripThroughTheDocument)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText("{}", 2);
        CommonCore::ccJSONHelper helper(&profile->getSettingsDocument());
        helper.setFloat(profile->getSettingsDocument(), "volume", 0.5f);
        std::string text = writeText(*profile);
        EXPECT_EQ(text, "{\n    \"volume\": 0.5\n}");
        aprSmartPointer<aprPlayerProfile> other(new TestProfile());
        other->readSettingsText(text.data(), uint32_t(text.size()));
        EXPECT_EQ(writeText(*other), text);
    }

    TEST(aprPlayerProfile, DeepNestingIsRefused)
    {
        std::string text(100000, '[');
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText(text.data(), uint32_t(text.size()));
        EXPECT_EQ(writeText(*profile), "{}");
    }

    TEST(aprPlayerProfile, RawDataIsCopiedAndCleared)
    {
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        uint32_t size = 7;
        EXPECT_EQ(profile->getRawData(size), nullptr);
        EXPECT_EQ(size, 0u);

        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        profile->setRawData(bytes, sizeof(bytes));
        const void* block = profile->getRawData(size);
        ASSERT_NE(block, nullptr);
        EXPECT_NE(block, bytes);
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(std::memcmp(block, bytes, 5), 0);

        // The profile's own block handed back (a part of it) is copied before the old one is freed.
        profile->setRawData(static_cast<const uint8_t*>(block) + 2, 3);
        block = profile->getRawData(size);
        ASSERT_EQ(size, 3u);
        EXPECT_EQ(static_cast<const uint8_t*>(block)[0], 3);
        EXPECT_EQ(static_cast<const uint8_t*>(block)[2], 5);

        profile->setRawData(bytes, 0);
        EXPECT_EQ(profile->getRawData(size), nullptr);
        EXPECT_EQ(size, 0u);
        profile->setRawData(bytes, 2);
        profile->setRawData(nullptr, 2);
        EXPECT_EQ(profile->getRawData(size), nullptr);
        EXPECT_EQ(size, 0u);
    }

    // References taken and dropped on several threads at once leave exactly one destruction.
    TEST(aprPlayerProfile, ConcurrentReferencesDestroyOnce)
    {
        s_destroyed = 0;
        {
            aprSmartPointer<aprPlayerProfile> owner(new TestProfile());
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back(
                    [profile = owner.get()]
                    {
                        for (int i = 0; i < 1000; ++i)
                        {
                            aprSmartPointer<aprPlayerProfile> held(profile);
                            aprSmartPointer<aprPlayerProfile> copy = held;
                        }
                    });
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(owner->getRefCount(), 1u);
            EXPECT_EQ(s_destroyed, 0);
        }
        EXPECT_EQ(s_destroyed, 1);
    }

    class TestManager final : public aprProfileManager
    {
    public:
        aprPlayerProfile* getLocalUser() override { return nullptr; }
        aprPlayerProfile* getLocalUser(uint32_t) override { return nullptr; }
    };

    // Two threads reading settings into their own profiles at once: the profile lock serialises them, and
    // with it their use of the manager's shared pool.
    TEST(aprPlayerProfile, ConcurrentSettingsReads)
    {
        TestManager manager;
        aprSmartPointer<aprPlayerProfile> a(new TestProfile());
        aprSmartPointer<aprPlayerProfile> b(new TestProfile());
        auto reader = [](aprPlayerProfile* profile, const char* text)
        {
            for (int i = 0; i < 10; ++i)
                profile->readSettingsText(text, uint32_t(std::strlen(text)));
        };
        std::thread first(reader, a.get(), "{\"x\":1}");
        std::thread second(reader, b.get(), "{\"y\":2}");
        first.join();
        second.join();
        EXPECT_EQ(writeText(*a), "{\n    \"x\": 1\n}");
        EXPECT_EQ(writeText(*b), "{\n    \"y\": 2\n}");
        // The documents allocate from the manager's pool: they go before it.
        a.reset();
        b.reset();
    }
}
