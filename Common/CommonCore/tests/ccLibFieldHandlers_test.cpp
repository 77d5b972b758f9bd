// Tests of the scalar and enumeration field kinds: their texts when read and written, their unit
// conversions, the rules for missing attributes and version ranges, construction, copies and queries.
#include "Common/CommonCore/ccLibFieldHandlers.h"

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/ccXmlValue.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibFieldHandlers_test
{
namespace
{
    using namespace CommonCore;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};
    // Accepted up to version 1 only.
    constexpr ccLibVersionRange kUpToVersion1 = {1, 0, 0};

    // The pivot of a property animation: horizontal and vertical anchors combined as flags.
    const ccTokenDictionaryBase<unsigned int> kPivotTokens[] = {
        {"HORI_LEFT", 1}, {"HORI_CENTER", 2}, {"HORI_RIGHT", 4}, {"VERTI_TOP", 8}, {"VERTI_CENTER", 16}, {"VERTI_BOTTOM", 32}, {nullptr, 0},
    };
    const ccTokenDictionaryBase<unsigned int> kModeTokens[] = {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}, {nullptr, 0}};

    enum class TestPivot : uint32_t
    {
    };
    enum class TestMode : uint32_t
    {
    };

    const ccLibFieldTypeEnum<TestPivot> s_pivotKind(kPivotTokens, true);
    const ccLibFieldTypeEnum<TestMode> s_modeKind(kModeTokens, false);

    // Sixteen bytes of value storage, as large and as aligned as the largest scalar.
    struct Value
    {
        alignas(16) uint8_t bytes[16] = {};

        template <typename T>
        T& as()
        {
            return *reinterpret_cast<T*>(bytes);
        }
        float lane(int i) const
        {
            float value;
            std::memcpy(&value, bytes + 4 * i, sizeof(value));
            return value;
        }
    };

    template <typename T>
    Value valueOf(T stored)
    {
        Value value;
        std::memcpy(value.bytes, &stored, sizeof(stored));
        return value;
    }

    Value floats(std::initializer_list<float> lanes)
    {
        Value value;
        int i = 0;
        for (float lane : lanes)
            std::memcpy(value.bytes + 4 * i++, &lane, sizeof(lane));
        return value;
    }

    // Fills the storage with a pattern no read or construction produces.
    Value sentinel()
    {
        Value value;
        std::memset(value.bytes, 0x5a, sizeof(value.bytes));
        return value;
    }

    struct Kind
    {
        const char* label;
        const ccLibFieldType* type;
        uint32_t size;
        bool floating;
    };

    const Kind kKinds[] = {
        {"int32", &ccLibFieldTypeInt32::s_instance, 4, false},
        {"uint32", &ccLibFieldTypeUInt32::s_instance, 4, false},
        {"int64", &ccLibFieldTypeInt64::s_instance, 8, false},
        {"uint64", &ccLibFieldTypeUInt64::s_instance, 8, false},
        {"int8", &ccLibFieldTypeInt8::s_instance, 1, false},
        {"bool", &ccLibFieldTypeBool::s_instance, 1, false},
        {"float", &ccLibFieldTypeFloat::s_instance, 4, true},
        {"real", &ccLibFieldTypeReal::s_instance, 4, true},
        {"positive", &ccLibFieldTypePositiveFloat::s_instance, 4, true},
        {"percent", &ccLibFieldTypePercent::s_instance, 4, true},
        {"degrees", &ccLibFieldTypeDegrees::s_instance, 4, true},
        {"decibel", &ccLibFieldTypeDecibel::s_instance, 4, true},
        {"vector2", &ccLibFieldTypeVector2::s_instance, 8, true},
        {"vector3", &ccLibFieldTypeVector3::s_instance, 16, true},
        {"vector4", &ccLibFieldTypeVector4::s_instance, 16, true},
        {"color3", &ccLibFieldTypeColor3::s_instance, 16, true},
        {"color4", &ccLibFieldTypeColor4::s_instance, 16, true},
        {"pivot", &s_pivotKind, 4, false},
        {"mode", &s_modeKind, 4, false},
    };

    const Kind& kindOf(const ccLibFieldType* type)
    {
        for (const Kind& kind : kKinds)
        {
            if (kind.type == type)
                return kind;
        }
        return kKinds[0];
    }

    // The value a set-default callback gives for each kind (in the written unit for percent and degrees).
    const char* setDefault(void* value, const ccLibFieldType* type)
    {
        Value byDefault;
        if (type == &ccLibFieldTypeInt32::s_instance || type == &ccLibFieldTypeUInt32::s_instance)
            byDefault = valueOf<int32_t>(7);
        else if (type == &ccLibFieldTypeInt64::s_instance || type == &ccLibFieldTypeUInt64::s_instance)
            byDefault = valueOf<int64_t>(9);
        else if (type == &ccLibFieldTypeInt8::s_instance)
            byDefault = valueOf<int8_t>(-3);
        else if (type == &ccLibFieldTypeBool::s_instance)
            byDefault = valueOf<bool>(true);
        else if (type == &ccLibFieldTypePercent::s_instance)
            byDefault = valueOf(25.0f);
        else if (type == &ccLibFieldTypeDegrees::s_instance)
            byDefault = valueOf(90.0f);
        else if (type == &s_pivotKind)
            byDefault = valueOf<uint32_t>(9);
        else if (type == &s_modeKind)
            byDefault = valueOf<uint32_t>(2);
        else
            byDefault = floats({0.75f, 2.0f, 3.0f, 4.0f});
        std::memcpy(value, byDefault.bytes, kindOf(type).size);
        return nullptr;
    }

    // One set-default function per kind, as fields take plain function pointers.
    template <size_t Index>
    const char* setDefaultOf(void* value)
    {
        return setDefault(value, kKinds[Index].type);
    }

    template <size_t... Indices>
    constexpr auto makeDefaults(std::index_sequence<Indices...>)
    {
        return std::array<ccLibSetDefaultFunc, sizeof...(Indices)>{&setDefaultOf<Indices>...};
    }

    const auto kDefaults = makeDefaults(std::make_index_sequence<std::size(kKinds)>());

    ccLibSetDefaultFunc defaultFor(const ccLibFieldType* type)
    {
        for (size_t i = 0; i < std::size(kKinds); ++i)
        {
            if (kKinds[i].type == type)
                return kDefaults[i];
        }
        return nullptr;
    }

    // A text every field of the kind accepts.
    const char* sampleText(const ccLibFieldType* type)
    {
        if (type == &ccLibFieldTypeBool::s_instance)
            return "true";
        if (type == &s_pivotKind)
            return "HORI_LEFT";
        if (type == &s_modeKind)
            return "Loop";
        if (type == &ccLibFieldTypeVector2::s_instance)
            return "1; 1";
        if (type == &ccLibFieldTypeVector3::s_instance || type == &ccLibFieldTypeColor3::s_instance)
            return "1; 1; 1";
        if (type == &ccLibFieldTypeVector4::s_instance || type == &ccLibFieldTypeColor4::s_instance)
            return "1; 1; 1; 1";
        return "1";
    }

    enum class Form
    {
        Required,
        OptionalWithDefault,
        OptionalBare,
    };

    // A standalone field "value" at offset 0 (not linked into any class).
    ccLibField makeField(const ccLibFieldType* type, Form form, ccLibVersionRange range = kAnyVersion)
    {
        return ccLibField(nullptr, "value", type, nullptr, nullptr, 0, form == Form::Required ? 1 : 0, range,
                          form == Form::OptionalWithDefault ? defaultFor(type) : nullptr, nullptr, nullptr, nullptr, 0);
    }

    void expectValue(const ccLibFieldType* type, const Value& actual, const Value& expected, float tolerance, const std::string& label)
    {
        const Kind& kind = kindOf(type);
        if (!kind.floating)
        {
            EXPECT_EQ(std::memcmp(actual.bytes, expected.bytes, kind.size), 0) << label;
            return;
        }
        for (uint32_t i = 0; i < kind.size / 4; ++i)
            EXPECT_NEAR(actual.lane(int(i)), expected.lane(int(i)), tolerance) << label << " lane " << i;
    }

    class ccLibFieldHandlersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override
        {
            m_reader.reset();
            m_image.clear();
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
        }

        // A reader whose current element "scalars" carries the given attributes.
        ccLibXmlDeserializer& reader(std::initializer_list<std::pair<const char*, const char*>> attributes, int32_t version = 0)
        {
            ccXmlDocument* document = new ccXmlDocument(ccFileName("scalars.sli"));
            ccXmlElement* element = new ccXmlElement("scalars");
            for (const auto& [name, text] : attributes)
                element->addAttribute(name, text);
            document->appendChild(element);
            m_reader = std::make_unique<ccLibXmlDeserializer>(document, true);
            m_reader->setVersion(version);
            m_reader->setLoadState(&m_state);
            return *m_reader;
        }

        // The text the field writes for the value.
        static std::string written(const ccLibField& field, const Value& value)
        {
            ccXmlDocument document(ccFileName("out.sli"));
            ccLibXmlSerializer writer(&document);
            writer.beginElement("scalars");
            ccLibWriteContext context = {&writer, 0};
            EXPECT_TRUE(field.write(value.bytes, &context));
            const ccXmlAttribute* attribute = writer.getCurrentElement()->findAttribute(field.getName());
            return attribute != nullptr ? attribute->getText() : "<absent>";
        }

        ccLinearAllocator m_image;
        ccLibSwap m_swap;
        ccLibGatherContext m_gather;
        ccLibLoadState m_state{&m_image, &m_gather, &m_swap};
        std::unique_ptr<ccLibXmlDeserializer> m_reader;
        int64_t m_liveAtStart = 0;
    };

    TEST_F(ccLibFieldHandlersTest, KindCodesAndQueries)
    {
        const std::pair<const ccLibFieldType*, uint32_t> codes[] = {
            {&ccLibFieldTypeInt32::s_instance, 2},         {&ccLibFieldTypeUInt32::s_instance, 2},
            {&ccLibFieldTypeInt64::s_instance, 2},         {&ccLibFieldTypeUInt64::s_instance, 2},
            {&ccLibFieldTypeInt8::s_instance, 0},          {&ccLibFieldTypeBool::s_instance, 9},
            {&ccLibFieldTypeFloat::s_instance, 3},         {&ccLibFieldTypeReal::s_instance, 3},
            {&ccLibFieldTypePositiveFloat::s_instance, 3}, {&ccLibFieldTypePercent::s_instance, 3},
            {&ccLibFieldTypeDegrees::s_instance, 3},       {&ccLibFieldTypeDecibel::s_instance, 3},
            {&ccLibFieldTypeVector2::s_instance, 14},      {&ccLibFieldTypeVector3::s_instance, 4},
            {&ccLibFieldTypeVector4::s_instance, 5},       {&ccLibFieldTypeColor3::s_instance, 6},
            {&ccLibFieldTypeColor4::s_instance, 5},        {&s_pivotKind, 10},
        };
        for (const auto& [type, code] : codes)
        {
            ccLibField field = makeField(type, Form::Required);
            EXPECT_EQ(type->getKind(), code) << kindOf(type).label;
            EXPECT_FALSE(type->isArray(&field)) << kindOf(type).label;
            Value value = valueOf<uint32_t>(3);
            EXPECT_EQ(type->getCount(value.bytes, &field), 0u) << kindOf(type).label;
            EXPECT_EQ(type->isFlagSet(&field), type == &s_pivotKind) << kindOf(type).label;
            bool enumeration = type == &s_pivotKind || type == &s_modeKind;
            EXPECT_EQ(type->getTokenDictionary(&field) != nullptr, enumeration) << kindOf(type).label;
        }
        ccLibField mode = makeField(&s_modeKind, Form::Required);
        EXPECT_FALSE(s_modeKind.isFlagSet(&mode));
        EXPECT_EQ(static_cast<const void*>(s_modeKind.getTokenDictionary(&mode)), static_cast<const void*>(kModeTokens));
        EXPECT_EQ(s_pivotKind.getDictionary(), kPivotTokens);
    }

    TEST_F(ccLibFieldHandlersTest, ReadsEachKindFromItsText)
    {
        struct Case
        {
            const ccLibFieldType* type;
            const char* text;
            bool ok;
            Value expected;
            float tolerance;
        };
        const Case cases[] = {
            {&ccLibFieldTypeInt32::s_instance, "-1", true, valueOf<int32_t>(-1), 0},
            {&ccLibFieldTypeInt32::s_instance, "2147483647", true, valueOf<int32_t>(2147483647), 0},
            {&ccLibFieldTypeInt32::s_instance, "seven", false, {}, 0},
            {&ccLibFieldTypeUInt32::s_instance, "-1", false, {}, 0},
            {&ccLibFieldTypeUInt32::s_instance, "4294967295", true, valueOf<uint32_t>(4294967295u), 0},
            {&ccLibFieldTypeUInt32::s_instance, "4294967296", false, {}, 0},
            {&ccLibFieldTypeInt64::s_instance, "-9000000000", true, valueOf<int64_t>(-9000000000LL), 0},
            {&ccLibFieldTypeUInt64::s_instance, "18446744073709551615", true, valueOf<uint64_t>(18446744073709551615ULL), 0},
            {&ccLibFieldTypeInt8::s_instance, "300", true, valueOf<int8_t>(44), 0},
            {&ccLibFieldTypeInt8::s_instance, "-1", true, valueOf<int8_t>(-1), 0},
            {&ccLibFieldTypeBool::s_instance, "true", true, valueOf<uint8_t>(1), 0},
            {&ccLibFieldTypeBool::s_instance, "FALSE", true, valueOf<uint8_t>(0), 0},
            {&ccLibFieldTypeBool::s_instance, "yes", false, valueOf<uint8_t>(0), 0},
            {&ccLibFieldTypeFloat::s_instance, "2.25", true, valueOf(2.25f), 0},
            {&ccLibFieldTypeReal::s_instance, "-0.5", true, valueOf(-0.5f), 0},
            {&ccLibFieldTypePositiveFloat::s_instance, "3", true, valueOf(3.0f), 0},
            {&ccLibFieldTypePositiveFloat::s_instance, "-1", false, {}, 0},
            {&ccLibFieldTypePercent::s_instance, "50", true, valueOf(0.5f), 0},
            {&ccLibFieldTypeDegrees::s_instance, "180", true, valueOf(3.1415927f), 1e-6f},
            {&ccLibFieldTypeDecibel::s_instance, "-inf", true, valueOf(0.0f), 0},
            {&ccLibFieldTypeDecibel::s_instance, "0", true, valueOf(1.0f), 0},
            {&ccLibFieldTypeDecibel::s_instance, "-6.0206", true, valueOf(0.5f), 1e-5f},
            {&ccLibFieldTypeDecibel::s_instance, "loud", false, {}, 0},
            {&ccLibFieldTypeVector2::s_instance, "1; 2", true, floats({1, 2}), 0},
            {&ccLibFieldTypeVector3::s_instance, "1; 2; 3", true, floats({1, 2, 3, 0}), 0},
            {&ccLibFieldTypeVector3::s_instance, "1; 2", false, {}, 0},
            {&ccLibFieldTypeVector4::s_instance, "1, 2, 3, 4", true, floats({1, 2, 3, 4}), 0},
            {&ccLibFieldTypeColor3::s_instance, "1.9; 2.5; 255", true, floats({1, 2, 255, 0}), 0},
            {&ccLibFieldTypeColor4::s_instance, "-1.5; 0.5; 7.99; 128", true, floats({-1, 0, 7, 128}), 0},
            {&s_pivotKind, "HORI_LEFT | VERTI_TOP", true, valueOf<uint32_t>(9), 0},
            {&s_pivotKind, "HORI_LEFT | SIDEWAYS", false, {}, 0},
            {&s_modeKind, "loop", true, valueOf<uint32_t>(1), 0},
            {&s_modeKind, "Bounce", false, {}, 0},
        };
        for (const Case& test : cases)
        {
            std::string label = std::string(kindOf(test.type).label) + " \"" + test.text + "\"";
            ccLibField field = makeField(test.type, Form::Required);
            Value value;
            EXPECT_EQ(field.read(value.bytes, &reader({{"value", test.text}})), test.ok) << label;
            if (test.ok)
                expectValue(test.type, value, test.expected, test.tolerance, label);
        }
    }

    TEST_F(ccLibFieldHandlersTest, WritesEachKindAsItsText)
    {
        struct Case
        {
            const ccLibFieldType* type;
            Value value;
            const char* text;
        };
        const Case cases[] = {
            {&ccLibFieldTypeInt32::s_instance, valueOf<int32_t>(-1), "-1"},
            {&ccLibFieldTypeUInt32::s_instance, valueOf<uint32_t>(4294967295u), "4294967295"},
            {&ccLibFieldTypeInt64::s_instance, valueOf<int64_t>(-9000000000LL), "-9000000000"},
            {&ccLibFieldTypeUInt64::s_instance, valueOf<uint64_t>(18446744073709551615ULL), "18446744073709551615"},
            {&ccLibFieldTypeInt8::s_instance, valueOf<int8_t>(-1), "-1"},
            {&ccLibFieldTypeBool::s_instance, valueOf<uint8_t>(1), "true"},
            {&ccLibFieldTypeBool::s_instance, valueOf<uint8_t>(0), "false"},
            {&ccLibFieldTypeFloat::s_instance, valueOf(2.5f), "2.500000"},
            {&ccLibFieldTypeReal::s_instance, valueOf(1.0f / 3.0f), "0.333333"},
            {&ccLibFieldTypePositiveFloat::s_instance, valueOf(-1.0f), "0.000000"},
            {&ccLibFieldTypePositiveFloat::s_instance, valueOf(1.5f), "1.500000"},
            {&ccLibFieldTypePercent::s_instance, valueOf(0.5f), "50.000000"},
            {&ccLibFieldTypeDegrees::s_instance, valueOf(3.1415927f), "180.000000"},
            {&ccLibFieldTypeDecibel::s_instance, valueOf(1.0f), "0.000000"},
            {&ccLibFieldTypeDecibel::s_instance, valueOf(0.0f), "-inf"},
            {&ccLibFieldTypeDecibel::s_instance, valueOf(0.5f), "-6.020600"},
            {&ccLibFieldTypeVector2::s_instance, floats({1, 2}), "1.000000; 2.000000"},
            {&ccLibFieldTypeVector3::s_instance, floats({1, 2, 3, 9}), "1.000000; 2.000000; 3.000000"},
            {&ccLibFieldTypeVector4::s_instance, floats({1, 2, 3, 4}), "1.000000; 2.000000; 3.000000; 4.000000"},
            {&ccLibFieldTypeColor3::s_instance, floats({1, 2, 255}), "1.000000; 2.000000; 255.000000"},
            {&ccLibFieldTypeColor4::s_instance, floats({0, 0, 0, 255}), "0.000000; 0.000000; 0.000000; 255.000000"},
            {&s_pivotKind, valueOf<uint32_t>(9), "VERTI_TOP | HORI_LEFT"},
            {&s_pivotKind, valueOf<uint32_t>(32 | 4 | 2), "VERTI_BOTTOM | HORI_RIGHT | HORI_CENTER"},
            {&s_modeKind, valueOf<uint32_t>(2), "PingPong"},
            {&s_modeKind, valueOf<uint32_t>(7), "@Unknown"},
        };
        for (const Case& test : cases)
        {
            ccLibField field = makeField(test.type, Form::Required);
            EXPECT_EQ(written(field, test.value), test.text) << kindOf(test.type).label;
        }
    }

    TEST_F(ccLibFieldHandlersTest, WrittenTextsReadBackToTheSameValue)
    {
        const std::pair<const ccLibFieldType*, Value> cases[] = {
            {&ccLibFieldTypeInt8::s_instance, valueOf<int8_t>(-128)},
            {&ccLibFieldTypePercent::s_instance, valueOf(0.25f)},
            {&ccLibFieldTypeDegrees::s_instance, valueOf(3.1415927f)},
            {&ccLibFieldTypeDecibel::s_instance, valueOf(0.0f)},
            {&ccLibFieldTypeDecibel::s_instance, valueOf(0.5f)},
            {&ccLibFieldTypeColor4::s_instance, floats({10, 20, 30, 40})},
            {&s_pivotKind, valueOf<uint32_t>(8 | 4 | 1)},
        };
        for (const auto& [type, value] : cases)
        {
            ccLibField field = makeField(type, Form::Required);
            std::string text = written(field, value);
            Value back;
            ASSERT_TRUE(field.read(back.bytes, &reader({{"value", text.c_str()}}))) << text;
            expectValue(type, back, value, 1e-5f, kindOf(type).label);
        }
    }

    TEST_F(ccLibFieldHandlersTest, AMissingAttributeFailsARequiredFieldOfEveryKind)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::Required);
            Value value;
            EXPECT_FALSE(field.read(value.bytes, &reader({}))) << kind.label;
        }
    }

    TEST_F(ccLibFieldHandlersTest, AMissingAttributeGivesAnOptionalFieldItsDefaultInTheStoredUnit)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::OptionalWithDefault);
            Value value = sentinel();
            ASSERT_TRUE(field.read(value.bytes, &reader({}))) << kind.label;
            Value expected;
            setDefault(expected.bytes, kind.type);
            if (kind.type == &ccLibFieldTypePercent::s_instance)
                expected = valueOf(0.25f);
            else if (kind.type == &ccLibFieldTypeDegrees::s_instance)
                expected = valueOf(90.0f * kLibDegreesToRadians);
            if (kind.size < 16)
                std::memset(expected.bytes + kind.size, 0x5a, 16 - kind.size);
            EXPECT_EQ(std::memcmp(value.bytes, expected.bytes, 16), 0) << kind.label;
        }
    }

    TEST_F(ccLibFieldHandlersTest, AMissingAttributeLeavesAnOptionalFieldWithoutDefaultAsItWasButABooleanReadsFalse)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::OptionalBare);
            Value value = sentinel();
            if (kind.type == &ccLibFieldTypePositiveFloat::s_instance)
                value.as<float>() = 2.0f;
            Value before = value;
            ASSERT_TRUE(field.read(value.bytes, &reader({}))) << kind.label;
            if (kind.type == &ccLibFieldTypeBool::s_instance)
                EXPECT_EQ(value.bytes[0], 0) << kind.label;
            else
                EXPECT_EQ(std::memcmp(value.bytes, before.bytes, 16), 0) << kind.label;
        }
    }

    TEST_F(ccLibFieldHandlersTest, APositiveFloatAlreadyNegativeFailsWhenItsAttributeIsMissing)
    {
        ccLibField field = makeField(&ccLibFieldTypePositiveFloat::s_instance, Form::OptionalBare);
        Value value = valueOf(-1.0f);
        EXPECT_FALSE(field.read(value.bytes, &reader({})));
    }

    TEST_F(ccLibFieldHandlersTest, AnAttributeOutOfTheVersionRangeFailsAndAMissingOneIsOptional)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::Required, kUpToVersion1);
            const char* text = sampleText(kind.type);
            Value value;
            EXPECT_TRUE(field.read(value.bytes, &reader({{"value", text}}, 1))) << kind.label << " in range";
            EXPECT_FALSE(field.read(value.bytes, &reader({{"value", text}}, 2))) << kind.label << " out of range";
            EXPECT_TRUE(field.read(value.bytes, &reader({}, 2))) << kind.label << " missing out of range";
            EXPECT_TRUE(field.isRequired()) << "the required byte comes back";
        }
    }

    TEST_F(ccLibFieldHandlersTest, AReadMarksItsAttributeReadEvenWhenItDoesNotParse)
    {
        ccLibField field = makeField(&ccLibFieldTypeDecibel::s_instance, Form::Required);
        Value value;
        ccLibXmlDeserializer& source = reader({{"value", "loud"}});
        EXPECT_FALSE(field.read(value.bytes, &source));
        EXPECT_TRUE(source.leaveElement(true)) << "nothing of the element is left unread";
    }

    TEST_F(ccLibFieldHandlersTest, ALongDecibelTextIsReadThroughABufferOfItsOwn)
    {
        std::string text = "-6.0206" + std::string(100, '0');
        ccLibField field = makeField(&ccLibFieldTypeDecibel::s_instance, Form::Required);
        Value value;
        EXPECT_TRUE(field.read(value.bytes, &reader({{"value", text.c_str()}})));
        EXPECT_NEAR(value.as<float>(), 0.5f, 1e-5f);
    }

    TEST_F(ccLibFieldHandlersTest, ConstructionZeroesRequiredFieldsAndAppliesDefaults)
    {
        for (const Kind& kind : kKinds)
        {
            bool enumeration = kind.type == &s_pivotKind || kind.type == &s_modeKind;
            // Required, no set-default: the zero value (the four-component colour has an opaque alpha);
            // an enumeration is never zeroed.
            ccLibField required = makeField(kind.type, Form::Required);
            Value value = sentinel();
            kind.type->construct(value.bytes, &required);
            Value zero = kind.type == &ccLibFieldTypeColor4::s_instance ? floats({0, 0, 0, 255}) : Value();
            if (enumeration)
                zero = sentinel();
            EXPECT_EQ(std::memcmp(value.bytes, zero.bytes, kind.size), 0) << kind.label << " required";

            // Optional with set-default: the default, in the stored unit.
            ccLibField optional = makeField(kind.type, Form::OptionalWithDefault);
            value = sentinel();
            kind.type->reset(value.bytes, &optional);
            Value expected;
            setDefault(expected.bytes, kind.type);
            if (kind.type == &ccLibFieldTypePercent::s_instance)
                expected = valueOf(0.25f);
            else if (kind.type == &ccLibFieldTypeDegrees::s_instance)
                expected = valueOf(90.0f * kLibDegreesToRadians);
            EXPECT_EQ(std::memcmp(value.bytes, expected.bytes, kind.size), 0) << kind.label << " default";

            // Optional without set-default: left alone.
            ccLibField bare = makeField(kind.type, Form::OptionalBare);
            value = sentinel();
            kind.type->construct(value.bytes, &bare);
            EXPECT_EQ(std::memcmp(value.bytes, sentinel().bytes, 16), 0) << kind.label << " bare";
        }
    }

    TEST_F(ccLibFieldHandlersTest, CopiesTheValueBytesOnlyAndDestroyLeavesThemAlone)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::Required);
            Value source = floats({1.5f, -2.0f, 3.25f, 4.0f});
            Value destination = sentinel();
            kind.type->copy(source.bytes, destination.bytes, &field);
            EXPECT_EQ(std::memcmp(destination.bytes, source.bytes, kind.size), 0) << kind.label;
            if (kind.size < 16)
            {
                EXPECT_EQ(destination.bytes[kind.size], 0x5a) << kind.label << " copied past its size";
            }
            kind.type->destroy(destination.bytes, &field);
            kind.type->afterLoad(destination.bytes, nullptr, &m_state, &field);
            EXPECT_EQ(std::memcmp(destination.bytes, source.bytes, kind.size), 0) << kind.label;
        }
    }

    TEST_F(ccLibFieldHandlersTest, ScalarsGatherNoPointerSlots)
    {
        for (const Kind& kind : kKinds)
        {
            ccLibField field = makeField(kind.type, Form::Required);
            Value value;
            kind.type->gatherPointers(value.bytes, &m_gather, &field);
        }
        EXPECT_EQ(m_gather.m_pointerSlots.size(), 0u);
        EXPECT_EQ(m_swap.getImageSize(), 0u) << "images of this system carry no byte-swap runs";
    }

    // ---- A whole object of every kind, written and read back ----

    struct ScalarRecord
    {
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        int8_t i8;
        uint8_t flag;
        float real;
        float flt;
        float positive;
        float percent;
        float degrees;
        float decibel;
        Vector2f v2;
        Vector3 v3;
        Vector4 v4;
        Vector3 c3;
        Vector4 c4;
        uint32_t pivot;
        uint32_t mode;
    };

    ccLibType s_recordType("LibScalarRecord", "LibScalarRecord", sizeof(ScalarRecord), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                           nullptr, nullptr);

