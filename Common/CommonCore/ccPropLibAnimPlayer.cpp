// ccPropLibAnimPlayer: building the track tree of a property animation, advancing its clock through sets,
// links and repetitions, and evaluating, converting and writing the typed animations' values.
#include "Common/CommonCore/ccPropLibAnimPlayer.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccCurve.h"
#include "Common/CommonCore/ccInterpolation.h"
#include "Common/CommonCore/ccPropLibAnimation.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Engine/Display/DisplayAnim/danMath.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstring>
#include <utility>

namespace CommonCore
{
    using Vectormath::Aos::Quat;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccPropLibAnimPlayer";
        constexpr const char* kBaseTag = "LibPropAnimation";
        // The time of a jump to the end (finish), and the length of an endless set.
        constexpr float kEndTime = ccInterpolation::s_maxFloat;
        constexpr float kDegreeToRad = 0.017453292f;
        constexpr float kRadToDegree = 57.295776f;
        constexpr uint32_t kNoSubAnimation = 0xFFFFFFFFu;

        bool isKindOf(const ccPropLibAnimation* animation, const ccLibType& type) { return animation->getLibType()->isKindOf(&type); }

        bool isLink(const ccPropLibAnimation* animation) { return isKindOf(animation, ccPropLibAnimationLink::s_libType); }

        const ccPropLibAnimationSet* asSet(const ccPropLibAnimation* animation)
        {
            return animation != nullptr && isKindOf(animation, ccPropLibAnimationSet::s_libType)
                       ? static_cast<const ccPropLibAnimationSet*>(animation)
                       : nullptr;
        }

        // A link stands for its linked animation (null while unresolved); anything else for itself.
        const ccPropLibAnimation* followLink(const ccPropLibAnimation* animation)
        {
            if (animation != nullptr && isLink(animation))
                return static_cast<const ccPropLibAnimationLink*>(animation)->animationRef.m_pointer;
            return animation;
        }

        bool isSubAnimSet(const ccPropLibAnimation* animation)
        {
            const ccPropLibAnimationSet* set = asSet(animation);
            return set != nullptr && set->mode == ccEPropLibAnimSetMode_SUB_ANIM;
        }

        // Every negative play count plays without end, so that a jump to the end finishes it.
        int32_t playCountOf(const ccPropLibAnimation* animation) { return animation->playCount < -1 ? -1 : animation->playCount; }

        // Direction of a play: the play mode, inverted on odd repetitions of a REVERSED repeat mode.
        bool playsReversed(const ccPropLibAnimation* animation, int32_t repetition)
        {
            if (animation == nullptr)
                return false;
            bool reversed = animation->playMode == ccEPropLibAnimPlayMode_REVERSED;
            bool oddRepetition = (repetition & 1) != 0;
            return reversed != (animation->repeatMode == ccEPropLibAnimRepeatMode_REVERSED && oddRepetition);
        }

        bool startsReversed(const ccPropLibAnimation* animation)
        {
            return animation != nullptr && animation->playMode != ccEPropLibAnimPlayMode_NORMAL;
        }

        // The integer part of a float; INT32_MIN for a value without one in range (not a number, or too
        // large), as the processor's own truncation gives.
        int32_t truncateToInt(float value)
        {
            if (!(value >= -2147483648.0f && value < 2147483648.0f))
                return INT32_MIN;
            return int32_t(value);
        }

        // The plays completed at timeIn. A play of no length has no count: it counts no play, so that a set
        // whose own length is 0 (a SUB_ANIM set) plays its selected animation through.
        int32_t countPlays(float timeIn, float period)
        {
            if (period == 0.0f)
                return INT32_MIN;
            return truncateToInt(timeIn / period);
        }

