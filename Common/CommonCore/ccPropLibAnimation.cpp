// ccPropLibAnimation: the token tables of the property-animation enumerations, the registration of the
// animation and key classes with their fields and defaults, and the lookup and link resolution.
#include "Common/CommonCore/ccPropLibAnimation.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccTokenDictionary.h"

#include <cstddef>
#include <new>

namespace CommonCore
{
    // ---- Token tables ----

    const ccTokenDictionaryBase<unsigned int> g_ccEInterpolationModeTokens[] = {
        {"STEP", ccEInterpolationMode_STEP},
        {"LINEAR", ccEInterpolationMode_LINEAR},
        {"SPHERICAL", ccEInterpolationMode_SPHERICAL},
        {"EASE_IN_P1", ccEInterpolationMode_EASE_IN_P1},
        {"EASE_OUT_P1", ccEInterpolationMode_EASE_OUT_P1},
        {"EASE_INOUT_P1", ccEInterpolationMode_EASE_INOUT_P1},
        {"EASE_IN_P2", ccEInterpolationMode_EASE_IN_P2},
        {"EASE_OUT_P2", ccEInterpolationMode_EASE_OUT_P2},
        {"EASE_INOUT_P2", ccEInterpolationMode_EASE_INOUT_P2},
        {"EASE_IN_P3", ccEInterpolationMode_EASE_IN_P3},
        {"EASE_OUT_P3", ccEInterpolationMode_EASE_OUT_P3},
        {"EASE_INOUT_P3", ccEInterpolationMode_EASE_INOUT_P3},
        {"SPLINE_HERMITE_AUTO", ccEInterpolationMode_SPLINE_HERMITE_AUTO},
        {"SPLINE_HERMITE_MANUAL", ccEInterpolationMode_SPLINE_HERMITE_MANUAL},
        {"SPLINE_BEZIER_AUTO", ccEInterpolationMode_SPLINE_BEZIER_AUTO},
        {"SPLINE_BEZIER_MANUAL", ccEInterpolationMode_SPLINE_BEZIER_MANUAL},
        {"EASE", ccEInterpolationMode_EASE},
        {nullptr, 0x0FFFFFFF},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimTimeUnitTokens[] = {
        {"SECOND", ccEPropLibAnimTimeUnit_SECOND},
        {"PERCENT", ccEPropLibAnimTimeUnit_PERCENT},
        {nullptr, 2},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimApplyModeTokens[] = {
        {"SET", ccEPropLibAnimApplyMode_SET},
        {"OFFSET", ccEPropLibAnimApplyMode_OFFSET},
        {"POST_OFFSET", ccEPropLibAnimApplyMode_POST_OFFSET},
        {nullptr, 3},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimPivotTokens[] = {
        {"HORI_LEFT", ccEPropLibAnimPivot_HORI_LEFT},
        {"HORI_RIGHT", ccEPropLibAnimPivot_HORI_RIGHT},
        {"HORI_CENTER", ccEPropLibAnimPivot_HORI_CENTER},
        {"VERTI_TOP", ccEPropLibAnimPivot_VERTI_TOP},
        {"VERTI_BOTTOM", ccEPropLibAnimPivot_VERTI_BOTTOM},
        {"VERTI_CENTER", ccEPropLibAnimPivot_VERTI_CENTER},
        {nullptr, 0},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimPlayModeTokens[] = {
        {"NORMAL", ccEPropLibAnimPlayMode_NORMAL},
        {"REVERSED", ccEPropLibAnimPlayMode_REVERSED},
        {nullptr, 2},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimRepeatModeTokens[] = {
        {"NORMAL", ccEPropLibAnimRepeatMode_NORMAL},
        {"REVERSED", ccEPropLibAnimRepeatMode_REVERSED},
        {nullptr, 2},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimConversionTokens[] = {
        {"DEGREE_TO_QUATERNION", ccEPropLibAnimConversion_DEGREE_TO_QUATERNION},
        {"QUATERNION_TO_EULER", ccEPropLibAnimConversion_QUATERNION_TO_EULER},
        {"DEGREE_TO_RAD", ccEPropLibAnimConversion_DEGREE_TO_RAD},
        {"RAD_TO_DEGREE", ccEPropLibAnimConversion_RAD_TO_DEGREE},
        {nullptr, ccEPropLibAnimConversion_NONE},
    };

    const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimSetModeTokens[] = {
        {"SEQUENTIAL", ccEPropLibAnimSetMode_SEQUENTIAL},
        {"SIMULTANEOUS", ccEPropLibAnimSetMode_SIMULTANEOUS},
        {"SUB_ANIM", ccEPropLibAnimSetMode_SUB_ANIM},
        {nullptr, 3},
    };

    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccPropLibAnimation";
        constexpr ccLibVersionRange kAllVersions = {0, 0, 0};

        // A zeroed instance with the class's virtual table (value-initialisation zeroes every member).
        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        // Defaults of the 32-bit and float fields.
        template <typename T, T kDefault>
        const char* setDefault(void* value)
        {
            *static_cast<T*>(value) = kDefault;
            return nullptr;
        }

        template <typename T, T kDefault>
        bool isDefault(const void* value)
        {
            return *static_cast<const T*>(value) == kDefault;
        }

        // Float defaults given in thousandths: floating-point template arguments are not accepted by every
        // compiler the project builds with (clang 14).
        template <int32_t kThousandths>
        const char* setFloatDefault(void* value)
        {
            *static_cast<float*>(value) = float(kThousandths) / 1000.0f;
            return nullptr;
        }

        template <int32_t kThousandths>
        bool isFloatDefault(const void* value)
        {
            return *static_cast<const float*>(value) == float(kThousandths) / 1000.0f;
        }

        // Defaults of the text fields: the callback yields the text and writes nothing.
        const char* setEmptyText(void*) { return ""; }
        bool isEmptyText(const void* value) { return ccStringUtil::isEqual(static_cast<const ccLibString*>(value)->c_str(), ""); }
        const char* setZeroText(void*) { return "0"; }
        bool isZeroText(const void* value) { return ccStringUtil::isEqual(static_cast<const ccLibString*>(value)->c_str(), "0"); }
        const char* setNoneText(void*) { return "NONE"; }
        bool isNoneText(const void* value) { return ccStringUtil::isEqual(static_cast<const ccLibString*>(value)->c_str(), "NONE"); }

        constexpr uint32_t kDefaultPivot = ccEPropLibAnimPivot_HORI_CENTER | ccEPropLibAnimPivot_VERTI_CENTER;

        // The enumeration kinds, each bound to its token table.
        const ccLibFieldTypeEnum<ccEInterpolationMode> s_easingKind(g_ccEInterpolationModeTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimTimeUnit> s_timeUnitKind(g_ccEPropLibAnimTimeUnitTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimApplyMode> s_applyModeKind(g_ccEPropLibAnimApplyModeTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimPivot> s_pivotKind(g_ccEPropLibAnimPivotTokens, true);
        const ccLibFieldTypeEnum<ccEPropLibAnimPlayMode> s_playModeKind(g_ccEPropLibAnimPlayModeTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimRepeatMode> s_repeatModeKind(g_ccEPropLibAnimRepeatModeTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimConversion> s_conversionKind(g_ccEPropLibAnimConversionTokens, false);
        const ccLibFieldTypeEnum<ccEPropLibAnimSetMode> s_setModeKind(g_ccEPropLibAnimSetModeTokens, false);

        bool isKindOf(const ccPropLibAnimation* animation, const ccLibType& type) { return animation->getLibType()->isKindOf(&type); }
    }

    // ---- Types ----

#define CC_PROP_LIB_ANIMATION_TYPE(CLASS, XML_NAME, PARENT)                                                                                \
    ccLibType CLASS::s_libType(#CLASS, XML_NAME, sizeof(CLASS), constructInPlace<CLASS>, PARENT, 0, kAllVersions, nullptr, nullptr,        \
                               nullptr, nullptr);

    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimation, "animation", nullptr)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKey, "key_generic", nullptr)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyBool, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyEnum, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyFloat, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyInt, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyString, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyVector3, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationKeyVector4, "key", &ccPropLibAnimationKey::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimBool, "bool", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimColorState, "anim_color_state", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimEnum, "enum", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimFloat, "anim_float", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimInt, "anim_int", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimString, "string", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimVector3, "anim_vector3", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimVector4, "anim_vector4", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationLink, "animationLink", &ccPropLibAnimation::s_libType)
    CC_PROP_LIB_ANIMATION_TYPE(ccPropLibAnimationSet, "animationSet", &ccPropLibAnimation::s_libType)

#undef CC_PROP_LIB_ANIMATION_TYPE

    // ---- Fields ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    namespace
    {
        // A field of CLASS::MEMBER named like the member, with its kind, sub-type, required byte and default pair.
#define CC_PROP_LIB_ANIMATION_FIELD(VARIABLE, CLASS, MEMBER, KIND, SUB_TYPE, REQUIRED, SET_DEFAULT, IS_DEFAULT)                            \
    ccLibField VARIABLE(&CLASS::s_libType, #MEMBER, KIND, SUB_TYPE, nullptr, offsetof(CLASS, MEMBER), REQUIRED, kAllVersions, SET_DEFAULT, \
                        IS_DEFAULT, nullptr, nullptr, 0);

        CC_PROP_LIB_ANIMATION_FIELD(s_keyTime, ccPropLibAnimationKey, time, &ccLibFieldTypeFloat::s_instance, nullptr, 1, nullptr, nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyTimeUnit, ccPropLibAnimationKey, timeUnit, &s_timeUnitKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEPropLibAnimTimeUnit_SECOND>),
                                    (isDefault<uint32_t, ccEPropLibAnimTimeUnit_SECOND>))
        CC_PROP_LIB_ANIMATION_FIELD(s_keyEasing, ccPropLibAnimationKey, easing, &s_easingKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEInterpolationMode_LINEAR>), (isDefault<uint32_t, ccEInterpolationMode_LINEAR>))

        CC_PROP_LIB_ANIMATION_FIELD(s_keyBoolValue, ccPropLibAnimationKeyBool, value, &ccLibFieldTypeBool::s_instance, nullptr, 1,
                                    (setDefault<bool, false>), (isDefault<bool, false>))
        CC_PROP_LIB_ANIMATION_FIELD(s_keyEnumValue, ccPropLibAnimationKeyEnum, value, &ccLibFieldTypeString::s_instance, nullptr, 1,
                                    setZeroText, isZeroText)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyFloatValue, ccPropLibAnimationKeyFloat, value, &ccLibFieldTypeFloat::s_instance, nullptr, 1,
                                    nullptr, nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyIntValue, ccPropLibAnimationKeyInt, value, &ccLibFieldTypeInt32::s_instance, nullptr, 1, nullptr,
                                    nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyStringValue, ccPropLibAnimationKeyString, value, &ccLibFieldTypeString::s_instance, nullptr, 1,
                                    setNoneText, isNoneText)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyVector3Value, ccPropLibAnimationKeyVector3, value, &ccLibFieldTypeVector3::s_instance, nullptr, 1,
                                    nullptr, nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_keyVector4Value, ccPropLibAnimationKeyVector4, value, &ccLibFieldTypeVector4::s_instance, nullptr, 1,
                                    nullptr, nullptr)

        // The name has no is-default test, so it is always written.
        CC_PROP_LIB_ANIMATION_FIELD(s_animationId, ccPropLibAnimation, id, &ccLibFieldTypeName::s_instance, nullptr, 0, setEmptyText,
                                    nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_animationType, ccPropLibAnimation, type, &ccLibFieldTypeString::s_instance, nullptr, 0, setEmptyText,
                                    isEmptyText)
        CC_PROP_LIB_ANIMATION_FIELD(s_animationApplyMode, ccPropLibAnimation, applyMode, &s_applyModeKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEPropLibAnimApplyMode_SET>), (isDefault<uint32_t, ccEPropLibAnimApplyMode_SET>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationPivot, ccPropLibAnimation, pivot, &s_pivotKind, nullptr, 0,
                                    (setDefault<uint32_t, kDefaultPivot>), (isDefault<uint32_t, kDefaultPivot>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationStartTime, ccPropLibAnimation, startTime, &ccLibFieldTypeFloat::s_instance, nullptr, 0,
                                    (setFloatDefault<0>), (isFloatDefault<0>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationDuration, ccPropLibAnimation, duration, &ccLibFieldTypeFloat::s_instance, nullptr, 0,
                                    (setFloatDefault<-1000>), (isFloatDefault<-1000>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationPlayMode, ccPropLibAnimation, playMode, &s_playModeKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEPropLibAnimPlayMode_NORMAL>),
                                    (isDefault<uint32_t, ccEPropLibAnimPlayMode_NORMAL>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationRepeatMode, ccPropLibAnimation, repeatMode, &s_repeatModeKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEPropLibAnimRepeatMode_NORMAL>),
                                    (isDefault<uint32_t, ccEPropLibAnimRepeatMode_NORMAL>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationPlayCount, ccPropLibAnimation, playCount, &ccLibFieldTypeInt32::s_instance, nullptr, 0,
                                    (setDefault<int32_t, 1>), (isDefault<int32_t, 1>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationConversion, ccPropLibAnimation, conversion, &s_conversionKind, nullptr, 0,
                                    (setDefault<uint32_t, ccEPropLibAnimConversion_NONE>),
                                    (isDefault<uint32_t, ccEPropLibAnimConversion_NONE>))
        CC_PROP_LIB_ANIMATION_FIELD(s_animationPath, ccPropLibAnimation, path, &ccLibFieldTypeString::s_instance, nullptr, 0, setEmptyText,
                                    isEmptyText)

        // Each typed animation's keys, stored inline; every item element is named "key".
#define CC_PROP_LIB_ANIMATION_KEY_FRAMES(VARIABLE, CLASS, KEY_CLASS)                                                                       \
    CC_PROP_LIB_ANIMATION_FIELD(VARIABLE, CLASS, keyFrames, &ccLibFieldTypeArray::s_instance, &KEY_CLASS::s_libType, 1, nullptr, nullptr)

        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_boolKeyFrames, ccPropLibAnimBool, ccPropLibAnimationKeyBool)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_colorStateKeyFrames, ccPropLibAnimColorState, ccPropLibAnimationKeyString)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_enumKeyFrames, ccPropLibAnimEnum, ccPropLibAnimationKeyEnum)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_floatKeyFrames, ccPropLibAnimFloat, ccPropLibAnimationKeyFloat)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_intKeyFrames, ccPropLibAnimInt, ccPropLibAnimationKeyInt)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_stringKeyFrames, ccPropLibAnimString, ccPropLibAnimationKeyString)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_vector3KeyFrames, ccPropLibAnimVector3, ccPropLibAnimationKeyVector3)
        CC_PROP_LIB_ANIMATION_KEY_FRAMES(s_vector4KeyFrames, ccPropLibAnimVector4, ccPropLibAnimationKeyVector4)

#undef CC_PROP_LIB_ANIMATION_KEY_FRAMES

        CC_PROP_LIB_ANIMATION_FIELD(s_linkAnimationRef, ccPropLibAnimationLink, animationRef, &ccLibFieldTypeRuntimePtr::s_instance,
                                    &ccPropLibAnimation::s_libType, 0, nullptr, nullptr)
        CC_PROP_LIB_ANIMATION_FIELD(s_setMode, ccPropLibAnimationSet, mode, &s_setModeKind, nullptr, 1,
                                    (setDefault<uint32_t, ccEPropLibAnimSetMode_SIMULTANEOUS>),
                                    (isDefault<uint32_t, ccEPropLibAnimSetMode_SIMULTANEOUS>))
        CC_PROP_LIB_ANIMATION_FIELD(s_setAnimations, ccPropLibAnimationSet, animations, &ccLibFieldTypePointerArray::s_instance,
                                    &ccPropLibAnimation::s_libType, 1, nullptr, nullptr)

#undef CC_PROP_LIB_ANIMATION_FIELD
    }

#pragma GCC diagnostic pop