#define RECORD_FIELD(MEMBER, KIND)                                                                                                         \
    ccLibField s_record_##MEMBER(&s_recordType, #MEMBER, KIND, nullptr, nullptr, offsetof(ScalarRecord, MEMBER), 1, kAnyVersion, nullptr,  \
                                 nullptr, nullptr, nullptr, 0);

    RECORD_FIELD(i32, &ccLibFieldTypeInt32::s_instance)
    RECORD_FIELD(u32, &ccLibFieldTypeUInt32::s_instance)
    RECORD_FIELD(i64, &ccLibFieldTypeInt64::s_instance)
    RECORD_FIELD(u64, &ccLibFieldTypeUInt64::s_instance)
    RECORD_FIELD(i8, &ccLibFieldTypeInt8::s_instance)
    RECORD_FIELD(flag, &ccLibFieldTypeBool::s_instance)
    RECORD_FIELD(real, &ccLibFieldTypeReal::s_instance)
    RECORD_FIELD(flt, &ccLibFieldTypeFloat::s_instance)
    RECORD_FIELD(positive, &ccLibFieldTypePositiveFloat::s_instance)
    RECORD_FIELD(percent, &ccLibFieldTypePercent::s_instance)
    RECORD_FIELD(degrees, &ccLibFieldTypeDegrees::s_instance)
    RECORD_FIELD(decibel, &ccLibFieldTypeDecibel::s_instance)
    RECORD_FIELD(v2, &ccLibFieldTypeVector2::s_instance)
    RECORD_FIELD(v3, &ccLibFieldTypeVector3::s_instance)
    RECORD_FIELD(v4, &ccLibFieldTypeVector4::s_instance)
    RECORD_FIELD(c3, &ccLibFieldTypeColor3::s_instance)
    RECORD_FIELD(c4, &ccLibFieldTypeColor4::s_instance)
    RECORD_FIELD(pivot, &s_pivotKind)
    RECORD_FIELD(mode, &s_modeKind)

