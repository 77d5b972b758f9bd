#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"

#include "Common/CommonCore/ccCRC.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccReference.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTag.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/ccVector.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoCommonCoreReflectedTypes_test
{
using namespace CommonCore;
using namespace Korrin;
using DAZE::PMemoryStream;
using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Transform3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace
{
    using Bytes = std::vector<uint8_t>;
    namespace ids = ccReflectedTypeIds;

    const ccTokenDictionaryBase<unsigned int> kOrdinals[] = {{"First", 0}, {"Second", 1}, {"Third", 2}, {nullptr, 0}};
    const ccTokenDictionaryBase<unsigned int> kWithEmptyToken[] = {{"", 7}, {nullptr, 0}};
    const ccTokenDictionaryBase<unsigned int> kFlagsAB[] = {{"A", 1}, {"B", 4}, {"AB", 5}, {nullptr, 0}};
    const ccTokenDictionaryBase<unsigned int> kFlagsAandB[] = {{"A", 1}, {"B", 4}, {nullptr, 0}};
    const std::string kLongToken(200, 'x');
    const ccTokenDictionaryBase<unsigned int> kLongTokens[] = {{kLongToken.c_str(), 9}, {nullptr, 0}};

    Bytes contentOf(const PMemoryStream& stream) { return Bytes(stream.getBuffer(), stream.getBuffer() + stream.size()); }

    Bytes floatsLE(std::initializer_list<float> values)
    {
        Bytes bytes;
        for (float value : values)
        {
            uint8_t raw[4];
            std::memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        return bytes;
    }

    Bytes textLE(const std::string& text)
    {
        uint32_t n = uint32_t(text.size());
        Bytes bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }

    // One value of every fundamental common type.
    struct AllValues
    {
        bool b = false;
        int8_t c = 0;
        uint8_t uc = 0;
        int16_t s = 0;
        uint16_t us = 0;
        int32_t i = 0;
        uint32_t ui = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        float f = 0.0f;
        double d = 0.0;
        char16_t w = 0;
        Vector3 v3;
        Vector4 v4;
        Point3 p3;
        Quat q;
        Matrix3 m3;
        Matrix4 m4;
        Transform3 t3;
        DAZE::PMatrix4 pm4;
        ccString str;
        ccUniString ustr;
        ccFileName fn;
        ccTagBase<ccString> tag;
        ccReference ref;
        Point3 colour;
        Vector4 colourRGBA;

        // A value in every member, with texts long enough to leave the inline storage.
        void fill()
        {
            b = true;
            c = -2;
            uc = 200;
            s = -300;
            us = 0x1234;
            i = 0x01020304;
            ui = 0xA0B0C0D0u;
            i64 = -5;
            u64 = 0x0102030405060708ull;
            f = 1.5f;
            d = -2.25;
            w = u'\u00e9';
            v3 = Vector3(1.0f, 2.0f, 3.0f);
            v4 = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
            p3 = Point3(5.0f, 6.0f, 7.0f);
            q = Quat(0.0f, 0.0f, 0.0f, 1.0f);
            m3 = Matrix3::identity();
            m4 = Matrix4::identity();
            t3 = Transform3::identity();
            pm4 = DAZE::PMatrix4::identity();
            str = "a string longer than the inline characters";
            const char16_t wide[] = u"wide text";
            ustr.assign(wide, 9);
            fn = "levels/intro.sli";
            tag = "some.tag.name";
            ref.name = "the target of the reference";
            colour = Point3(0.25f, 0.5f, 0.75f);
            colourRGBA = Vector4(0.25f, 0.5f, 0.75f, 1.0f);
        }
    };

    struct Member
    {
        uint32_t id;
        const char* name;
        std::function<void*(AllValues&)> at;
        // Bytes of the stored form of fill()'s value.
        size_t storedSize;
    };

    const std::vector<Member>& members()
    {
        static const std::vector<Member> s_members = {
            {ids::kBool, "bool", [](AllValues& v) -> void* { return &v.b; }, 1},
            {ids::kChar, "char", [](AllValues& v) -> void* { return &v.c; }, 1},
            {ids::kUnsignedChar, "unsigned char", [](AllValues& v) -> void* { return &v.uc; }, 1},
            {ids::kShort, "short", [](AllValues& v) -> void* { return &v.s; }, 2},
            {ids::kUnsignedShort, "unsigned short", [](AllValues& v) -> void* { return &v.us; }, 2},
            {ids::kInt, "int", [](AllValues& v) -> void* { return &v.i; }, 4},
            {ids::kUnsignedInt, "unsigned int", [](AllValues& v) -> void* { return &v.ui; }, 4},
            {ids::kInt64, "int64_t", [](AllValues& v) -> void* { return &v.i64; }, 8},
            {ids::kUInt64, "uint64_t", [](AllValues& v) -> void* { return &v.u64; }, 8},
            {ids::kFloat, "float", [](AllValues& v) -> void* { return &v.f; }, 4},
            {ids::kDouble, "double", [](AllValues& v) -> void* { return &v.d; }, 8},
            {ids::kWChar, "wchar_t", [](AllValues& v) -> void* { return &v.w; }, 2},
            {ids::kVector3, "Vector3", [](AllValues& v) -> void* { return &v.v3; }, 12},
            {ids::kVector4, "Vector4", [](AllValues& v) -> void* { return &v.v4; }, 16},
            {ids::kPoint3, "Point3", [](AllValues& v) -> void* { return &v.p3; }, 12},
            {ids::kQuat, "Quat", [](AllValues& v) -> void* { return &v.q; }, 16},
            {ids::kMatrix3, "Matrix3", [](AllValues& v) -> void* { return &v.m3; }, 36},
            {ids::kMatrix4, "Matrix4", [](AllValues& v) -> void* { return &v.m4; }, 64},
            {ids::kTransform3, "Transform3", [](AllValues& v) -> void* { return &v.t3; }, 48},
            {ids::kPMatrix4, "DAZE::PMatrix4", [](AllValues& v) -> void* { return &v.pm4; }, 64},
            {ids::kString, "ccString", [](AllValues& v) -> void* { return &v.str; }, 4 + 42},
            {ids::kUniString, "ccUniString", [](AllValues& v) -> void* { return &v.ustr; }, 4 + 18},
            {ids::kFileName, "ccFileName", [](AllValues& v) -> void* { return &v.fn; }, 4 + 16},
            {ids::kTag, "ccTag", [](AllValues& v) -> void* { return &v.tag; }, 4 + 13},
            {ids::kReference, "ccReference", [](AllValues& v) -> void* { return &v.ref; }, 4 + 27},
            {ids::kColor, "Color", [](AllValues& v) -> void* { return &v.colour; }, 12},
            {ids::kColorRGBA, "ColorRGBA", [](AllValues& v) -> void* { return &v.colourRGBA; }, 16},
        };
        return s_members;
    }

    void* memberOf(AllValues& values, uint32_t id)
    {
        for (const Member& member : members())
        {
            if (member.id == id)
                return member.at(values);
        }
        return nullptr;
    }

    class CommonCoreReflectedTypes : public ::testing::Test
    {
    protected:
        CommonCoreReflectedTypes() : m_builder(m_registry) { registerCommonCoreReflectedTypes(m_builder); }

        const ccValueCodec* codec(uint32_t id)
        {
            ccReflectedType* type = m_registry.getType(id);
            if (type == nullptr || type->getKind() != ccEReflectedTypeKind_Fundamental)
                return nullptr;
            return static_cast<ccReflectedFundamentalType*>(type)->codec;
        }

        // The plain qualified type of a registered id, optionally with enumeration settings.
        ccQualifiedReflectedType typeOf(uint32_t id, const ccTokenDictionaryBase<unsigned int>* dictionary = nullptr, bool asFlags = false)
        {
            ccQualifiedReflectedType type;
            type.type = m_registry.getType(id);
            if (dictionary != nullptr)
            {
                type.dictionary = dictionary;
                type.enumSavedAsString = asFlags ? 0 : 1;
                type.bitfieldSavedAsString = asFlags ? 1 : 0;
            }
            return type;
        }

        // The stored form of a value, or nothing when the write fails.
        bool store(uint32_t id, const void* value, Bytes& bytes, const ccQualifiedReflectedType* type = nullptr)
        {
            ccQualifiedReflectedType plain = typeOf(id);
            PMemoryStream stream(0, false);
            bool ok = codec(id)->write(value, type != nullptr ? *type : plain, &stream);
            bytes = contentOf(stream);
            return ok;
        }

        // Reads one value from the bytes; the stream must be left at the end on success.
        bool load(uint32_t id, const Bytes& bytes, void* value, const ccQualifiedReflectedType* type = nullptr, void* context = nullptr)
        {
            ccQualifiedReflectedType plain = typeOf(id);
            PMemoryStream stream(const_cast<uint8_t*>(bytes.data()), bytes.size(), false, true);
            bool ok = codec(id)->read(value, type != nullptr ? *type : plain, context, &stream);
            if (ok)
            {
                EXPECT_EQ(stream.tell(), bytes.size());
            }
            return ok;
        }

        ccReflectedTypeRegistry m_registry;
        ccReflectedTypeBuilder m_builder;
    };
}

// ---- Registration ----

TEST_F(CommonCoreReflectedTypes, RegistersTheThirtyTwoTypesInOrderWithTheirIds)
{
    struct Row
    {
        const char* name;
        uint32_t id;
        ccEReflectedTypeKind kind;
    };
    const Row table[] = {
        {"bool", 963466040u, ccEReflectedTypeKind_Fundamental},
        {"char", 561209411u, ccEReflectedTypeKind_Fundamental},
        {"unsigned char", 590213246u, ccEReflectedTypeKind_Fundamental},
        {"short", 215296444u, ccEReflectedTypeKind_Fundamental},
        {"unsigned short", 434700857u, ccEReflectedTypeKind_Fundamental},
        {"int", 459131415u, ccEReflectedTypeKind_Fundamental},
        {"unsigned int", 530233473u, ccEReflectedTypeKind_Fundamental},
        {"int64_t", 626258493u, ccEReflectedTypeKind_Fundamental},
        {"uint64_t", 608394000u, ccEReflectedTypeKind_Fundamental},
        {"float", 913333340u, ccEReflectedTypeKind_Fundamental},
        {"double", 351293205u, ccEReflectedTypeKind_Fundamental},
        {"wchar_t", 488941420u, ccEReflectedTypeKind_Fundamental},
        {"Vector3", 926780302u, ccEReflectedTypeKind_Fundamental},
        {"Vector4", 676449822u, ccEReflectedTypeKind_Fundamental},
        {"Point3", 125906713u, ccEReflectedTypeKind_Fundamental},
        {"Quat", 240090114u, ccEReflectedTypeKind_Fundamental},
        {"Matrix3", 810986061u, ccEReflectedTypeKind_Fundamental},
        {"Matrix4", 565259338u, ccEReflectedTypeKind_Fundamental},
        {"Transform3", 993477895u, ccEReflectedTypeKind_Fundamental},
        {"DAZE::PMatrix4", 706603263u, ccEReflectedTypeKind_Fundamental},
        {"ccString", 844400552u, ccEReflectedTypeKind_Fundamental},
        {"ccUniString", 932339097u, ccEReflectedTypeKind_Fundamental},
        {"ccFileName", 478225872u, ccEReflectedTypeKind_Fundamental},
        {"ccTag", 714586819u, ccEReflectedTypeKind_Fundamental},
        {"ccBufferedTag32", 714586820u, ccEReflectedTypeKind_Fundamental},
        {"ccBufferedTag64", 714586821u, ccEReflectedTypeKind_Fundamental},
        {"ccReference", 340653290u, ccEReflectedTypeKind_Fundamental},
        {"Color", 509062661u, ccEReflectedTypeKind_Fundamental},
        {"ColorRGBA", 946904645u, ccEReflectedTypeKind_Fundamental},
        {"ccVector", 124519837u, ccEReflectedTypeKind_Container},
        {"stdPair", 633572347u, ccEReflectedTypeKind_Container},
        {"ccStaticArray", 225180221u, ccEReflectedTypeKind_Container},
    };
    ASSERT_EQ(m_registry.getTypeCount(), 32u);
    for (uint32_t index = 0; index < 32; ++index)
    {
        const ccReflectedTypeEntry& entry = m_registry.getEntries()[index];
        EXPECT_EQ(entry.first, table[index].id) << table[index].name;
        EXPECT_STREQ(entry.second->name.c_str(), table[index].name);
        EXPECT_EQ(entry.second->getKind(), table[index].kind) << table[index].name;
        EXPECT_EQ(entry.second->registryIndex, int32_t(index));
        if (table[index].kind == ccEReflectedTypeKind_Fundamental)
        {
            EXPECT_NE(codec(table[index].id), nullptr) << table[index].name;
        }
    }
    // The three tag ids are consecutive.
    EXPECT_EQ(ids::kBufferedTag32, ids::kTag + 1);
    EXPECT_EQ(ids::kBufferedTag64, ids::kTag + 2);
}

TEST_F(CommonCoreReflectedTypes, SharedCodecs)
{
    EXPECT_EQ(codec(ids::kColor), codec(ids::kPoint3));
    EXPECT_EQ(codec(ids::kPoint3), codec(ids::kVector3));
    EXPECT_EQ(codec(ids::kColorRGBA), codec(ids::kVector4));
    EXPECT_EQ(codec(ids::kQuat), codec(ids::kVector4));
    EXPECT_EQ(codec(ids::kFileName), codec(ids::kString));
    EXPECT_EQ(codec(ids::kPMatrix4), codec(ids::kMatrix4));
    EXPECT_NE(codec(ids::kMatrix3), codec(ids::kTransform3));
}

TEST_F(CommonCoreReflectedTypes, RegisteringAgainChangesNothing)
{
    ccReflectedType* first = m_registry.getType(ids::kInt);
    registerCommonCoreReflectedTypes(m_builder);
    EXPECT_EQ(m_registry.getTypeCount(), 32u);
    EXPECT_EQ(m_registry.getType(ids::kInt), first);
}

TEST_F(CommonCoreReflectedTypes, LaterClassesResolveTheseTypesById)
{
    struct Record
    {
        int i;
        ccString s;
        ccVector<std::pair<ccString, bool>> pairs;
    };
    m_builder.beginClassType(0, 0x0A7EF989, "Record", nullptr, nullptr)
        .addField<int>("i", offsetof(Record, i))
        .addField<ccString>("s", offsetof(Record, s))
        .addField<ccVector<std::pair<ccString, bool>>>("pairs", offsetof(Record, pairs));
    m_builder.finish();
    ASSERT_NE(m_registry.findType(0x0A7EF989), nullptr);
    EXPECT_EQ(m_registry.findType(0x0A7EF989)->fields.size(), 3u);
}

// ---- Stored forms ----

TEST_F(CommonCoreReflectedTypes, ExactStoredBytesOfNumbersAndCharacters)
{
    struct Case
    {
        uint32_t id;
        std::function<void(AllValues&)> set;
        Bytes bytes;
    };
    const Case cases[] = {
        {ids::kBool, [](AllValues& v) { v.b = true; }, {0x01}},
        {ids::kBool, [](AllValues& v) { v.b = false; }, {0x00}},
        {ids::kChar, [](AllValues& v) { v.c = -2; }, {0xFE}},
        {ids::kUnsignedChar, [](AllValues& v) { v.uc = 200; }, {0xC8}},
        {ids::kShort, [](AllValues& v) { v.s = -2; }, {0xFE, 0xFF}},
        {ids::kUnsignedShort, [](AllValues& v) { v.us = 0x1234; }, {0x34, 0x12}},
        {ids::kInt, [](AllValues& v) { v.i = 0x01020304; }, {0x04, 0x03, 0x02, 0x01}},
        {ids::kUnsignedInt, [](AllValues& v) { v.ui = 0xA0B0C0D0u; }, {0xD0, 0xC0, 0xB0, 0xA0}},
        {ids::kInt64, [](AllValues& v) { v.i64 = -2; }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {ids::kUInt64, [](AllValues& v) { v.u64 = 0x0102030405060708ull; }, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {ids::kFloat, [](AllValues& v) { v.f = 1.0f; }, {0x00, 0x00, 0x80, 0x3F}},
        {ids::kDouble, [](AllValues& v) { v.d = 1.0; }, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {ids::kWChar, [](AllValues& v) { v.w = u'A'; }, {0x41, 0x00}},
    };
    for (const Case& c : cases)
    {
        AllValues written;
        c.set(written);
        Bytes bytes;
        ASSERT_TRUE(store(c.id, memberOf(written, c.id), bytes)) << c.id;
        EXPECT_EQ(bytes, c.bytes) << c.id;
        AllValues read;
        ASSERT_TRUE(load(c.id, bytes, memberOf(read, c.id))) << c.id;
        Bytes again;
        ASSERT_TRUE(store(c.id, memberOf(read, c.id), again));
        EXPECT_EQ(again, c.bytes) << c.id;
    }
}

TEST_F(CommonCoreReflectedTypes, AnyNonZeroByteReadsAsTrue)
{
    bool value = false;
    ASSERT_TRUE(load(ids::kBool, Bytes{0x02}, &value));
    EXPECT_TRUE(value);
}

TEST_F(CommonCoreReflectedTypes, ExactStoredBytesOfVectorMath)
{
    AllValues v;
    v.v3 = Vector3(1.0f, 2.0f, 3.0f);
    Bytes bytes;
    ASSERT_TRUE(store(ids::kVector3, &v.v3, bytes));
    EXPECT_EQ(bytes, (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}));

    v.v4 = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(store(ids::kVector4, &v.v4, bytes));
    EXPECT_EQ(bytes, floatsLE({1, 2, 3, 4}));
    v.q = Quat(0.5f, 0.25f, 0.125f, 1.0f);
    ASSERT_TRUE(store(ids::kQuat, &v.q, bytes));
    EXPECT_EQ(bytes, floatsLE({0.5f, 0.25f, 0.125f, 1.0f}));

    v.m3 = Matrix3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
    ASSERT_TRUE(store(ids::kMatrix3, &v.m3, bytes));
    EXPECT_EQ(bytes, floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9}));

    v.t3 = Transform3(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12));
    ASSERT_TRUE(store(ids::kTransform3, &v.t3, bytes));
    EXPECT_EQ(bytes, floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    v.m4 = Matrix4(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
    ASSERT_TRUE(store(ids::kMatrix4, &v.m4, bytes));
    EXPECT_EQ(bytes, floatsLE({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    v.pm4 = DAZE::PMatrix4(v.m4);
    Bytes pmatrix;
    ASSERT_TRUE(store(ids::kPMatrix4, &v.pm4, pmatrix));
    EXPECT_EQ(pmatrix, bytes);
}

TEST_F(CommonCoreReflectedTypes, ColoursStoreLikeTheirVectors)
{
    Point3 point(0.25f, 0.5f, 0.75f);
    Vector4 vector(0.25f, 0.5f, 0.75f, 1.0f);
    Bytes asPoint, asColour, asVector, asColourRGBA;
    ASSERT_TRUE(store(ids::kPoint3, &point, asPoint));
    ASSERT_TRUE(store(ids::kColor, &point, asColour));
    ASSERT_TRUE(store(ids::kVector4, &vector, asVector));
    ASSERT_TRUE(store(ids::kColorRGBA, &vector, asColourRGBA));
    EXPECT_EQ(asColour.size(), 12u);
    EXPECT_EQ(asColour, asPoint);
    EXPECT_EQ(asColourRGBA.size(), 16u);
    EXPECT_EQ(asColourRGBA, asVector);
}

TEST_F(CommonCoreReflectedTypes, ThreeFloatReadsKeepTheFourthLane)
{
    // Point3, and each column of Matrix3 and Transform3.
    for (uint32_t id : {ids::kPoint3, ids::kVector3, ids::kColor, ids::kMatrix3, ids::kTransform3})
    {
        alignas(16) float memory[16];
        for (float& lane : memory)
            lane = 7.0f;
        size_t columns = id == ids::kMatrix3 ? 3 : id == ids::kTransform3 ? 4 : 1;
        std::vector<float> stored;
        for (size_t k = 0; k < columns * 3; ++k)
            stored.push_back(float(k + 1));
        Bytes bytes;
        for (float value : stored)
        {
            Bytes one = floatsLE({value});
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        ASSERT_TRUE(load(id, bytes, memory));
        for (size_t column = 0; column < columns; ++column)
        {
            EXPECT_EQ(memory[column * 4 + 0], stored[column * 3 + 0]);
            EXPECT_EQ(memory[column * 4 + 2], stored[column * 3 + 2]);
            EXPECT_EQ(memory[column * 4 + 3], 7.0f) << "fourth lane of column " << column;
        }
        Bytes written;
        ASSERT_TRUE(store(id, memory, written));
        EXPECT_EQ(written, bytes);
    }
}

TEST_F(CommonCoreReflectedTypes, StringsAreStoredAsCountThenCharacters)
{
    ccString abc("abc");
    Bytes bytes;
    ASSERT_TRUE(store(ids::kString, &abc, bytes));
    EXPECT_EQ(bytes, (Bytes{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    ccString empty;
    ASSERT_TRUE(store(ids::kString, &empty, bytes));
    EXPECT_EQ(bytes, (Bytes{0x00, 0x00, 0x00, 0x00}));
    ccString emptyText("");
    ASSERT_TRUE(store(ids::kString, &emptyText, bytes));
    EXPECT_EQ(bytes, (Bytes{0x00, 0x00, 0x00, 0x00}));

    ccFileName file("intro.sli");
    ASSERT_TRUE(store(ids::kFileName, &file, bytes));
    EXPECT_EQ(bytes, textLE("intro.sli"));
    ccFileName readFile;
    ASSERT_TRUE(load(ids::kFileName, bytes, &readFile));
    EXPECT_STREQ(readFile.c_str(), "intro.sli");

    ccUniString wide;
    const char16_t text[] = u"hi\u00e9";
    wide.assign(text, 3);
    ASSERT_TRUE(store(ids::kUniString, &wide, bytes));
    EXPECT_EQ(bytes, (Bytes{0x03, 0x00, 0x00, 0x00, 0x68, 0x00, 0x69, 0x00, 0xE9, 0x00}));
    ccUniString readWide;
    ASSERT_TRUE(load(ids::kUniString, bytes, &readWide));
    ASSERT_EQ(readWide.len(), 3u);
    EXPECT_EQ(readWide.c_str()[2], u'\u00e9');
    EXPECT_EQ(readWide.c_str()[3], 0);

    ccReference reference;
    reference.name = "door";
    ASSERT_TRUE(store(ids::kReference, &reference, bytes));
    EXPECT_EQ(bytes, textLE("door"));
}

TEST_F(CommonCoreReflectedTypes, TagsRecomputeTheirCrcOnReading)
{
    ccTagBase<ccString> tag("xyz");
    ASSERT_TRUE(load(ids::kTag, textLE("abc"), &tag));
    EXPECT_STREQ(tag.c_str(), "abc");
    EXPECT_EQ(tag.getCRC(), computeCRC32("abc", 3));
    ASSERT_TRUE(load(ids::kTag, textLE(""), &tag));
    EXPECT_TRUE(tag.empty());
    EXPECT_EQ(tag.getCRC(), 0u);
}

// The buffered tags are reached through their codecs only: the engine library does not export the
// ccTagBase instantiations over ccBufferedString, so no value of them can be made here.
TEST_F(CommonCoreReflectedTypes, BufferedTagsTransferTheTagStoredForm)
{
    for (uint32_t id : {ids::kBufferedTag32, ids::kBufferedTag64})
    {
        const Bytes bytes = textLE("abc");
        PMemoryStream source(const_cast<uint8_t*>(bytes.data()), bytes.size(), false, true);
        PMemoryStream target(0, false);
        uint32_t byteCount = 0;
        ASSERT_TRUE(codec(id)->transfer(&target, &source, typeOf(id), &byteCount));
        EXPECT_EQ(byteCount, 7u);
        EXPECT_EQ(contentOf(target), bytes);
        EXPECT_NE(codec(id), codec(ids::kTag));
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            PMemoryStream cut(const_cast<uint8_t*>(bytes.data()), length, false, true);
            PMemoryStream out(0, false);
            EXPECT_FALSE(codec(id)->transfer(&out, &cut, typeOf(id), nullptr));
        }
    }
}

TEST_F(CommonCoreReflectedTypes, EveryTypeReadsBackWhatItWrote)
{
    AllValues written;
    written.fill();
    for (const Member& member : members())
    {
        Bytes bytes;
        ASSERT_TRUE(store(member.id, member.at(written), bytes)) << member.name;
        EXPECT_EQ(bytes.size(), member.storedSize) << member.name;
        AllValues read;
        ASSERT_TRUE(load(member.id, bytes, member.at(read))) << member.name;
        Bytes again;
        ASSERT_TRUE(store(member.id, member.at(read), again)) << member.name;
        EXPECT_EQ(again, bytes) << member.name;
    }
}

TEST_F(CommonCoreReflectedTypes, TransferCopiesOneStoredValueAndReportsItsSize)
{
    AllValues written;
    written.fill();
    for (const Member& member : members())
    {
        Bytes bytes;
        ASSERT_TRUE(store(member.id, member.at(written), bytes));
        // A second value follows, which the transfer must leave in place.
        Bytes input = bytes;
        input.push_back(0xAB);
        PMemoryStream source(input.data(), input.size(), false, true);
        PMemoryStream target(0, false);
        uint32_t byteCount = 0;
        ASSERT_TRUE(codec(member.id)->transfer(&target, &source, typeOf(member.id), &byteCount)) << member.name;
        EXPECT_EQ(byteCount, bytes.size()) << member.name;
        EXPECT_EQ(contentOf(target), bytes) << member.name;
        EXPECT_EQ(source.tell(), bytes.size()) << member.name;
    }
}

TEST_F(CommonCoreReflectedTypes, ValuesAreCopiedInAndOutOfFields)
{
    AllValues source;
    source.fill();
    for (const Member& member : members())
    {
        if (member.id == ids::kReference)
            continue;
        AllValues viaGet;
        AllValues viaSet;
        ASSERT_TRUE(codec(member.id)->getValue(member.at(viaGet), typeOf(member.id), member.at(source))) << member.name;
        ASSERT_TRUE(codec(member.id)->setValue(member.at(source), typeOf(member.id), member.at(viaSet))) << member.name;
        Bytes expected, got, set;
        ASSERT_TRUE(store(member.id, member.at(source), expected));
        ASSERT_TRUE(store(member.id, member.at(viaGet), got));
        ASSERT_TRUE(store(member.id, member.at(viaSet), set));
        EXPECT_EQ(got, expected) << member.name;
        EXPECT_EQ(set, expected) << member.name;
    }
    AllValues other;
    EXPECT_EQ(other.tag.getCRC(), 0u);
    ASSERT_TRUE(codec(ids::kTag)->getValue(&other.tag, typeOf(ids::kTag), &source.tag));
    EXPECT_EQ(other.tag.getCRC(), source.tag.getCRC());
}

// ---- Enumerations and flags ----

TEST_F(CommonCoreReflectedTypes, EnumerationStoredByItsName)
{
    ccQualifiedReflectedType type = typeOf(ids::kInt, kOrdinals);
    int32_t value = 0;
    Bytes bytes;
    ASSERT_TRUE(store(ids::kInt, &value, bytes, &type));
    EXPECT_EQ(bytes, (Bytes{0x05, 0x00, 0x00, 0x00, 'F', 'i', 'r', 's', 't'}));

    int32_t read = 99;
    ASSERT_TRUE(load(ids::kInt, textLE("third"), &read, &type)) << "names match ignoring case";
    EXPECT_EQ(read, 2);
    ASSERT_TRUE(load(ids::kInt, textLE("Fourth"), &read, &type));
    EXPECT_EQ(read, -1);

    PMemoryStream source(bytes.data(), bytes.size(), false, true);
    PMemoryStream target(0, false);
    uint32_t byteCount = 0;
    ASSERT_TRUE(codec(ids::kInt)->transfer(&target, &source, type, &byteCount));
    EXPECT_EQ(byteCount, 9u);
    EXPECT_EQ(contentOf(target), bytes);
}

TEST_F(CommonCoreReflectedTypes, UnknownNamesGiveEveryBitOfTheWidth)
{
    struct Case
    {
        uint32_t id;
        std::function<void*(AllValues&)> at;
        Bytes allBits;
    };
    const Case cases[] = {
        {ids::kChar, [](AllValues& v) -> void* { return &v.c; }, {0xFF}},
        {ids::kUnsignedChar, [](AllValues& v) -> void* { return &v.uc; }, {0xFF}},
        {ids::kShort, [](AllValues& v) -> void* { return &v.s; }, {0xFF, 0xFF}},
        {ids::kUnsignedShort, [](AllValues& v) -> void* { return &v.us; }, {0xFF, 0xFF}},
        {ids::kUnsignedInt, [](AllValues& v) -> void* { return &v.ui; }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {ids::kUInt64, [](AllValues& v) -> void* { return &v.u64; }, Bytes(8, 0xFF)},
        {ids::kInt64, [](AllValues& v) -> void* { return &v.i64; }, Bytes(8, 0xFF)},
    };
    for (const Case& c : cases)
    {
        for (bool asFlags : {false, true})
        {
            ccQualifiedReflectedType type = typeOf(c.id, asFlags ? kFlagsAandB : kOrdinals, asFlags);
            AllValues values;
            ASSERT_TRUE(load(c.id, textLE("Nothing"), c.at(values), &type));
            Bytes plain;
            ASSERT_TRUE(store(c.id, c.at(values), plain));
            EXPECT_EQ(plain, c.allBits);
        }
    }
}

TEST_F(CommonCoreReflectedTypes, EnumerationWriteRefusals)
{
    int32_t unnamed = 3;
    ccQualifiedReflectedType ordinals = typeOf(ids::kInt, kOrdinals);
    Bytes bytes;
    EXPECT_FALSE(store(ids::kInt, &unnamed, bytes, &ordinals)) << "a value without token";
    int32_t seven = 7;
    ccQualifiedReflectedType emptyToken = typeOf(ids::kInt, kWithEmptyToken);
    EXPECT_FALSE(store(ids::kInt, &seven, bytes, &emptyToken)) << "an empty token";
    ccQualifiedReflectedType noDictionary = typeOf(ids::kInt);
    noDictionary.enumSavedAsString = 1;
    EXPECT_FALSE(store(ids::kInt, &seven, bytes, &noDictionary));
    int32_t read = 0;
    EXPECT_FALSE(load(ids::kInt, textLE(""), &read, &ordinals)) << "a zero-length name";
}

TEST_F(CommonCoreReflectedTypes, LongEnumerationNamesAreReadThroughAnAllocatedBuffer)
{
    ccQualifiedReflectedType type = typeOf(ids::kUnsignedChar, kLongTokens);
    uint8_t value = 9;
    Bytes bytes;
    ASSERT_TRUE(store(ids::kUnsignedChar, &value, bytes, &type));
    EXPECT_EQ(bytes, textLE(kLongToken));
    uint8_t read = 0;
    ASSERT_TRUE(load(ids::kUnsignedChar, bytes, &read, &type));
    EXPECT_EQ(read, 9);
}

TEST_F(CommonCoreReflectedTypes, FlagsStoredAsTokenNames)
{
    uint32_t five = 5;
    Bytes bytes;
    ccQualifiedReflectedType withAB = typeOf(ids::kUnsignedInt, kFlagsAB, true);
    ASSERT_TRUE(store(ids::kUnsignedInt, &five, bytes, &withAB));
    EXPECT_EQ(bytes, textLE("AB"));

    // Without a token of its own the largest contained token comes first.
    ccQualifiedReflectedType separate = typeOf(ids::kUnsignedInt, kFlagsAandB, true);
    ASSERT_TRUE(store(ids::kUnsignedInt, &five, bytes, &separate));
    EXPECT_EQ(bytes, textLE("B | A"));
    uint32_t read = 0;
    ASSERT_TRUE(load(ids::kUnsignedInt, bytes, &read, &separate));
    EXPECT_EQ(read, 5u);
    ASSERT_TRUE(load(ids::kUnsignedInt, textLE("A | B"), &read, &separate));
    EXPECT_EQ(read, 5u);
    ASSERT_TRUE(load(ids::kUnsignedInt, textLE("A | Nope"), &read, &separate));
    EXPECT_EQ(read, 0xFFFFFFFFu);

    uint32_t zero = 0;
    EXPECT_FALSE(store(ids::kUnsignedInt, &zero, bytes, &separate)) << "0 has no token";
    EXPECT_FALSE(load(ids::kUnsignedInt, textLE(""), &read, &separate));
}

// ---- References ----

TEST_F(CommonCoreReflectedTypes, ReferencesReadIntoTheContextsList)
{
    ccVector<ccReference*> collected;
    ccVector<ccReference*>* list = &collected;
    ccReference first;
    ccReference second;
    ASSERT_TRUE(load(ids::kReference, textLE("door"), &first, nullptr, &list));
    ASSERT_TRUE(load(ids::kReference, textLE("window"), &second, nullptr, &list));
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0], &first);
    EXPECT_EQ(collected[1], &second);
    EXPECT_STREQ(second.name.c_str(), "window");

    ccReference alone;
    ASSERT_TRUE(load(ids::kReference, textLE("roof"), &alone));
    EXPECT_STREQ(alone.name.c_str(), "roof");
    ccVector<ccReference*>* noList = nullptr;
    ASSERT_TRUE(load(ids::kReference, textLE("wall"), &alone, nullptr, &noList));
    EXPECT_STREQ(alone.name.c_str(), "wall");
    EXPECT_EQ(collected.size(), 2u);

    EXPECT_FALSE(codec(ids::kReference)->getValue(&alone, typeOf(ids::kReference), &first));
    EXPECT_FALSE(codec(ids::kReference)->setValue(&first, typeOf(ids::kReference), &alone));
}

// ---- Empty stored texts ----

TEST_F(CommonCoreReflectedTypes, StoredEmptyTextEmptiesTheDestination)
{
    const Bytes empty = {0, 0, 0, 0};
    ccString text("old text that is long enough for the heap");
    ASSERT_TRUE(load(ids::kString, empty, &text));
    EXPECT_TRUE(text.isEmpty());

    ccFileName file("old.sli");
    ASSERT_TRUE(load(ids::kFileName, empty, &file));
    EXPECT_TRUE(file.toString().isEmpty());

    ccUniString wide;
    const char16_t old[] = u"old";
    wide.assign(old, 3);
    ASSERT_TRUE(load(ids::kUniString, empty, &wide));
    EXPECT_EQ(wide.len(), 0u);

    ccReference reference;
    reference.name = "old target";
    ASSERT_TRUE(load(ids::kReference, empty, &reference));
    EXPECT_TRUE(reference.name.isEmpty());
}

// ---- Bad input ----

TEST_F(CommonCoreReflectedTypes, TruncatedInputFailsForEveryType)
{
    AllValues written;
    written.fill();
    for (const Member& member : members())
    {
        Bytes bytes;
        ASSERT_TRUE(store(member.id, member.at(written), bytes));
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            Bytes cut(bytes.begin(), bytes.begin() + long(length));
            AllValues read;
            EXPECT_FALSE(load(member.id, cut, member.at(read))) << member.name << " cut to " << length;

            PMemoryStream source(cut.data(), cut.size(), false, true);
            PMemoryStream target(0, false);
            EXPECT_FALSE(codec(member.id)->transfer(&target, &source, typeOf(member.id), nullptr)) << member.name << " cut to " << length;
        }
    }
}

TEST_F(CommonCoreReflectedTypes, CorruptLengthsFailCleanly)
{
    const uint32_t textTypes[] = {ids::kString, ids::kFileName, ids::kUniString, ids::kTag, ids::kReference};
    for (uint32_t corrupt : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 5u})
    {
        Bytes bytes = {uint8_t(corrupt), uint8_t(corrupt >> 8), uint8_t(corrupt >> 16), uint8_t(corrupt >> 24), 'a', 'b'};
        for (uint32_t id : textTypes)
        {
            AllValues read;
            EXPECT_FALSE(load(id, bytes, memberOf(read, id))) << id << " with length " << corrupt;
            PMemoryStream source(bytes.data(), bytes.size(), false, true);
            PMemoryStream target(0, false);
            EXPECT_FALSE(codec(id)->transfer(&target, &source, typeOf(id), nullptr));
        }
        for (uint32_t id : {ids::kBufferedTag32, ids::kBufferedTag64})
        {
            PMemoryStream source(bytes.data(), bytes.size(), false, true);
            PMemoryStream target(0, false);
            EXPECT_FALSE(codec(id)->transfer(&target, &source, typeOf(id), nullptr));
        }
        for (bool asFlags : {false, true})
        {
            ccQualifiedReflectedType type = typeOf(ids::kInt, asFlags ? kFlagsAandB : kOrdinals, asFlags);
            int32_t value = 0;
            EXPECT_FALSE(load(ids::kInt, bytes, &value, &type));
            PMemoryStream source(bytes.data(), bytes.size(), false, true);
            PMemoryStream target(0, false);
            EXPECT_FALSE(codec(ids::kInt)->transfer(&target, &source, type, nullptr));
        }
    }
    // A wide string whose units would need more than what remains.
    Bytes wide = {0x02, 0x00, 0x00, 0x00, 'a', 0x00, 'b'};
    ccUniString text;
    EXPECT_FALSE(load(ids::kUniString, wide, &text));
}

TEST_F(CommonCoreReflectedTypes, WriteFailuresAreReported)
{
    AllValues written;
    written.fill();
    for (const Member& member : members())
    {
        uint8_t room[3] = {};
        PMemoryStream full(room, sizeof(room), false, false);
        if (member.storedSize > sizeof(room))
        {
            EXPECT_FALSE(codec(member.id)->write(member.at(written), typeOf(member.id), &full)) << member.name;
        }
        EXPECT_FALSE(codec(member.id)->write(member.at(written), typeOf(member.id), nullptr)) << member.name;
        AllValues read;
        EXPECT_FALSE(codec(member.id)->read(member.at(read), typeOf(member.id), nullptr, nullptr)) << member.name;
    }
}
} // namespace wcoCommonCoreReflectedTypes_test
