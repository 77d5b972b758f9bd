// Smoothed values: a scalar (plain value or angle) and a three-component vector that follow a
// moving target one time step at a time, without jumps.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdint>

namespace CommonCore
{
    // How ccSmoothedFloat::update moves the current value. Values 0 to 3 leave it unchanged.
    enum ccESmoothingMode : int32_t
    {
        ccESmoothingMode_None = 0,
        // Timed linear transition over smoothTime seconds.
        ccESmoothingMode_Linear = 4,
        // Timed sine ease-out over smoothTime seconds.
        ccESmoothingMode_Sine = 5,
        // Exponential approach at smoothTime per second.
        ccESmoothingMode_Exponential = 6,
        // Critically damped spring with smooth time smoothTime.
        ccESmoothingMode_Spring = 7,
        // Anticipation, travel and follow-through over motionDuration seconds; reverts to the
        // linear mode when the motion ends.
        ccESmoothingMode_Anticipation = 8,
    };

    namespace ccSmoothing
    {
        // a wrapped into (-pi, pi].
        CC_API float wrapAngle(float a);

        // One closed-form step of a critically damped spring from current toward target over dt
        // seconds: returns the next value and updates velocity (units per second) in place. A
        // smoothTime not above 0 returns target and leaves velocity alone. smoothTime is the time
        // in which the value closes nearly all of the distance.
        CC_API float smoothDamp(float current, float target, float smoothTime, float& velocity, float dt);
    }

    // A scalar that follows its target. Owners embed it by value, set the mode and kind, move
    // the target and call update once per frame.
    class CC_API ccSmoothedFloat
    {
    public:
        // Values of kind. Other values act as angles for the spring and as plain values elsewhere.
        static constexpr int32_t s_kindAngle = 0;
        static constexpr int32_t s_kindValue = 1;

        ccSmoothedFloat(float value, float initialSmoothTime);

        // Stores the new target and does nothing else; owners may override it to observe targets.
        virtual void setTarget(const float& value);
        virtual ~ccSmoothedFloat() = default;

        ccSmoothedFloat(const ccSmoothedFloat&) = default;
        ccSmoothedFloat& operator=(const ccSmoothedFloat&) = default;

        // Stores the new target; with restart, a timed transition starts again from the current
        // value (the spring's velocity is kept).
        void setTarget(float value, bool restart);

        // Jumps to value and stops every motion.
        void reset(float value);

        // One step of the selected mode.
        void update(float dt);

        // Whether current has reached target: within a small tolerance in the exponential mode,
        // exactly in every other mode.
        bool isSettled() const;

        // Hands this target to other through its virtual setTarget, then copies smoothTime,
        // current and velocity (mode, kind, start and timing stay other's).
        void copyStateTo(ccSmoothedFloat& other) const;

        // The stepping parts of the timed linear and sine modes, for owners that manage start and
        // lastTarget themselves: advance elapsed and move current, ending the transition when
        // elapsed reaches smoothTime. delta is the distance the sine transition covers.
        void updateLinear(float dt);
        void updateSine(float dt, float delta);

        float current;
        float target;
        // Seconds in the timed modes and the spring; a rate per second in the exponential mode.
        float smoothTime;
        ccESmoothingMode mode;
        // Value at which the running timed transition began, and the target it was started for.
        float start;
        float lastTarget;
        // Seconds since the timed transition began; the clock of the anticipation motion.
        float elapsed;
        // Rate of change kept by the spring, units per second.
        float velocity;
        int32_t kind;
        // The anticipation motion: whether one is running, when it begins on the elapsed clock,
        // the slope of the anticipation curve where it meets the travel, the anticipation length
        // in percent of the duration, the slope shaping travel and follow-through, the
        // follow-through length in percent, and the seconds from motionStart to the end.
        bool motionActive;
        float motionStart;
        float anticipationSlope;
        float anticipationPercent;
        float travelSlope;
        float settlePercent;
        float motionDuration;

    private:
        bool isNearTarget() const;
        void updateAnticipation(float dt);
    };

    // A three-component vector that follows its target with the critically damped spring. The
    // fourth components are carried through every computation.
    class CC_API ccSmoothedVector3
    {
    public:
        ccSmoothedVector3() = default;

        virtual void setTarget(const Vectormath::Aos::Vector4& value);
        virtual ~ccSmoothedVector3() = default;

        ccSmoothedVector3(const ccSmoothedVector3&) = default;
        ccSmoothedVector3& operator=(const ccSmoothedVector3&) = default;

        // One spring step; snaps to the target once within 0.01 of it.
        void update(float dt);

        Vectormath::Aos::Vector4 current;
        Vectormath::Aos::Vector4 target;
        float smoothTime = 0.0f;
        Vectormath::Aos::Vector4 velocity;
    };
}