        // Calls the visitor with the animation as its typed class; false for sets, links and plain animations.
        template <typename TVisitor>
        bool visitTyped(const ccPropLibAnimation* animation, TVisitor&& visitor)
        {
            const ccLibType* type = animation->getLibType();
            if (type->isKindOf(&ccPropLibAnimFloat::s_libType))
                visitor(*static_cast<const ccPropLibAnimFloat*>(animation));
            else if (type->isKindOf(&ccPropLibAnimInt::s_libType))
                visitor(*static_cast<const ccPropLibAnimInt*>(animation));
            else if (type->isKindOf(&ccPropLibAnimVector3::s_libType))
                visitor(*static_cast<const ccPropLibAnimVector3*>(animation));
            else if (type->isKindOf(&ccPropLibAnimVector4::s_libType))
                visitor(*static_cast<const ccPropLibAnimVector4*>(animation));
            else if (type->isKindOf(&ccPropLibAnimBool::s_libType))
                visitor(*static_cast<const ccPropLibAnimBool*>(animation));
            else if (type->isKindOf(&ccPropLibAnimEnum::s_libType))
                visitor(*static_cast<const ccPropLibAnimEnum*>(animation));
            else if (type->isKindOf(&ccPropLibAnimString::s_libType))
                visitor(*static_cast<const ccPropLibAnimString*>(animation));
            else if (type->isKindOf(&ccPropLibAnimColorState::s_libType))
                visitor(*static_cast<const ccPropLibAnimColorState*>(animation));
            else
                return false;
            return true;
        }

        bool isTyped(const ccPropLibAnimation* animation)
        {
            return visitTyped(animation, [](const auto&) {});
        }

        // The time of the last key in list order; 0 for an animation without keys.
        float lastKeyTime(const ccPropLibAnimation* animation)
        {
            float time = 0.0f;
            visitTyped(animation,
                       [&time](const auto& typed)
                       {
                           if (typed.keyFrames.size() != 0)
                               time = typed.keyFrames[typed.keyFrames.size() - 1].time;
                       });
            return time;
        }

        // Length of one play: the animation's "duration" when given, else what its content lasts.
        float computeDuration(const ccPropLibAnimation* animation)
        {
            if (animation == nullptr)
                return -1.0f;
            if (animation->duration > -1.0f)
                return animation->duration;
            if (isLink(animation))
                return computeDuration(followLink(animation));
            if (const ccPropLibAnimationSet* set = asSet(animation))
            {
                float result = 0.0f;
                for (uint32_t i = 0; i < set->animations.size(); ++i)
                {
                    const ccPropLibAnimation* child = followLink(set->animations[i]);
                    if (child == nullptr)
                        continue;
                    int32_t count = playCountOf(child);
                    if (count == -1)
                        return kEndTime;
                    float contribution =
                        child->duration >= 0.0f ? child->duration : float(count) * (computeDuration(child) + child->startTime);
                    if (set->mode == ccEPropLibAnimSetMode_SEQUENTIAL)
                        result += contribution;
                    else if (set->mode == ccEPropLibAnimSetMode_SIMULTANEOUS && contribution > result)
                        result = contribution;
                }
                return result;
            }
            return isTyped(animation) ? lastKeyTime(animation) : -1.0f;
        }

        // ---- Tree walks ----

        void setPlayer(ccPropLibAnimTrack& track, ccPropLibAnimPlayer* player)
        {
            track.player = player;
            for (ccPropLibAnimTrack& child : track.children)
                setPlayer(child, player);
        }

        // Every descendant starts its plays over (the direction is set afterwards).
        void restartDescendants(ccPropLibAnimTrack& track)
        {
            for (ccPropLibAnimTrack& child : track.children)
            {
                child.state = ccPropLibAnimTrack::kStateActive;
                child.repetition = 0;
                restartDescendants(child);
            }
        }

        void finishDescendants(ccPropLibAnimTrack& track)
        {
            for (ccPropLibAnimTrack& child : track.children)
            {
                child.state = ccPropLibAnimTrack::kStateFinished;
                finishDescendants(child);
            }
        }

        // Each child runs in its own direction, inverted when its parent runs backwards.
        void propagateDirection(ccPropLibAnimTrack& track)
        {
            for (ccPropLibAnimTrack& child : track.children)
            {
                child.reversed = playsReversed(child.animation, child.repetition) != track.reversed;
                propagateDirection(child);
            }
        }

        // ---- Target fields ----

        // What a typed animation writes, so what its target field must hold: a float, a 32-bit integer
        // (also the packed colour of a colour state), four floats, a boolean, or a ccString (the text of an
        // enumeration or string key).
        enum class ValueKind
        {
            None,
            Float,
            Integer,
            Vector,
            Bool,
            Text,
        };

