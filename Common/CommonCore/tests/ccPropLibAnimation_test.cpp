// Tests of the property-animation library classes: type and field registration, token tables, defaults,
// reading and writing through the library reader and writer, and the lookup and link resolution.
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccPropLibAnimation.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccPropLibAnimation_test
{
namespace
{
    using namespace CommonCore;
    using ccLibTest::Element;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    // ---- Types ----

    TEST(ccPropLibAnimationTypes, Registrations)
    {
        struct Case
        {
            const ccLibType* type;
            const char* name;
            const char* xmlName;
            const ccLibType* parent;
            uint32_t size;
        };
        const ccLibType* animation = &ccPropLibAnimation::s_libType;
        const ccLibType* key = &ccPropLibAnimationKey::s_libType;
        const Case cases[] = {
            {animation, "ccPropLibAnimation", "animation", nullptr, sizeof(ccPropLibAnimation)},
            {key, "ccPropLibAnimationKey", "key_generic", nullptr, sizeof(ccPropLibAnimationKey)},
            {&ccPropLibAnimationKeyBool::s_libType, "ccPropLibAnimationKeyBool", "key", key, sizeof(ccPropLibAnimationKeyBool)},
            {&ccPropLibAnimationKeyEnum::s_libType, "ccPropLibAnimationKeyEnum", "key", key, sizeof(ccPropLibAnimationKeyEnum)},
            {&ccPropLibAnimationKeyFloat::s_libType, "ccPropLibAnimationKeyFloat", "key", key, sizeof(ccPropLibAnimationKeyFloat)},
            {&ccPropLibAnimationKeyInt::s_libType, "ccPropLibAnimationKeyInt", "key", key, sizeof(ccPropLibAnimationKeyInt)},
            {&ccPropLibAnimationKeyString::s_libType, "ccPropLibAnimationKeyString", "key", key, sizeof(ccPropLibAnimationKeyString)},
            {&ccPropLibAnimationKeyVector3::s_libType, "ccPropLibAnimationKeyVector3", "key", key, sizeof(ccPropLibAnimationKeyVector3)},
            {&ccPropLibAnimationKeyVector4::s_libType, "ccPropLibAnimationKeyVector4", "key", key, sizeof(ccPropLibAnimationKeyVector4)},
            {&ccPropLibAnimBool::s_libType, "ccPropLibAnimBool", "bool", animation, sizeof(ccPropLibAnimBool)},
            {&ccPropLibAnimColorState::s_libType, "ccPropLibAnimColorState", "anim_color_state", animation,
             sizeof(ccPropLibAnimColorState)},
            {&ccPropLibAnimEnum::s_libType, "ccPropLibAnimEnum", "enum", animation, sizeof(ccPropLibAnimEnum)},
            {&ccPropLibAnimFloat::s_libType, "ccPropLibAnimFloat", "anim_float", animation, sizeof(ccPropLibAnimFloat)},
            {&ccPropLibAnimInt::s_libType, "ccPropLibAnimInt", "anim_int", animation, sizeof(ccPropLibAnimInt)},
            {&ccPropLibAnimString::s_libType, "ccPropLibAnimString", "string", animation, sizeof(ccPropLibAnimString)},
            {&ccPropLibAnimVector3::s_libType, "ccPropLibAnimVector3", "anim_vector3", animation, sizeof(ccPropLibAnimVector3)},
            {&ccPropLibAnimVector4::s_libType, "ccPropLibAnimVector4", "anim_vector4", animation, sizeof(ccPropLibAnimVector4)},
            {&ccPropLibAnimationLink::s_libType, "ccPropLibAnimationLink", "animationLink", animation, sizeof(ccPropLibAnimationLink)},
            {&ccPropLibAnimationSet::s_libType, "ccPropLibAnimationSet", "animationSet", animation, sizeof(ccPropLibAnimationSet)},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(ccLibType::s_findByName(c.name), c.type) << c.name;
            EXPECT_STREQ(c.type->getName(), c.name);
            EXPECT_STREQ(c.type->getXmlName(), c.xmlName) << c.name;
            EXPECT_EQ(c.type->getParent(), c.parent) << c.name;
            EXPECT_EQ(c.type->getSize(), c.size) << c.name;
            EXPECT_FALSE(c.type->isAbstract()) << c.name;
            EXPECT_NE(c.type->getTypeId(), 0u) << c.name << ": constructible";
            EXPECT_EQ(c.type->getFileExtension(), nullptr) << c.name;
            EXPECT_EQ(c.type->getVersionRange().m_maxVersion, 0) << c.name;
            EXPECT_EQ(c.type->getVersionRange().m_minVersion, 0) << c.name;
            EXPECT_EQ(c.type->getVersionRange().m_versionMask, 0) << c.name;
            EXPECT_TRUE(c.type->isKindOf(c.parent != nullptr ? c.parent : c.type)) << c.name;
        }
        EXPECT_FALSE(ccPropLibAnimationKeyFloat::s_libType.isKindOf(animation));
        EXPECT_FALSE(ccPropLibAnimationSet::s_libType.isKindOf(&ccPropLibAnimationLink::s_libType));
    }

    TEST(ccPropLibAnimationTypes, InstancesKnowTheirType)
    {
        ccTestHost::reset();
        int64_t live = ccTestHost::liveBlocks();
        const ccLibType* types[] = {&ccPropLibAnimation::s_libType,       &ccPropLibAnimFloat::s_libType,
                                    &ccPropLibAnimationSet::s_libType,    &ccPropLibAnimationLink::s_libType,
                                    &ccPropLibAnimationKeyInt::s_libType, &ccPropLibAnimationKeyVector4::s_libType};
        for (const ccLibType* type : types)
        {
            void* object = type->createInstance("test", 1);
            ASSERT_NE(object, nullptr) << type->getName();
            EXPECT_EQ(ccLibType::s_findByInstance(object), type) << type->getName();
            if (type->isKindOf(&ccPropLibAnimation::s_libType))
                EXPECT_EQ(static_cast<ccPropLibAnimation*>(object)->getLibType(), type) << type->getName();
            else
                EXPECT_EQ(static_cast<ccPropLibAnimationKey*>(object)->getLibType(), type) << type->getName();
            type->destroyInstance(object, "test", 2);
        }
        EXPECT_EQ(ccTestHost::liveBlocks(), live);
    }

    TEST(ccPropLibAnimationTypes, DeletingDestructorUsesLibraryMemory)
    {
        ccTestHost::reset();
        ccPropLibAnimation* animation = new ccPropLibAnimationSet();
        ccPropLibAnimationKey* key = new ccPropLibAnimationKeyVector3();
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 2u);
        EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::Library);
        EXPECT_EQ(allocations[0].size, sizeof(ccPropLibAnimationSet));
        EXPECT_EQ(allocations[1].size, sizeof(ccPropLibAnimationKeyVector3));
        delete animation;
        delete key;
        std::vector<ccTestHost::Free> frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 2u);
        EXPECT_EQ(frees[0].heap, ccTestHost::Heap::Library);
        EXPECT_EQ(frees[0].block, allocations[0].block);
        EXPECT_EQ(frees[1].block, allocations[1].block);
    }

    // ---- Fields ----

    struct FieldCase
    {
        const char* name;
        const ccLibFieldType* kind;
        const ccLibType* subType;
        bool required;
        bool hasSetDefault;
        bool hasIsDefault;
    };

    std::vector<const ccLibField*> ownFields(const ccLibType& type)
    {
        std::vector<const ccLibField*> fields;
        for (const ccLibField* field = type.getFields(); field != nullptr; field = field->getNext())
            fields.push_back(field);
        return fields;
    }

    void expectFields(const ccLibType& type, const std::vector<FieldCase>& expected)
    {
        std::vector<const ccLibField*> fields = ownFields(type);
        ASSERT_EQ(fields.size(), expected.size()) << type.getName();
        uint32_t lastOffset = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const ccLibField* field = fields[i];
            const FieldCase& c = expected[i];
            std::string label = std::string(type.getName()) + "." + c.name;
            EXPECT_STREQ(field->getName(), c.name) << label;
            EXPECT_EQ(field->getOwner(), &type) << label;
            EXPECT_EQ(field->getFieldType(), c.kind) << label;
            EXPECT_EQ(field->getSubType(), c.subType) << label;
            EXPECT_EQ(field->isRequired(), c.required) << label;
            EXPECT_EQ(field->getSetDefault() != nullptr, c.hasSetDefault) << label;
            EXPECT_EQ(field->getIsDefault() != nullptr, c.hasIsDefault) << label;
            EXPECT_EQ(field->getKeyField(), nullptr) << label;
            EXPECT_EQ(field->getFlags(), 0u) << label;
            EXPECT_EQ(field->getVersionRange().m_maxVersion, 0) << label;
            EXPECT_GE(field->getOffset(), lastOffset) << label;
            lastOffset = field->getOffset();
        }
    }

    const ccLibFieldType* fieldKind(const ccLibType& type, const char* name)
    {
        for (const ccLibField* field = type.getFields(); field != nullptr; field = field->getNext())
        {
            if (std::strcmp(field->getName(), name) == 0)
                return field->getFieldType();
        }
        return nullptr;
    }

    TEST(ccPropLibAnimationFields, KeyFields)
    {
        const ccLibType& key = ccPropLibAnimationKey::s_libType;
        const ccLibFieldType* timeUnit = fieldKind(key, "timeUnit");
        const ccLibFieldType* easing = fieldKind(key, "easing");
        ASSERT_NE(timeUnit, nullptr);
        ASSERT_NE(easing, nullptr);
        expectFields(key, {{"time", &ccLibFieldTypeFloat::s_instance, nullptr, true, false, false},
                           {"timeUnit", timeUnit, nullptr, false, true, true},
                           {"easing", easing, nullptr, false, true, true}});
        expectFields(ccPropLibAnimationKeyBool::s_libType, {{"value", &ccLibFieldTypeBool::s_instance, nullptr, true, true, true}});
        expectFields(ccPropLibAnimationKeyEnum::s_libType, {{"value", &ccLibFieldTypeString::s_instance, nullptr, true, true, true}});
        expectFields(ccPropLibAnimationKeyFloat::s_libType, {{"value", &ccLibFieldTypeFloat::s_instance, nullptr, true, false, false}});
        expectFields(ccPropLibAnimationKeyInt::s_libType, {{"value", &ccLibFieldTypeInt32::s_instance, nullptr, true, false, false}});
        expectFields(ccPropLibAnimationKeyString::s_libType, {{"value", &ccLibFieldTypeString::s_instance, nullptr, true, true, true}});
        expectFields(ccPropLibAnimationKeyVector3::s_libType, {{"value", &ccLibFieldTypeVector3::s_instance, nullptr, true, false, false}});
        expectFields(ccPropLibAnimationKeyVector4::s_libType, {{"value", &ccLibFieldTypeVector4::s_instance, nullptr, true, false, false}});
        // The value comes after the base fields.
        EXPECT_GT(ccPropLibAnimationKeyFloat::s_libType.getFields()->getOffset(), ownFields(key).back()->getOffset());
    }

    TEST(ccPropLibAnimationFields, AnimationFields)
    {
        const ccLibType& animation = ccPropLibAnimation::s_libType;
        expectFields(animation, {
                                    {"id", &ccLibFieldTypeName::s_instance, nullptr, false, true, false},
                                    {"type", &ccLibFieldTypeString::s_instance, nullptr, false, true, true},
                                    {"applyMode", fieldKind(animation, "applyMode"), nullptr, false, true, true},
                                    {"pivot", fieldKind(animation, "pivot"), nullptr, false, true, true},
                                    {"startTime", &ccLibFieldTypeFloat::s_instance, nullptr, false, true, true},
                                    {"duration", &ccLibFieldTypeFloat::s_instance, nullptr, false, true, true},
                                    {"playMode", fieldKind(animation, "playMode"), nullptr, false, true, true},
                                    {"repeatMode", fieldKind(animation, "repeatMode"), nullptr, false, true, true},
                                    {"playCount", &ccLibFieldTypeInt32::s_instance, nullptr, false, true, true},
                                    {"conversion", fieldKind(animation, "conversion"), nullptr, false, true, true},
                                    {"path", &ccLibFieldTypeString::s_instance, nullptr, false, true, true},
                                });

        struct Typed
        {
            const ccLibType* animation;
            const ccLibType* key;
        };
        const Typed typed[] = {
            {&ccPropLibAnimBool::s_libType, &ccPropLibAnimationKeyBool::s_libType},
            {&ccPropLibAnimColorState::s_libType, &ccPropLibAnimationKeyString::s_libType},
            {&ccPropLibAnimEnum::s_libType, &ccPropLibAnimationKeyEnum::s_libType},
            {&ccPropLibAnimFloat::s_libType, &ccPropLibAnimationKeyFloat::s_libType},
            {&ccPropLibAnimInt::s_libType, &ccPropLibAnimationKeyInt::s_libType},
            {&ccPropLibAnimString::s_libType, &ccPropLibAnimationKeyString::s_libType},
            {&ccPropLibAnimVector3::s_libType, &ccPropLibAnimationKeyVector3::s_libType},
            {&ccPropLibAnimVector4::s_libType, &ccPropLibAnimationKeyVector4::s_libType},
        };
        for (const Typed& t : typed)
            expectFields(*t.animation, {{"keyFrames", &ccLibFieldTypeArray::s_instance, t.key, true, false, false}});

        expectFields(ccPropLibAnimationLink::s_libType,
                     {{"animationRef", &ccLibFieldTypeRuntimePtr::s_instance, &animation, false, false, false}});
        const ccLibType& set = ccPropLibAnimationSet::s_libType;
        expectFields(set, {{"mode", fieldKind(set, "mode"), nullptr, true, true, true},
                           {"animations", &ccLibFieldTypePointerArray::s_instance, &animation, true, false, false}});
    }

    TEST(ccPropLibAnimationFields, ThirtyTwoFieldsInAll)
    {
        const ccLibType* types[] = {
            &ccPropLibAnimation::s_libType,           &ccPropLibAnimationKey::s_libType,
            &ccPropLibAnimationKeyBool::s_libType,    &ccPropLibAnimationKeyEnum::s_libType,
            &ccPropLibAnimationKeyFloat::s_libType,   &ccPropLibAnimationKeyInt::s_libType,
            &ccPropLibAnimationKeyString::s_libType,  &ccPropLibAnimationKeyVector3::s_libType,
            &ccPropLibAnimationKeyVector4::s_libType, &ccPropLibAnimBool::s_libType,
            &ccPropLibAnimColorState::s_libType,      &ccPropLibAnimEnum::s_libType,
            &ccPropLibAnimFloat::s_libType,           &ccPropLibAnimInt::s_libType,
            &ccPropLibAnimString::s_libType,          &ccPropLibAnimVector3::s_libType,
            &ccPropLibAnimVector4::s_libType,         &ccPropLibAnimationLink::s_libType,
            &ccPropLibAnimationSet::s_libType,
        };
        size_t count = 0;
        for (const ccLibType* type : types)
            count += ownFields(*type).size();
        EXPECT_EQ(count, 32u);
    }

    // ---- Enumerations ----

    struct Token
    {
        const char* text;
        uint32_t value;
    };

    void expectTokens(const ccTokenDictionaryBase<unsigned int>* dictionary, const std::vector<Token>& tokens, uint32_t closing,
                      const char* label)
    {
        size_t i = 0;
        for (; dictionary[i].token != nullptr; ++i)
        {
            ASSERT_LT(i, tokens.size()) << label;
            EXPECT_STREQ(dictionary[i].token, tokens[i].text) << label;
            EXPECT_EQ(dictionary[i].value, tokens[i].value) << label << " " << tokens[i].text;
        }
        EXPECT_EQ(i, tokens.size()) << label;
        EXPECT_EQ(dictionary[i].value, closing) << label << ": closing entry";
    }

    TEST(ccPropLibAnimationEnumerations, TokenTables)
    {
        expectTokens(g_ccEInterpolationModeTokens,
                     {{"STEP", 1},
                      {"LINEAR", 2},
                      {"SPHERICAL", 4},
                      {"EASE_IN_P1", 16},
                      {"EASE_OUT_P1", 32},
                      {"EASE_INOUT_P1", 64},
                      {"EASE_IN_P2", 128},
                      {"EASE_OUT_P2", 256},
                      {"EASE_INOUT_P2", 512},
                      {"EASE_IN_P3", 1024},
                      {"EASE_OUT_P3", 2048},
                      {"EASE_INOUT_P3", 4096},
                      {"SPLINE_HERMITE_AUTO", 8192},
                      {"SPLINE_HERMITE_MANUAL", 16384},
                      {"SPLINE_BEZIER_AUTO", 32768},
                      {"SPLINE_BEZIER_MANUAL", 65536},
                      {"EASE", 8176}},
                     268435455u, "interpolation mode");
        expectTokens(g_ccEPropLibAnimTimeUnitTokens, {{"SECOND", 0}, {"PERCENT", 1}}, 2, "time unit");
        expectTokens(g_ccEPropLibAnimApplyModeTokens, {{"SET", 0}, {"OFFSET", 1}, {"POST_OFFSET", 2}}, 3, "apply mode");
        expectTokens(
            g_ccEPropLibAnimPivotTokens,
            {{"HORI_LEFT", 1}, {"HORI_RIGHT", 2}, {"HORI_CENTER", 4}, {"VERTI_TOP", 8}, {"VERTI_BOTTOM", 32}, {"VERTI_CENTER", 16}}, 0,
            "pivot");
        expectTokens(g_ccEPropLibAnimPlayModeTokens, {{"NORMAL", 0}, {"REVERSED", 1}}, 2, "play mode");
        expectTokens(g_ccEPropLibAnimRepeatModeTokens, {{"NORMAL", 0}, {"REVERSED", 1}}, 2, "repeat mode");
        expectTokens(g_ccEPropLibAnimConversionTokens,
                     {{"DEGREE_TO_QUATERNION", 0}, {"QUATERNION_TO_EULER", 1}, {"DEGREE_TO_RAD", 2}, {"RAD_TO_DEGREE", 3}}, 4,
                     "conversion");
        expectTokens(g_ccEPropLibAnimSetModeTokens, {{"SEQUENTIAL", 0}, {"SIMULTANEOUS", 1}, {"SUB_ANIM", 2}}, 3, "set mode");

        // EASE is every ease mode together.
        uint32_t ease = 0;
        for (uint32_t mode = ccEInterpolationMode_EASE_IN_P1; mode <= ccEInterpolationMode_EASE_INOUT_P3; mode <<= 1)
            ease |= mode;
        EXPECT_EQ(ease, uint32_t(ccEInterpolationMode_EASE));
    }

    TEST(ccPropLibAnimationEnumerations, FieldKindsAreBoundToTheirTables)
    {
        struct Case
        {
            const ccLibType* type;
            const char* field;
            const ccTokenDictionaryBase<unsigned int>* tokens;
            bool flagSet;
        };
        const Case cases[] = {
            {&ccPropLibAnimationKey::s_libType, "easing", g_ccEInterpolationModeTokens, false},
            {&ccPropLibAnimationKey::s_libType, "timeUnit", g_ccEPropLibAnimTimeUnitTokens, false},
            {&ccPropLibAnimation::s_libType, "applyMode", g_ccEPropLibAnimApplyModeTokens, false},
            {&ccPropLibAnimation::s_libType, "pivot", g_ccEPropLibAnimPivotTokens, true},
            {&ccPropLibAnimation::s_libType, "playMode", g_ccEPropLibAnimPlayModeTokens, false},
            {&ccPropLibAnimation::s_libType, "repeatMode", g_ccEPropLibAnimRepeatModeTokens, false},
            {&ccPropLibAnimation::s_libType, "conversion", g_ccEPropLibAnimConversionTokens, false},
            {&ccPropLibAnimationSet::s_libType, "mode", g_ccEPropLibAnimSetModeTokens, false},
        };
        for (const Case& c : cases)
        {
            const auto* kind = dynamic_cast<const ccLibFieldTypeEnumBase*>(fieldKind(*c.type, c.field));
            ASSERT_NE(kind, nullptr) << c.field;
            EXPECT_EQ(kind->getKind(), uint32_t(ccELibScalarKind_Enum)) << c.field;
            EXPECT_EQ(kind->getDictionary(), c.tokens) << c.field;
            EXPECT_EQ(kind->isFlagSet(nullptr), c.flagSet) << c.field;
        }
    }

    // ---- Defaults, reading and writing ----

    class ccPropLibAnimationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override
        {
            m_image.clear();
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
        }

        // Reads the document's first element as an object of the type (null on failure).
        template <typename T>
        T* read(const Element& document, const ccLibType& type = T::s_libType)
        {
            ccLibXmlDeserializer reader(ccLibTest::makeDocument(document), true);
            reader.setLoadState(&m_state);
            return static_cast<T*>(reader.readObject(&type));
        }

        // The element the object writes, in one line.
        static std::string written(const void* object, const ccLibType& type)
        {
            ccLibTest::Writer writer;
            ccLibWriteContext context = {&writer, 0};
            EXPECT_TRUE(type.writeInstance(object, &context, true));
            return ccLibTest::toText(writer.document());
        }

        ccLinearAllocator m_image;
        ccLibLoadState m_state{&m_image, nullptr, nullptr};
        int64_t m_liveAtStart = 0;
    };

    TEST_F(ccPropLibAnimationTest, ConstructedDefaults)
    {
        auto* animation = static_cast<ccPropLibAnimFloat*>(ccPropLibAnimFloat::s_libType.createInstance("test", 1));
        ASSERT_NE(animation, nullptr);
        EXPECT_FALSE(animation->id.isValid());
        EXPECT_STREQ(animation->type.c_str(), "");
        EXPECT_EQ(animation->applyMode, ccEPropLibAnimApplyMode_SET);
        EXPECT_EQ(animation->pivot, 20u) << "HORI_CENTER and VERTI_CENTER, not 0";
        EXPECT_EQ(animation->startTime, 0.0f);
        EXPECT_EQ(animation->duration, -1.0f);
        EXPECT_EQ(animation->playMode, ccEPropLibAnimPlayMode_NORMAL);
        EXPECT_EQ(animation->repeatMode, ccEPropLibAnimRepeatMode_NORMAL);
        EXPECT_EQ(animation->playCount, 1);
        EXPECT_EQ(animation->conversion, ccEPropLibAnimConversion_NONE);
        EXPECT_EQ(uint32_t(animation->conversion), 4u);
        EXPECT_STREQ(animation->path.c_str(), "");
        EXPECT_EQ(animation->keyFrames.size(), 0u);
        ccPropLibAnimFloat::s_libType.destroyInstance(animation, "test", 2);

        auto* set = static_cast<ccPropLibAnimationSet*>(ccPropLibAnimationSet::s_libType.createInstance("test", 3));
        EXPECT_EQ(set->mode, ccEPropLibAnimSetMode_SIMULTANEOUS);
        EXPECT_EQ(set->animations.size(), 0u);
        ccPropLibAnimationSet::s_libType.destroyInstance(set, "test", 4);

        auto* link = static_cast<ccPropLibAnimationLink*>(ccPropLibAnimationLink::s_libType.createInstance("test", 5));
        EXPECT_EQ(link->animationRef.m_pointer, nullptr);
        ccPropLibAnimationLink::s_libType.destroyInstance(link, "test", 6);
    }

    TEST_F(ccPropLibAnimationTest, KeyDefaults)
    {
        auto* floatKey = static_cast<ccPropLibAnimationKeyFloat*>(ccPropLibAnimationKeyFloat::s_libType.createInstance("test", 1));
        EXPECT_EQ(floatKey->time, 0.0f);
        EXPECT_EQ(floatKey->timeUnit, ccEPropLibAnimTimeUnit_SECOND);
        EXPECT_EQ(floatKey->easing, ccEInterpolationMode_LINEAR);
        EXPECT_EQ(floatKey->value, 0.0f);
        ccPropLibAnimationKeyFloat::s_libType.destroyInstance(floatKey, "test", 2);

        auto* boolKey = static_cast<ccPropLibAnimationKeyBool*>(ccPropLibAnimationKeyBool::s_libType.createInstance("test", 3));
        EXPECT_FALSE(boolKey->value);
        ccPropLibAnimationKeyBool::s_libType.destroyInstance(boolKey, "test", 4);

        // A colour-state key is a string key: "NONE"; an enumeration key holds the text "0".
        auto* stringKey = static_cast<ccPropLibAnimationKeyString*>(ccPropLibAnimationKeyString::s_libType.createInstance("test", 5));
        EXPECT_STREQ(stringKey->value.c_str(), "NONE");
        ccPropLibAnimationKeyString::s_libType.destroyInstance(stringKey, "test", 6);
        auto* enumKey = static_cast<ccPropLibAnimationKeyEnum*>(ccPropLibAnimationKeyEnum::s_libType.createInstance("test", 7));
        EXPECT_STREQ(enumKey->value.c_str(), "0");
        ccPropLibAnimationKeyEnum::s_libType.destroyInstance(enumKey, "test", 8);
    }

    TEST_F(ccPropLibAnimationTest, ReadingTakesTheDefaults)
    {
        Element document;
        Element& element = document.child("anim_float").attr("id", "fade");
        element.child("keyFrames").child("key").attr("time", "0.5").attr("value", "2");
        auto* animation = read<ccPropLibAnimFloat>(document);
        ASSERT_NE(animation, nullptr);
        EXPECT_STREQ(animation->id.c_str(), "fade");
        EXPECT_EQ(animation->conversion, ccEPropLibAnimConversion_NONE) << "no attribute reads 4";
        EXPECT_EQ(animation->pivot, 20u);
        EXPECT_EQ(animation->duration, -1.0f);
        EXPECT_EQ(animation->playCount, 1);
        EXPECT_STREQ(animation->type.c_str(), "");
        ASSERT_EQ(animation->keyFrames.size(), 1u);
        EXPECT_EQ(animation->keyFrames[0].time, 0.5f);
        EXPECT_EQ(animation->keyFrames[0].value, 2.0f);
        EXPECT_EQ(animation->keyFrames[0].easing, ccEInterpolationMode_LINEAR);
        EXPECT_EQ(animation->keyFrames[0].timeUnit, ccEPropLibAnimTimeUnit_SECOND);
    }

    TEST_F(ccPropLibAnimationTest, ReadingEveryField)
    {
        Element document;
        Element& element = document.child("anim_vector3")
                               .attr("id", "spin")
                               .attr("type", "rotation")
                               .attr("applyMode", "post_offset")
                               .attr("pivot", "HORI_LEFT | VERTI_TOP")
                               .attr("startTime", "0.25")
                               .attr("duration", "3")
                               .attr("playMode", "REVERSED")
                               .attr("repeatMode", "REVERSED")
                               .attr("playCount", "-1")
                               .attr("conversion", "DEGREE_TO_QUATERNION")
                               .attr("path", "root/panel");
        Element& keys = element.child("keyFrames");
        keys.child("key").attr("time", "1").attr("timeUnit", "PERCENT").attr("easing", "spline_bezier_manual").attr("value", "1; 2; 3");
        keys.child("key").attr("time", "0").attr("easing", "EASE").attr("value", "4, 5, 6");
        auto* animation = read<ccPropLibAnimVector3>(document);
        ASSERT_NE(animation, nullptr);
        EXPECT_STREQ(animation->type.c_str(), "rotation");
        EXPECT_EQ(animation->applyMode, ccEPropLibAnimApplyMode_POST_OFFSET);
        EXPECT_EQ(animation->pivot, 9u);
        EXPECT_EQ(animation->startTime, 0.25f);
        EXPECT_EQ(animation->duration, 3.0f);
        EXPECT_EQ(animation->playMode, ccEPropLibAnimPlayMode_REVERSED);
        EXPECT_EQ(animation->repeatMode, ccEPropLibAnimRepeatMode_REVERSED);
        EXPECT_EQ(animation->playCount, -1);
        EXPECT_EQ(animation->conversion, ccEPropLibAnimConversion_DEGREE_TO_QUATERNION);
        EXPECT_STREQ(animation->path.c_str(), "root/panel");
        ASSERT_EQ(animation->keyFrames.size(), 2u);
        const ccPropLibAnimationKeyVector3& first = animation->keyFrames[0];
        EXPECT_EQ(first.timeUnit, ccEPropLibAnimTimeUnit_PERCENT);
        EXPECT_EQ(uint32_t(first.easing), 65536u);
        EXPECT_EQ(first.value.getZ(), 3.0f);
        EXPECT_EQ(uint32_t(animation->keyFrames[1].easing), 8176u);
        EXPECT_EQ(animation->keyFrames[1].value.getX(), 4.0f);
    }

    TEST_F(ccPropLibAnimationTest, KeyElementsBecomeTheAnimationsKeyClass)
    {
        struct Case
        {
            const char* element;
            const char* value;
            const ccLibType* keyType;
        };
        const Case cases[] = {
            {"bool", "true", &ccPropLibAnimationKeyBool::s_libType},
            {"anim_color_state", "HIGHLIGHT", &ccPropLibAnimationKeyString::s_libType},
            {"enum", "RIGHT", &ccPropLibAnimationKeyEnum::s_libType},
            {"anim_float", "1.5", &ccPropLibAnimationKeyFloat::s_libType},
            {"anim_int", "-3", &ccPropLibAnimationKeyInt::s_libType},
            {"string", "hello", &ccPropLibAnimationKeyString::s_libType},
            {"anim_vector3", "1; 2; 3", &ccPropLibAnimationKeyVector3::s_libType},
            {"anim_vector4", "1; 2; 3; 4", &ccPropLibAnimationKeyVector4::s_libType},
        };
        for (const Case& c : cases)
        {
            Element document;
            document.child(c.element).attr("id", "a").child("keyFrames").child("key").attr("time", "0").attr("value", c.value);
            const ccLibType* type = ccPropLibAnimation::s_libType.findDerivedByXmlName(c.element);
            ASSERT_NE(type, nullptr) << c.element;
            auto* animation = read<ccPropLibAnimation>(document, *type);
            ASSERT_NE(animation, nullptr) << c.element;
            EXPECT_EQ(animation->getLibType(), type) << c.element;
            // The typed animations keep their key array right after the base fields.
            const auto& keys =
                *reinterpret_cast<const ccLibArrayBase*>(reinterpret_cast<const uint8_t*>(animation) + type->getFields()->getOffset());
            ASSERT_EQ(keys.m_count, 1u) << c.element;
            EXPECT_EQ(static_cast<const ccPropLibAnimationKey*>(keys.m_items)->getLibType(), c.keyType) << c.element;
            EXPECT_EQ(ccLibType::s_findByInstance(keys.m_items), c.keyType) << c.element;
        }
    }

    TEST_F(ccPropLibAnimationTest, RequiredFieldsMustBePresent)
    {
        {
            Element document;
            document.child("anim_float").attr("id", "a").child("keyFrames").child("key").attr("value", "1");
            EXPECT_EQ(read<ccPropLibAnimFloat>(document), nullptr) << "a key without time";
        }
        {
            Element document;
            document.child("anim_int").attr("id", "a").child("keyFrames").child("key").attr("time", "1");
            EXPECT_EQ(read<ccPropLibAnimInt>(document), nullptr) << "a key without value";
        }
        {
            Element document;
            document.child("animationSet").attr("id", "a");
            EXPECT_EQ(read<ccPropLibAnimationSet>(document), nullptr) << "a set without mode";
        }
        {
            Element document;
            document.child("anim_float").attr("id", "a").attr("playMode", "SIDEWAYS");
            EXPECT_EQ(read<ccPropLibAnimFloat>(document), nullptr) << "an unknown token";
        }
        {
            // Without keys the typed animation reads an empty list; without an id the name is empty.
            Element document;
            document.child("anim_float");
            auto* animation = read<ccPropLibAnimFloat>(document);
            ASSERT_NE(animation, nullptr);
            EXPECT_EQ(animation->keyFrames.size(), 0u);
            EXPECT_STREQ(animation->id.c_str(), "");
        }
    }

    TEST_F(ccPropLibAnimationTest, SetsHoldAnimationsOfAnyClass)
    {
        Element document;
        Element& set = document.child("animationSet").attr("id", "intro").attr("mode", "SUB_ANIM");
        Element& animations = set.child("animations");
        animations.child("animationLink").attr("id", "fade");
        animations.child("anim_int").attr("id", "count").child("keyFrames").child("key").attr("time", "2").attr("value", "7");
        animations.child("animationSet").attr("id", "inner").attr("mode", "SEQUENTIAL");
        animations.child("animation").attr("id", "plain");
        auto* read = this->read<ccPropLibAnimationSet>(document);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->mode, ccEPropLibAnimSetMode_SUB_ANIM);
        ASSERT_EQ(read->animations.size(), 4u);
        EXPECT_EQ(read->animations[0]->getLibType(), &ccPropLibAnimationLink::s_libType);
        EXPECT_EQ(static_cast<ccPropLibAnimationLink*>(read->animations[0])->animationRef.m_pointer, nullptr);
        EXPECT_EQ(read->animations[1]->getLibType(), &ccPropLibAnimInt::s_libType);
        EXPECT_EQ(static_cast<ccPropLibAnimInt*>(read->animations[1])->keyFrames[0].value, 7);
        EXPECT_EQ(read->animations[2]->getLibType(), &ccPropLibAnimationSet::s_libType);
        EXPECT_EQ(read->animations[3]->getLibType(), &ccPropLibAnimation::s_libType);
    }

    TEST_F(ccPropLibAnimationTest, WritingLeavesDefaultsOut)
    {
        auto* animation = static_cast<ccPropLibAnimFloat*>(ccPropLibAnimFloat::s_libType.createInstance("test", 1));
        animation->id.set("fade");
        animation->keyFrames.resize(1, &ccPropLibAnimationKeyFloat::s_libType);
        EXPECT_EQ(written(animation, ccPropLibAnimFloat::s_libType),
                  "<anim_float id=\"fade\"><keyFrames><key time=\"0.000000\" value=\"0.000000\" /></keyFrames></anim_float>");

        // Every field away from its default.
        ccLibTypes::s_setString(&animation->type, "alpha");
        animation->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        animation->pivot = ccEPropLibAnimPivot_HORI_LEFT | ccEPropLibAnimPivot_VERTI_TOP;
        animation->startTime = 0.5f;
        animation->duration = 2.0f;
        animation->playMode = ccEPropLibAnimPlayMode_REVERSED;
        animation->repeatMode = ccEPropLibAnimRepeatMode_REVERSED;
        animation->playCount = 3;
        animation->conversion = ccEPropLibAnimConversion_RAD_TO_DEGREE;
        ccLibTypes::s_setString(&animation->path, "panel");
        animation->keyFrames[0].time = 1.0f;
        animation->keyFrames[0].timeUnit = ccEPropLibAnimTimeUnit_PERCENT;
        animation->keyFrames[0].easing = ccEInterpolationMode_SPLINE_HERMITE_AUTO;
        animation->keyFrames[0].value = 0.25f;
        EXPECT_EQ(written(animation, ccPropLibAnimFloat::s_libType),
                  "<anim_float id=\"fade\" type=\"alpha\" applyMode=\"OFFSET\" pivot=\"VERTI_TOP | HORI_LEFT\" startTime=\"0.500000\" "
                  "duration=\"2.000000\" playMode=\"REVERSED\" repeatMode=\"REVERSED\" playCount=\"3\" conversion=\"RAD_TO_DEGREE\" "
                  "path=\"panel\"><keyFrames><key time=\"1.000000\" timeUnit=\"PERCENT\" easing=\"SPLINE_HERMITE_AUTO\" "
                  "value=\"0.250000\" /></keyFrames></anim_float>");
        ccPropLibAnimFloat::s_libType.destroyInstance(animation, "test", 2);
    }

    TEST_F(ccPropLibAnimationTest, WritingSetsAndTextKeys)
    {
        auto* set = static_cast<ccPropLibAnimationSet*>(ccPropLibAnimationSet::s_libType.createInstance("test", 1));
        set->id.set("intro");
        auto* link = static_cast<ccPropLibAnimationLink*>(ccPropLibAnimationLink::s_libType.createInstance("test", 2));
        link->id.set("fade");
        set->animations.push_back(link, &ccPropLibAnimation::s_libType);
        auto* colors = static_cast<ccPropLibAnimColorState*>(ccPropLibAnimColorState::s_libType.createInstance("test", 3));
        colors->id.set("glow");
        colors->keyFrames.resize(1, &ccPropLibAnimationKeyString::s_libType);
        set->animations.push_back(colors, &ccPropLibAnimation::s_libType);
        // The mode is always written, even at its default; the link's pointer never.
        EXPECT_EQ(written(set, ccPropLibAnimationSet::s_libType),
                  "<animationSet id=\"intro\" mode=\"SIMULTANEOUS\"><animations><animationLink id=\"fade\" />"
                  "<anim_color_state id=\"glow\"><keyFrames><key time=\"0.000000\" value=\"NONE\" /></keyFrames></anim_color_state>"
                  "</animations></animationSet>");
        ccPropLibAnimationSet::s_libType.destroyInstance(set, "test", 4);
    }

    TEST_F(ccPropLibAnimationTest, WrittenAnimationsReadBack)
    {
        auto* animation = static_cast<ccPropLibAnimEnum*>(ccPropLibAnimEnum::s_libType.createInstance("test", 1));
        animation->id.set("align");
        animation->pivot = ccEPropLibAnimPivot_HORI_RIGHT | ccEPropLibAnimPivot_VERTI_BOTTOM;
        animation->keyFrames.resize(2, &ccPropLibAnimationKeyEnum::s_libType);
        animation->keyFrames[1].time = 2.0f;
        animation->keyFrames[1].easing = ccEInterpolationMode_STEP;
        ccLibTypes::s_setString(&animation->keyFrames[1].value, "CENTER");

        ccLibTest::Writer writer;
        ccLibWriteContext context = {&writer, 0};
        ASSERT_TRUE(ccPropLibAnimEnum::s_libType.writeInstance(animation, &context, true));
        ccPropLibAnimEnum::s_libType.destroyInstance(animation, "test", 2);

        auto* read = this->read<ccPropLibAnimEnum>(writer.document());
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->id.c_str(), "align");
        EXPECT_EQ(read->pivot, 34u);
        ASSERT_EQ(read->keyFrames.size(), 2u);
        EXPECT_STREQ(read->keyFrames[0].value.c_str(), "0");
        EXPECT_EQ(read->keyFrames[1].easing, ccEInterpolationMode_STEP);
        EXPECT_STREQ(read->keyFrames[1].value.c_str(), "CENTER");
    }

    // ---- Lookup and links ----

    class ccPropLibAnimationListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override
        {
            m_list.resize(0, &ccPropLibAnimation::s_libType);
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
        }

        template <typename T>
        T* make(const char* id)
        {
            auto* animation = static_cast<T*>(T::s_libType.createInstance("test", 1));
            animation->id.set(id);
            return animation;
        }

        template <typename T>
        T* add(const char* id)
        {
            T* animation = make<T>(id);
            m_list.push_back(animation, &ccPropLibAnimation::s_libType);
            return animation;
        }

        ccLibPointerArray<ccPropLibAnimation> m_list;
        int64_t m_liveAtStart = 0;
    };

    TEST_F(ccPropLibAnimationListTest, FindAnimationSkipsLinksAndNullEntries)
    {
        m_list.push_back(nullptr, &ccPropLibAnimation::s_libType);
        add<ccPropLibAnimationLink>("fade");
        ccPropLibAnimFloat* fade = add<ccPropLibAnimFloat>("fade");
        add<ccPropLibAnimInt>("fade");
        ccPropLibAnimationSet* intro = add<ccPropLibAnimationSet>("intro");
        EXPECT_EQ(findAnimation(m_list, "fade"), fade);
        EXPECT_EQ(findAnimation(m_list, "intro"), intro);
        EXPECT_EQ(findAnimation(m_list, "FADE"), nullptr) << "case-sensitive";
        EXPECT_EQ(findAnimation(m_list, "fad"), nullptr);
        EXPECT_EQ(findAnimation(m_list, "missing"), nullptr);
    }

    TEST_F(ccPropLibAnimationListTest, ResolveLinksAgainstTheListOnly)
    {
        ccPropLibAnimationLink* topLink = add<ccPropLibAnimationLink>("fade");
        ccPropLibAnimFloat* fade = add<ccPropLibAnimFloat>("fade");
        ccPropLibAnimationSet* set = add<ccPropLibAnimationSet>("intro");
        m_list.push_back(nullptr, &ccPropLibAnimation::s_libType);
        auto* nestedLink = make<ccPropLibAnimationLink>("fade");
        auto* hiddenLink = make<ccPropLibAnimationLink>("nested");
        auto* nested = make<ccPropLibAnimInt>("nested");
        auto* innerSet = make<ccPropLibAnimationSet>("inner");
        auto* innerLink = make<ccPropLibAnimationLink>("intro");
        innerSet->animations.push_back(innerLink, &ccPropLibAnimation::s_libType);
        set->animations.push_back(nestedLink, &ccPropLibAnimation::s_libType);
        set->animations.push_back(hiddenLink, &ccPropLibAnimation::s_libType);
        set->animations.push_back(nested, &ccPropLibAnimation::s_libType);
        set->animations.push_back(innerSet, &ccPropLibAnimation::s_libType);
        hiddenLink->animationRef.m_pointer = fade;

        resolveLinks(m_list, nullptr);
        EXPECT_EQ(topLink->animationRef.m_pointer, fade);
        EXPECT_EQ(nestedLink->animationRef.m_pointer, fade) << "links inside sets are resolved too";
        EXPECT_EQ(hiddenLink->animationRef.m_pointer, nullptr) << "an animation nested in a set is not a target";
        EXPECT_EQ(innerLink->animationRef.m_pointer, set) << "sets nest";

        // One animation at a time; other classes are left alone.
        topLink->animationRef.m_pointer = nullptr;
        resolveLinks(m_list, fade);
        EXPECT_EQ(topLink->animationRef.m_pointer, nullptr);
        resolveLinks(m_list, topLink);
        EXPECT_EQ(topLink->animationRef.m_pointer, fade);
    }
}
} // namespace ccPropLibAnimation_test