#undef RECORD_FIELD

    TEST_F(ccLibFieldHandlersTest, AnObjectOfEveryKindWrittenAndReadBackIsEqual)
    {
        ScalarRecord source = {-5,
                               6,
                               -7000000000LL,
                               8000000000ULL,
                               -9,
                               1,
                               0.125f,
                               -2.5f,
                               3.5f,
                               0.75f,
                               1.5f,
                               0.25f,
                               {1, 2},
                               Vector3(3, 4, 5),
                               Vector4(6, 7, 8, 9),
                               Vector3(10, 20, 30),
                               Vector4(40, 50, 60, 70),
                               8 | 2,
                               1};
        ccXmlDocument* document = new ccXmlDocument(ccFileName("record.sli"));
        {
            ccLibXmlSerializer writer(document);
            ccLibWriteContext context = {&writer, 0};
            ASSERT_TRUE(s_recordType.writeInstance(&source, &context, true));
        }
        const ccXmlElement* element = document->getFirstElementChild();
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(element->findAttribute("pivot")->getText(), "VERTI_TOP | HORI_CENTER");
        EXPECT_STREQ(element->findAttribute("flag")->getText(), "true");
        EXPECT_STREQ(element->findAttribute("percent")->getText(), "75.000000");

        m_reader = std::make_unique<ccLibXmlDeserializer>(document, true);
        m_reader->setLoadState(&m_state);
        ScalarRecord back{};
        ASSERT_TRUE(s_recordType.readInstance(&back, m_reader.get()));
        EXPECT_TRUE(m_reader->leaveElement(true)) << "every attribute was read";
        EXPECT_EQ(back.i32, source.i32);
        EXPECT_EQ(back.u32, source.u32);
        EXPECT_EQ(back.i64, source.i64);
        EXPECT_EQ(back.u64, source.u64);
        EXPECT_EQ(back.i8, source.i8);
        EXPECT_EQ(back.flag, source.flag);
        EXPECT_EQ(back.real, source.real);
        EXPECT_EQ(back.flt, source.flt);
        EXPECT_EQ(back.positive, source.positive);
        EXPECT_FLOAT_EQ(back.percent, source.percent);
        EXPECT_NEAR(back.degrees, source.degrees, 1e-6f);
        EXPECT_NEAR(back.decibel, source.decibel, 1e-6f);
        EXPECT_EQ(back.v2.x, 1.0f);
        EXPECT_EQ(back.v2.y, 2.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(back.v3[i], source.v3[i]);
            EXPECT_EQ(back.c3[i], source.c3[i]);
        }
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(back.v4[i], source.v4[i]);
            EXPECT_EQ(back.c4[i], source.c4[i]);
        }
        EXPECT_EQ(back.pivot, source.pivot);
        EXPECT_EQ(back.mode, source.mode);
    }
}
} // namespace ccLibFieldHandlers_test