        ValueKind valueKindOf(const ccPropLibAnimation* animation)
        {
            if (animation == nullptr)
                return ValueKind::None;
            const ccLibType* type = animation->getLibType();
            if (type->isKindOf(&ccPropLibAnimFloat::s_libType))
                return ValueKind::Float;
            if (type->isKindOf(&ccPropLibAnimInt::s_libType) || type->isKindOf(&ccPropLibAnimColorState::s_libType))
                return ValueKind::Integer;
            if (type->isKindOf(&ccPropLibAnimVector3::s_libType) || type->isKindOf(&ccPropLibAnimVector4::s_libType))
                return ValueKind::Vector;
            if (type->isKindOf(&ccPropLibAnimBool::s_libType))
                return ValueKind::Bool;
            if (type->isKindOf(&ccPropLibAnimEnum::s_libType) || type->isKindOf(&ccPropLibAnimString::s_libType))
                return ValueKind::Text;
            return ValueKind::None;
        }

        const char* describe(ValueKind kind)
        {
            switch (kind)
            {
            case ValueKind::Float:
                return "a float";
            case ValueKind::Integer:
                return "a 32-bit integer";
            case ValueKind::Vector:
                return "four floats";
            case ValueKind::Bool:
                return "a boolean";
            case ValueKind::Text:
                return "a ccString";
            case ValueKind::None:
                break;
            }
            return "nothing";
        }

        // Whether a fundamental field's type holds exactly what the kind writes. The codecs copy the value
        // by its own type, so any other type would be read or written past one of the two values.
        bool holdsKind(const ccQualifiedReflectedType& type, ValueKind kind)
        {
            if (type.type == nullptr || type.isPointer != 0 || type.containerAccessor != nullptr)
                return false;
            uint32_t id = type.type->id;
            switch (kind)
            {
            case ValueKind::Float:
                return id == ccReflectedTypeIds::kFloat;
            case ValueKind::Integer:
                return id == ccReflectedTypeIds::kInt || id == ccReflectedTypeIds::kUnsignedInt;
            case ValueKind::Vector:
                // The four-float types: each stores 16 bytes.
                return id == ccReflectedTypeIds::kVector3 || id == ccReflectedTypeIds::kVector4 || id == ccReflectedTypeIds::kPoint3 ||
                       id == ccReflectedTypeIds::kQuat || id == ccReflectedTypeIds::kColor || id == ccReflectedTypeIds::kColorRGBA;
            case ValueKind::Bool:
                return id == ccReflectedTypeIds::kBool;
            case ValueKind::Text:
                return id == ccReflectedTypeIds::kString;
            case ValueKind::None:
                break;
            }
            return false;
        }

        bool isFundamental(const ccReflectedField& field)
        {
            return field.type.type != nullptr && field.type.type->getKind() == ccEReflectedTypeKind_Fundamental;
        }

        // Binds the track to a field found for its animation (by the track's build or by the colour-state
        // resolver). A fundamental field whose type does not hold what the animation writes is refused
        // with a warning: the track then has no field and writes nothing. A field that is not fundamental
        // is kept; its writes report false.
        void bindField(ccPropLibAnimTrack& track, ccReflectedField* field)
        {
            track.field = field;
            if (field == nullptr || !isFundamental(*field))
                return;
            ValueKind kind = valueKindOf(track.animation);
            if (holdsKind(field->type, kind))
                return;
            track.field = nullptr;
            static bool s_enabled = true;
            const char* id = track.animation->id.c_str();
            errorMsg(ccEErrorType_Warning, ccEErrorCategory_Common, kSourceFile, __LINE__, "ccPropLibAnimPlayer::bindField", nullptr,
                     formatErrorMessage("Property animation \"%s\" (%s) cannot drive the field \"%s\" of type \"%s\": it writes %s; "
                                        "the field is left alone",
                                        id != nullptr ? id : "", track.animation->getLibType()->getXmlName(), field->name.c_str(),
                                        field->type.type->name.c_str(), describe(kind)),
                     s_enabled, nullptr);
        }

        // ---- Building ----

