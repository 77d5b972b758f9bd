// ccPropLibAnimation: the library classes of property animations (typed key lists, links and sets),
// their keys and enumerations with token tables, and the lookup and link resolution over animation lists.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccInterpolation.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    template <typename T>
    struct ccTokenDictionaryBase;

    // ---- Enumerations, each with its token table ----

    // The unit of a key's time; only seconds are played.
    enum ccEPropLibAnimTimeUnit : uint32_t
    {
        ccEPropLibAnimTimeUnit_SECOND = 0,
        ccEPropLibAnimTimeUnit_PERCENT = 1,
    };

    // How the animated value is combined with the field.
    enum ccEPropLibAnimApplyMode : uint32_t
    {
        ccEPropLibAnimApplyMode_SET = 0,
        // Added to the field's value captured on the first write.
        ccEPropLibAnimApplyMode_OFFSET = 1,
        // Added to the field's value read before every write.
        ccEPropLibAnimApplyMode_POST_OFFSET = 2,
    };

    // The anchor handed to the pivot callback: a flag set of one horizontal and one vertical anchor.
    enum ccEPropLibAnimPivot : uint32_t
    {
        ccEPropLibAnimPivot_HORI_LEFT = 1,
        ccEPropLibAnimPivot_HORI_RIGHT = 2,
        ccEPropLibAnimPivot_HORI_CENTER = 4,
        ccEPropLibAnimPivot_VERTI_TOP = 8,
        ccEPropLibAnimPivot_VERTI_CENTER = 16,
        ccEPropLibAnimPivot_VERTI_BOTTOM = 32,
    };

    // Direction of the first play.
    enum ccEPropLibAnimPlayMode : uint32_t
    {
        ccEPropLibAnimPlayMode_NORMAL = 0,
        ccEPropLibAnimPlayMode_REVERSED = 1,
    };

    // REVERSED runs every second repetition backwards.
    enum ccEPropLibAnimRepeatMode : uint32_t
    {
        ccEPropLibAnimRepeatMode_NORMAL = 0,
        ccEPropLibAnimRepeatMode_REVERSED = 1,
    };

    // Conversion of the evaluated value before it is written.
    enum ccEPropLibAnimConversion : uint32_t
    {
        ccEPropLibAnimConversion_DEGREE_TO_QUATERNION = 0,
        ccEPropLibAnimConversion_QUATERNION_TO_EULER = 1,
        ccEPropLibAnimConversion_DEGREE_TO_RAD = 2,
        ccEPropLibAnimConversion_RAD_TO_DEGREE = 3,
        // The value is used as evaluated; it has no token and is never written.
        ccEPropLibAnimConversion_NONE = 4,
    };

    // How a set plays its animations.
    enum ccEPropLibAnimSetMode : uint32_t
    {
        ccEPropLibAnimSetMode_SEQUENTIAL = 0,
        ccEPropLibAnimSetMode_SIMULTANEOUS = 1,
        // Only the animation selected by name plays.
        ccEPropLibAnimSetMode_SUB_ANIM = 2,
    };

    // Token tables, each closed by an entry without text whose value is the table's default.
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEInterpolationModeTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimTimeUnitTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimApplyModeTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimPivotTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimPlayModeTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimRepeatModeTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimConversionTokens[];
    CC_API extern const ccTokenDictionaryBase<unsigned int> g_ccEPropLibAnimSetModeTokens[];