    // ---- Memory ----

    void* ccPropLibAnimationKey::operator new(std::size_t size) { return memoryLibraryAlloc(size, kSourceFile, __LINE__, nullptr); }
    void ccPropLibAnimationKey::operator delete(void* block) noexcept { memoryLibraryFree(block, kSourceFile, __LINE__); }
    void* ccPropLibAnimation::operator new(std::size_t size) { return memoryLibraryAlloc(size, kSourceFile, __LINE__, nullptr); }
    void ccPropLibAnimation::operator delete(void* block) noexcept { memoryLibraryFree(block, kSourceFile, __LINE__); }

    // ---- Lookup and links ----

    ccPropLibAnimation* findAnimation(const ccLibPointerArray<ccPropLibAnimation>& animations, const char* name)
    {
        for (uint32_t i = 0; i < animations.size(); ++i)
        {
            ccPropLibAnimation* animation = animations[i];
            if (animation == nullptr || isKindOf(animation, ccPropLibAnimationLink::s_libType))
                continue;
            if (ccStringUtil::isEqual(animation->id.c_str(), name))
                return animation;
        }
        return nullptr;
    }

    void resolveLinks(const ccLibPointerArray<ccPropLibAnimation>& animations, ccPropLibAnimation* animation)
    {
        if (animation == nullptr)
        {
            for (uint32_t i = 0; i < animations.size(); ++i)
            {
                if (animations[i] != nullptr)
                    resolveLinks(animations, animations[i]);
            }
            return;
        }
        if (isKindOf(animation, ccPropLibAnimationSet::s_libType))
        {
            const ccLibPointerArray<ccPropLibAnimation>& children = static_cast<ccPropLibAnimationSet*>(animation)->animations;
            for (uint32_t i = 0; i < children.size(); ++i)
            {
                if (children[i] != nullptr)
                    resolveLinks(animations, children[i]);
            }
        }
        else if (isKindOf(animation, ccPropLibAnimationLink::s_libType))
        {
            auto* link = static_cast<ccPropLibAnimationLink*>(animation);
            link->animationRef.m_pointer = findAnimation(animations, link->id.c_str());
        }
    }
}