        bool buildTrack(ccPropLibAnimTrack& track, const ccPropLibAnimation* animation, void* object, ccReflectedClassType* classType)
        {
            ccPropLibAnimPlayer* player = track.player;
            const char* path = animation != nullptr ? animation->path.c_str() : nullptr;
            if (path != nullptr && path[0] != 0)
            {
                // Without a resolver the path leads nowhere.
                if (!hasCallback(player->resolvePath))
                    return false;
                void* resolvedObject = nullptr;
                ccReflectedClassType* resolvedClass = nullptr;
                if (!player->resolvePath(path, object, resolvedObject, resolvedClass))
                    return false;
                object = resolvedObject;
                classType = resolvedClass;
            }
            animation = followLink(animation);

            track.animation = animation;
            track.object = object;
            track.classType = classType;
            track.state = ccPropLibAnimTrack::kStateActive;
            track.repetition = 0;
            track.reversed = startsReversed(animation);
            track.duration = computeDuration(animation);
            track.field = nullptr;

            const ccPropLibAnimationSet* set = asSet(animation);
            if (set == nullptr)
            {
                if (animation != nullptr && classType != nullptr)
                    bindField(track, classType->findField(animation->type.c_str(), true));
                return true;
            }
            for (uint32_t i = 0; i < set->animations.size(); ++i)
            {
                ccPropLibAnimTrack child(player);
                if (!buildTrack(child, set->animations[i], object, classType))
                    return false;
                if (track.children.push_back(std::move(child)) == nullptr)
                    return false;
            }
            return true;
        }

        // ---- Writing ----

        // The value operations of the track's field; null when there is no field to write (no object, no
        // field, a field whose type is not fundamental, or one that does not hold what is written: bound
        // fields never are, so this only guards).
        const ccValueCodec* fieldCodec(const ccPropLibAnimTrack& track, ValueKind kind)
        {
            if (track.object == nullptr || track.field == nullptr || !isFundamental(*track.field))
                return nullptr;
            if (!holdsKind(track.field->type, kind))
                return nullptr;
            return static_cast<const ccReflectedFundamentalType*>(track.field->type.type)->codec;
        }

        ValueKind kindOfValue(const bool&) { return ValueKind::Bool; }
        ValueKind kindOfValue(const ccString&) { return ValueKind::Text; }
        ValueKind kindOfValue(const int32_t&) { return ValueKind::Integer; }
        ValueKind kindOfValue(const float&) { return ValueKind::Float; }
        ValueKind kindOfValue(const Vector4&) { return ValueKind::Vector; }

        // Writes the value as it is (booleans, enumerations and strings).
        template <typename TValue>
        bool writeValue(const ccPropLibAnimTrack& track, const TValue& value)
        {
            const ccValueCodec* codec = fieldCodec(track, kindOfValue(value));
            if (codec == nullptr)
                return false;
            return codec->setValue(&value, track.field->type, track.field->getFieldAddress(track.object));
        }

        // The animated value plus the base; integers wrap around.
        int32_t addBase(int32_t value, int32_t base) { return int32_t(uint32_t(value) + uint32_t(base)); }
        float addBase(float value, float base) { return value + base; }
        Vector4 addBase(const Vector4& value, const Vector4& base) { return value + base; }

        // Combines the value with the field as the animation's apply mode says, then writes it. TValue is a
        // 32-bit integer, a float or four floats.
        template <typename TValue>
        bool applyAndWrite(ccPropLibAnimTrack& track, TValue value)
        {
            const ccValueCodec* codec = fieldCodec(track, kindOfValue(value));
            if (codec == nullptr)
                return false;
            void* address = track.field->getFieldAddress(track.object);
            ccEPropLibAnimApplyMode mode = track.animation->applyMode;
            if (mode == ccEPropLibAnimApplyMode_OFFSET || mode == ccEPropLibAnimApplyMode_POST_OFFSET)
            {
                bool capture = mode == ccEPropLibAnimApplyMode_POST_OFFSET;
                if (track.base == nullptr)
                {
                    track.base = memoryAlloc(sizeof(TValue), kSourceFile, __LINE__, kBaseTag);
                    if (track.base == nullptr)
                        return false;
                    std::memset(track.base, 0, sizeof(TValue));
                    capture = true;
                }
                if (capture)
                    codec->getValue(track.base, track.field->type, address);
                TValue base;
                std::memcpy(static_cast<void*>(&base), track.base, sizeof(TValue));
                value = addBase(value, base);
            }
            return codec->setValue(&value, track.field->type, address);
        }

        // Unit conversions of float values; false for a conversion that does not apply to them.
        bool convertFloat(ccEPropLibAnimConversion conversion, float& value)
        {
            switch (conversion)
            {
            case ccEPropLibAnimConversion_DEGREE_TO_RAD:
                value *= kDegreeToRad;
                return true;
            case ccEPropLibAnimConversion_RAD_TO_DEGREE:
                value *= kRadToDegree;
                return true;
            case ccEPropLibAnimConversion_NONE:
                return true;
            default:
                return false;
            }
        }