// A derived library class of this file: its type descriptor and its virtual getLibType.
#define CC_PROP_LIB_ANIMATION_CLASS                                                                                                        \
public:                                                                                                                                    \
    static ccLibType s_libType;                                                                                                            \
    const ccLibType* getLibType() const override { return &s_libType; }

    // ---- Keys ----

    // A key without a value.
    class CC_API ccPropLibAnimationKey
    {
    public:
        static ccLibType s_libType;
        virtual ~ccPropLibAnimationKey() = default;
        virtual const ccLibType* getLibType() const { return &s_libType; }
        // Instances live in library memory: the deleting destructor hands them back to it.
        static void* operator new(std::size_t size);
        static void operator delete(void* block) noexcept;

        // Seconds from the animation's start.
        float time;
        ccEPropLibAnimTimeUnit timeUnit;
        ccEInterpolationMode easing;
    };

    class CC_API ccPropLibAnimationKeyBool : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        bool value;
    };

    // The enumeration token as text.
    class CC_API ccPropLibAnimationKeyEnum : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibString value;
    };

    class CC_API ccPropLibAnimationKeyFloat : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        float value;
    };

    class CC_API ccPropLibAnimationKeyInt : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        int32_t value;
    };

    // Also the keys of colour-state animations, whose texts name colour states.
    class CC_API ccPropLibAnimationKeyString : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibString value;
    };

    class CC_API ccPropLibAnimationKeyVector3 : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        Vectormath::Aos::Vector3 value;
    };

    class CC_API ccPropLibAnimationKeyVector4 : public ccPropLibAnimationKey
    {
        CC_PROP_LIB_ANIMATION_CLASS
        Vectormath::Aos::Vector4 value;
    };

    // ---- Animations ----

    // The base of everything the player plays; a plain instance plays nothing.
    class CC_API ccPropLibAnimation
    {
    public:
        static ccLibType s_libType;
        virtual ~ccPropLibAnimation() = default;
        virtual const ccLibType* getLibType() const { return &s_libType; }
        // Instances live in library memory: the deleting destructor hands them back to it.
        static void* operator new(std::size_t size);
        static void operator delete(void* block) noexcept;

        // The animation's name: animations are found by it, a link names its target with it.
        ccLibName id;
        // The reflected field of the target that the animation drives.
        ccLibString type;
        ccEPropLibAnimApplyMode applyMode;
        // ccEPropLibAnimPivot flags.
        uint32_t pivot;
        // Seconds before the animation starts, part of each repetition.
        float startTime;
        // Seconds of one play; negative: the time of the last key.
        float duration;
        ccEPropLibAnimPlayMode playMode;
        ccEPropLibAnimRepeatMode repeatMode;
        // Number of plays; -1 plays without end.
        int32_t playCount;
        ccEPropLibAnimConversion conversion;
        // Path of the target object, resolved by the player's path callback.
        ccLibString path;
    };

    class CC_API ccPropLibAnimBool : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyBool> keyFrames;
    };

    // Colour states named by string keys; the player turns each name into a colour.
    class CC_API ccPropLibAnimColorState : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyString> keyFrames;
    };

    class CC_API ccPropLibAnimEnum : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyEnum> keyFrames;
    };

    class CC_API ccPropLibAnimFloat : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyFloat> keyFrames;
    };

    class CC_API ccPropLibAnimInt : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyInt> keyFrames;
    };

    class CC_API ccPropLibAnimString : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyString> keyFrames;
    };

    class CC_API ccPropLibAnimVector3 : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyVector3> keyFrames;
    };

    class CC_API ccPropLibAnimVector4 : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccLibArray<ccPropLibAnimationKeyVector4> keyFrames;
    };

    // Stands for the animation named by its own "id"; playing it plays that animation.
    class CC_API ccPropLibAnimationLink : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        // Set by resolveLinks; never read from or written to a file.
        ccLibRuntimePtr<ccPropLibAnimation> animationRef;
    };

    // Owned animations played in sequence, together or one at a time.
    class CC_API ccPropLibAnimationSet : public ccPropLibAnimation
    {
        CC_PROP_LIB_ANIMATION_CLASS
        ccEPropLibAnimSetMode mode;
        ccLibPointerArray<ccPropLibAnimation> animations;
    };

#undef CC_PROP_LIB_ANIMATION_CLASS

    // The first entry that is not a link and whose "id" equals the name (case-sensitive); null entries
    // are skipped. Null when there is none.
    CC_API ccPropLibAnimation* findAnimation(const ccLibPointerArray<ccPropLibAnimation>& animations, const char* name);

    // Points links at their animations among the entries of the list (not among animations nested in
    // sets): with no animation, every entry of the list; a set, each of its animations; a link, its
    // "animationRef" (null when the list has no such animation). Other animations are left alone.
    CC_API void resolveLinks(const ccLibPointerArray<ccPropLibAnimation>& animations, ccPropLibAnimation* animation);
}
