// The scene core's reflected types: the name-hash entry's registration and its name codec.
#include "SceneCore/Core/DAZEReflectedTypes.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DAZEReflectedTypes_test
{
    using namespace DAZE;
    using namespace CommonCore;

    PObjectHashEntry emptyEntry()
    {
        PObjectHashEntry entry{};
        entry.left = &entry;
        return entry;
    }

    void freeName(PObjectHashEntry& entry)
    {
        if (entry.name != nullptr)
            PStringHeap2::s_get()->free(const_cast<char*>(entry.name));
        entry.name = nullptr;
    }

    TEST(DAZEReflectedTypes, RegistersTheNameHashEntryWithItsCodec)
    {
        ccReflectedTypeRegistry registry;
        {
            ccReflectedTypeBuilder builder(registry);
            registerDAZEReflectedTypes(builder);
        }
        EXPECT_EQ(kObjectHashEntryTypeId, 368701818u);
        ccReflectedType* type = registry.getType(0x15F9F17Au);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getKind(), ccEReflectedTypeKind_Fundamental);
        EXPECT_STREQ(type->name.c_str(), "DAZE::PObjectHashEntry");
        EXPECT_EQ(static_cast<ccReflectedFundamentalType*>(type)->codec, &getObjectHashEntryCodec());
        EXPECT_EQ(registry.getTypeCount(), 1u);
    }

    TEST(DAZEReflectedTypes, NameIsWrittenAsLengthAndBytesAndReadBack)
    {
        PObjectHashEntry entry = emptyEntry();
        entry.name = "crate";
        PMemoryStream output(uint64_t(0), false);
        ASSERT_TRUE(writeObjectHashEntryName(entry, &output));
        ASSERT_EQ(output.size(), 9u);
        uint32_t length = 0;
        std::memcpy(&length, output.getBuffer(), 4);
        EXPECT_EQ(length, 5u);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(output.getBuffer()) + 4, "crate", 5), 0);

        PMemoryStream input(output.getBuffer(), output.size(), false, true);
        PObjectHashEntry read = emptyEntry();
        ASSERT_TRUE(readObjectHashEntryName(read, &input));
        EXPECT_STREQ(read.name, "crate");
        freeName(read);
    }

    TEST(DAZEReflectedTypes, EmptyNameIsALengthOfZeroAndLeavesTheNameUnset)
    {
        PObjectHashEntry entry = emptyEntry();
        PMemoryStream output(uint64_t(0), false);
        ASSERT_TRUE(writeObjectHashEntryName(entry, &output));
        EXPECT_EQ(output.size(), 4u);

        PMemoryStream input(output.getBuffer(), output.size(), false, true);
        PObjectHashEntry read = emptyEntry();
        read.name = "kept";
        ASSERT_TRUE(readObjectHashEntryName(read, &input));
        EXPECT_STREQ(read.name, "kept");
    }

    TEST(DAZEReflectedTypes, ShortOrOversizedInputIsRefused)
    {
        struct SCase
        {
            const char* what;
            std::vector<unsigned char> bytes;
        };
        const SCase cases[] = {
            {"short length", {3, 0}},
            {"short name", {4, 0, 0, 0, 'a', 'b'}},
            // A length of four gigabytes with two bytes behind it: refused before any buffer is taken.
            {"length beyond the stream", {0xff, 0xff, 0xff, 0xff, 'a', 'b'}},
        };
        for (const SCase& c : cases)
        {
            std::vector<unsigned char> bytes = c.bytes;
            PMemoryStream input(bytes.data(), bytes.size(), false, true);
            PObjectHashEntry read = emptyEntry();
            EXPECT_FALSE(readObjectHashEntryName(read, &input)) << c.what;
            EXPECT_EQ(read.name, nullptr) << c.what;
        }
    }

    TEST(DAZEReflectedTypes, RefusedWriteFails)
    {
        PObjectHashEntry entry = emptyEntry();
        entry.name = "too long";
        unsigned char buffer[6];
        PMemoryStream output(buffer, sizeof(buffer), false, false);
        EXPECT_FALSE(writeObjectHashEntryName(entry, &output));
    }

    TEST(DAZEReflectedTypes, TransferCopiesTheStoredName)
    {
        const unsigned char stored[] = {3, 0, 0, 0, 'a', 'b', 'c'};
        PMemoryStream input(const_cast<unsigned char*>(stored), sizeof(stored), false, true);
        PMemoryStream output(uint64_t(0), false);
        const ccQualifiedReflectedType type;
        uint32_t byteCount = 0;
        ASSERT_TRUE(getObjectHashEntryCodec().transfer(&output, &input, type, &byteCount));
        EXPECT_EQ(byteCount, 7u);
        ASSERT_EQ(output.size(), 7u);
        EXPECT_EQ(std::memcmp(output.getBuffer(), stored, 7), 0);
    }
}