        bool convertVector(ccEPropLibAnimConversion conversion, Vector4& value)
        {
            float factor = 1.0f;
            if (!convertFloat(conversion, factor))
                return false;
            if (conversion != ccEPropLibAnimConversion_NONE)
                value = value * factor;
            return true;
        }

        // ---- Evaluating ----

        // The keys around t, and whether this update writes: the first key stands in for a missing lower
        // key at the very start and when it was passed backwards; a STEP upper key writes only in the
        // update that passes the lower key.
        template <typename TKey>
        bool findKeys(const ccLibArray<TKey>& keyFrames, const ccPropLibAnimation& animation, float t, float previous,
                      ccSLowerUpperInterpKeysOf<TKey>& keys, float& alpha)
        {
            ccInterpolation::s_findLowerUpperInterpKeys(keyFrames.data(), keyFrames.size(), keys, t);
            if (keys.lower == nullptr)
            {
                if (keys.upper == nullptr)
                    return false;
                float upperTime = keys.upper->time;
                if (!(animation.startTime >= t || (previous > upperTime && upperTime >= t)))
                    return false;
                keys.lower = keys.upper;
            }
            bool upperEases = keys.upper != nullptr && keys.upper->easing != ccEInterpolationMode_STEP;
            bool lowerPassed = previous < keys.lower->time && keys.lower->time <= t;
            if (!upperEases && !lowerPassed)
                return false;
            alpha = ccInterpolation::s_computeCoefficient(t, keys);
            return true;
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimFloat& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyFloat> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            float value = ccKeyEvaluator::s_evaluateKeys(keys, alpha);
            if (convertFloat(animation.conversion, value))
                applyAndWrite(track, value);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimInt& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyInt> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            int32_t value = ccKeyEvaluator::s_evaluateKeys(keys, alpha);
            if (animation.conversion == ccEPropLibAnimConversion_NONE)
                applyAndWrite(track, value);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimVector3& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector3> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            Vector3 evaluated;
            ccKeyEvaluator::s_evaluateKeys(keys, alpha, evaluated);
            Vector4 value(evaluated[0], evaluated[1], evaluated[2], evaluated[3]);
            if (animation.conversion == ccEPropLibAnimConversion_DEGREE_TO_QUATERNION)
            {
                // Euler angles in degrees, rotation order 0: about X first, then Y, then Z.
                Vector3 angles = evaluated * kDegreeToRad;
                Quat rotation;
                Korrin::eulerToQuaternion(rotation, angles, 0);
                applyAndWrite(track, Vector4(rotation.getX(), rotation.getY(), rotation.getZ(), rotation.getW()));
                return;
            }
            if (convertVector(animation.conversion, value))
                applyAndWrite(track, value);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimVector4& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyVector4> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            Vector4 value;
            ccKeyEvaluator::s_evaluateKeys(keys, alpha, value);
            if (convertVector(animation.conversion, value))
                applyAndWrite(track, value);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimBool& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyBool> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            if (animation.conversion == ccEPropLibAnimConversion_NONE)
                writeValue(track, keys.lower->value);
        }

        // Enumeration and string keys: the lower key's text.
        template <typename TKey>
        void evaluateText(ccPropLibAnimTrack& track, const ccPropLibAnimation& animation, const ccLibArray<TKey>& keyFrames, float t,
                          float previous)
        {
            ccSLowerUpperInterpKeysOf<TKey> keys;
            float alpha = 0.0f;
            if (!findKeys(keyFrames, animation, t, previous, keys, alpha))
                return;
            if (animation.conversion != ccEPropLibAnimConversion_NONE)
                return;
            ccString text(keys.lower->value.c_str());
            writeValue(track, text);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimEnum& animation, float t, float previous)
        {
            evaluateText(track, animation, animation.keyFrames, t, previous);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimString& animation, float t, float previous)
        {
            evaluateText(track, animation, animation.keyFrames, t, previous);
        }

        // Four colour components packed into one integer, the first in the high byte.
        int32_t packColor(const Vector4& color)
        {
            uint32_t packed = (uint32_t(truncateToInt(color[0])) << 24) + (uint32_t(truncateToInt(color[1])) << 16) +
                              (uint32_t(truncateToInt(color[2])) << 8) + (uint32_t(truncateToInt(color[3])) & 0xFFu);
            return int32_t(packed);
        }

        void evaluate(ccPropLibAnimTrack& track, const ccPropLibAnimColorState& animation, float t, float previous)
        {
            ccSLowerUpperInterpKeysOf<ccPropLibAnimationKeyString> keys;
            float alpha = 0.0f;
            if (!findKeys(animation.keyFrames, animation, t, previous, keys, alpha))
                return;
            // Without a resolver no state has a colour: nothing is written.
            ccPropLibAnimResolveColorStateFunc resolve = track.player->resolveColorState;
            if (!hasCallback(resolve))
                return;
            // In the order of the key evaluation: lower, its predecessor, upper, its successor.
            const ccPropLibAnimationKeyString* found[4] = {keys.lower, keys.lowerPrevious, keys.upper, keys.upperNext};
            Vector4 colors[4];
            ccReflectedField* bound = track.field;
            for (int i = 0; i < 4; ++i)
            {
                if (found[i] != nullptr)
                    resolve(track.object, track.classType, track.field, animation.type.c_str(), found[i]->value.c_str(), colors[i]);
            }
            // A field the resolver put in the track is bound as one found by the build, before anything is
            // written to it.
            if (track.field != bound)
                bindField(track, track.field);
            Vector4 color;
            ccKeyEvaluator::s_evaluateColorKeys(keys, colors, alpha, color);
            if (animation.conversion == ccEPropLibAnimConversion_NONE)
                applyAndWrite(track, packColor(color));
        }

        // A typed animation at its local time: the time within the play (mirrored when running backwards),
        // the pivot, then the value.
        void playTyped(ccPropLibAnimTrack& track, float local, float dt)
        {
            const ccPropLibAnimation* animation = track.animation;
            float t = local - animation->startTime;
            float previous = t - dt;
            if (!track.reversed)
            {
                if (t == kEndTime)
                    previous = 0.0f;
            }
            else if (t == kEndTime)
            {
                previous = kEndTime;
                t = 0.0f;
            }
            else
            {
                t = lastKeyTime(animation) - local + animation->startTime;
                previous = t + dt;
            }

            // Without a pivot setter the pivot is skipped: the value is still written.
            ccPropLibAnimPlayer* player = track.player;
            if (player->animation != nullptr && player->animation->pivot != 0 && hasCallback(player->applyPivot))
                player->applyPivot(track.object, player->animation->pivot);

            if (track.duration < 0.0f && animation->duration < 0.0f)
                track.duration = lastKeyTime(animation);
            visitTyped(animation, [&](const auto& typed) { evaluate(track, typed, t, previous); });
        }

        // ---- Advancing ----

        // Counts the completed plays of the track at timeIn; a new play restarts the descendants and sets the
        // direction; the play count reached finishes the track and its descendants.
        void repeat(ccPropLibAnimTrack& track, float timeIn, bool parentReversed)
        {
            const ccPropLibAnimation* animation = track.animation;
            float period = animation->startTime + track.duration;
            int32_t plays = countPlays(timeIn, period);
            int32_t count = playCountOf(animation);
            bool atEnd = timeIn == kEndTime;

            int32_t target = atEnd ? count : plays;
            // A REVERSED repeat plays the last repetition in its own direction before it finishes.
            if (animation->repeatMode == ccEPropLibAnimRepeatMode_REVERSED && count > 0 && track.repetition < count - 1 &&
                (atEnd || plays >= count))
                target = count - 1;

            if (target == -1 || target > track.repetition)
            {
                track.repetition = target;
                restartDescendants(track);
                track.reversed = playsReversed(animation, track.repetition) != parentReversed;
                propagateDirection(track);
            }
            if ((count >= 0 && count <= track.repetition) || track.repetition == -1)
            {
                track.state = ccPropLibAnimTrack::kStateFinished;
                finishDescendants(track);
            }
        }

        // The first unfinished child of a sequential set in play order, with the time its predecessors take
        // added to offset; null when every child has finished.
        ccPropLibAnimTrack* nextSequentialChild(ccPropLibAnimTrack& track, float& offset)
        {
            uint32_t count = track.children.size();
            for (uint32_t i = 0; i < count; ++i)
            {
                ccPropLibAnimTrack& child = track.children[track.reversed ? count - 1 - i : i];
                if (child.state != ccPropLibAnimTrack::kStateFinished)
                    return &child;
                if (child.animation != nullptr)
                    offset += (child.animation->startTime + child.duration) * float(playCountOf(child.animation));
            }
            return nullptr;
        }

        // Advances the track to timeIn (seconds since its parent's play began). A sequential set hands the
        // update on to its current child. False when the update reached a track it could not advance: one
        // without animation, not active, or still before its start.
        bool updateTrack(ccPropLibAnimTrack* track, float timeIn, float dt, bool parentReversed)
        {
            for (;;)
            {
                const ccPropLibAnimation* animation = track->animation;
                if (animation == nullptr || track->state != ccPropLibAnimTrack::kStateActive)
                    return false;
                float period = animation->startTime + track->duration;
                float local = timeIn - float(track->repetition) * period;
                if (animation->startTime > local)
                    return false;

                const ccPropLibAnimationSet* set = asSet(animation);
                if (set == nullptr)
                {
                    // A plain animation plays nothing but still counts its plays.
                    if (isTyped(animation))
                        playTyped(*track, local, dt);
                    break;
                }
                float childTime = local - animation->startTime;
                if (set->mode == ccEPropLibAnimSetMode_SIMULTANEOUS)
                {
                    for (ccPropLibAnimTrack& child : track->children)
                        updateTrack(&child, childTime, dt, track->reversed);
                }
                else if (set->mode == ccEPropLibAnimSetMode_SUB_ANIM)
                {
                    if (track->subIndex >= 0 && uint32_t(track->subIndex) < track->children.size())
                        updateTrack(&track->children[uint32_t(track->subIndex)], childTime, dt, track->reversed);
                    else
                        track->state = ccPropLibAnimTrack::kStateFinished;
                }
                else if (set->mode == ccEPropLibAnimSetMode_SEQUENTIAL)
                {
                    float offset = animation->startTime;
                    if (ccPropLibAnimTrack* child = nextSequentialChild(*track, offset))
                    {
                        timeIn = local - offset;
                        parentReversed = track->reversed;
                        track = child;
                        continue;
                    }
                }
                break;
            }
            repeat(*track, timeIn, parentReversed);
            return true;
        }
    }

    // ---- Tracks ----

    ccPropLibAnimTrack::ccPropLibAnimTrack(ccPropLibAnimPlayer* owner)
        : animation(nullptr), object(nullptr), base(nullptr), classType(nullptr), field(nullptr), duration(-1.0f), state(kStateActive),
          repetition(0), reversed(false), subIndex(-1), player(owner)
    {
    }

    ccPropLibAnimTrack::ccPropLibAnimTrack(ccPropLibAnimTrack&& other) noexcept
        : animation(other.animation), object(other.object), base(other.base), classType(other.classType), field(other.field),
          children(std::move(other.children)), duration(other.duration), state(other.state), repetition(other.repetition),
          reversed(other.reversed), subIndex(other.subIndex), player(other.player)
    {
        other.base = nullptr;
    }

    ccPropLibAnimTrack& ccPropLibAnimTrack::operator=(ccPropLibAnimTrack&& other) noexcept
    {
        if (this != &other)
        {
            releaseBase();
            animation = other.animation;
            object = other.object;
            base = other.base;
            other.base = nullptr;
            classType = other.classType;
            field = other.field;
            children = std::move(other.children);
            duration = other.duration;
            state = other.state;
            repetition = other.repetition;
            reversed = other.reversed;
            subIndex = other.subIndex;
            player = other.player;
        }
        return *this;
    }

    ccPropLibAnimTrack::~ccPropLibAnimTrack() { releaseBase(); }

    void ccPropLibAnimTrack::releaseBase()
    {
        if (base != nullptr)
        {
            memoryFree(base, kSourceFile, __LINE__);
            base = nullptr;
        }
    }

    bool ccPropLibAnimTrack::isActive() const
    {
        if (isSubAnimSet(animation))
        {
            for (const ccPropLibAnimTrack& child : children)
            {
                if (child.isActive())
                    return true;
            }
            return false;
        }
        return state != kStateFinished;
    }

    bool ccPropLibAnimTrack::isWaiting() const
    {
        if (isSubAnimSet(animation))
        {
            for (const ccPropLibAnimTrack& child : children)
            {
                if (child.isWaiting())
                    return true;
            }
            return false;
        }
        return state == kStateWaiting;
    }

    void ccPropLibAnimTrack::setState(uint32_t newState)
    {
        state = newState;
        if (newState != kStateFinished)
        {
            repetition = 0;
            reversed = startsReversed(animation);
        }
        for (ccPropLibAnimTrack& child : children)
            child.setState(newState);
    }

    // ---- Player ----

    ccPropLibAnimPlayer::ccPropLibAnimPlayer()
        : animation(nullptr), root(this), target(nullptr), time(0.0f), state(kStateStopped), resolvePath(nullptr),
          resolveColorState(nullptr), applyPivot(nullptr)
    {
    }

    ccPropLibAnimPlayer::ccPropLibAnimPlayer(ccPropLibAnimPlayer&& other) noexcept
        : animation(other.animation), root(std::move(other.root)), target(other.target), time(other.time), state(other.state),
          resolvePath(other.resolvePath), resolveColorState(other.resolveColorState), applyPivot(other.applyPivot)
    {
        setPlayer(root, this);
    }

    ccPropLibAnimPlayer& ccPropLibAnimPlayer::operator=(ccPropLibAnimPlayer&& other) noexcept
    {
        if (this != &other)
        {
            animation = other.animation;
            root = std::move(other.root);
            setPlayer(root, this);
            target = other.target;
            time = other.time;
            state = other.state;
            resolvePath = other.resolvePath;
            resolveColorState = other.resolveColorState;
            applyPivot = other.applyPivot;
        }
        return *this;
    }

    void ccPropLibAnimPlayer::start(void* targetObject, const ccPropLibAnimation* rootAnimation, ccReflectedClassType* classType)
    {
        animation = rootAnimation;
        target = targetObject;
        time = 0.0f;
        // Nothing of the previous animation survives, even when the new one cannot be built.
        root.children.clear();
        root.releaseBase();
        root.animation = nullptr;
        root.object = nullptr;
        root.classType = nullptr;
        root.field = nullptr;
        root.duration = -1.0f;
        root.player = this;
        state = kStatePlaying;

        if (!buildTrack(root, rootAnimation, targetObject, classType))
        {
            state = kStateStopped;
            return;
        }
        root.reversed = playsReversed(root.animation, root.repetition);
        propagateDirection(root);
    }

    void ccPropLibAnimPlayer::update(float dt)
    {
        if (state != kStatePlaying)
            return;
        time += dt;
        updateTrack(&root, time, dt, false);
        if (root.state == ccPropLibAnimTrack::kStateFinished)
            state = kStateStopped;
    }

    void ccPropLibAnimPlayer::finish()
    {
        // Each jump to the end finishes at least one track; a jump that advances nothing (a track without
        // animation, or a finished SUB_ANIM set whose children are still active) ends the loop.
        while (root.isActive() && updateTrack(&root, kEndTime, 0.0f, false))
        {
        }
        state = kStateStopped;
        time = 0.0f;
        root.setState(ccPropLibAnimTrack::kStateFinished);
    }

    void ccPropLibAnimPlayer::stop()
    {
        state = kStateStopped;
        time = 0.0f;
        root.setState(ccPropLibAnimTrack::kStateFinished);
    }

    void ccPropLibAnimPlayer::restart()
    {
        time = 0.0f;
        state = kStatePlaying;
        root.state = ccPropLibAnimTrack::kStateActive;
        root.repetition = 0;
        root.reversed = startsReversed(root.animation);
        for (ccPropLibAnimTrack& child : root.children)
            child.setState(ccPropLibAnimTrack::kStateActive);
    }

    uint32_t ccPropLibAnimPlayer::findSubAnimation(const char* name) const
    {
        const ccPropLibAnimationSet* set = asSet(followLink(animation));
        if (set == nullptr || set->mode != ccEPropLibAnimSetMode_SUB_ANIM)
            return kNoSubAnimation;
        for (uint32_t i = 0; i < set->animations.size(); ++i)
        {
            const ccPropLibAnimation* candidate = set->animations[i];
            if (candidate != nullptr && ccStringUtil::isEqual(candidate->id.c_str(), name))
                return i;
        }
        return kNoSubAnimation;
    }

    float ccPropLibAnimPlayer::getProgress() const
    {
        if (state != kStatePlaying)
            return -1.0f;
        float length = root.animation != nullptr && root.animation->duration > -1.0f ? root.animation->duration : root.duration;
        if (length > 0.0f)
            return time / length;
        return length == 0.0f ? -1.0f : -2.0f;
    }
}
