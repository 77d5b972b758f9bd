// Smoothed scalars and vectors: the five motions of ccSmoothedFloat, the vector spring, the
// closed-form critically damped spring step and the angle wrap they share.
#include "Common/CommonCore/ccSmoothedValue.h"

#include "Common/CommonCore/ccInterpolation.h"

#include <algorithm>
#include <cmath>

using Vectormath::Aos::Vector4;

namespace CommonCore
{
    namespace
    {
        constexpr float s_pi = 3.1415927f;
        constexpr float s_twoPi = 6.2831855f;
        // Below this distance (pi / 6, thirty degrees) the anticipation motion neither winds up nor
        // follows through.
        constexpr float s_smallMotion = 0.5235988f;
        // Tolerances of the near-target test: angles, then every other kind.
        constexpr float s_angleTolerance = 0.0001f;
        constexpr float s_valueTolerance = 0.01f;
        // Squared distance under which the vector spring snaps to its target.
        constexpr float s_vectorSnapSqr = 0.0001f;

        // One step of the critically damped spring for a scalar or a four-lane vector (every lane
        // with the same decay). The factor 8 makes smoothTime the time in which the value closes
        // nearly all of the distance; the rational function approximates exp(-x).
        template <class T>
        T springStep(const T& current, const T& target, float smoothTime, T& velocity, float dt)
        {
            if (!(smoothTime > 0.0f))
                return target;
            const float omega = 8.0f / smoothTime;
            const float x = omega * dt;
            const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            const T change = current - target;
            const T temp = (velocity + change * omega) * dt;
            velocity = (velocity - temp * omega) * decay;
            return target + (change + temp) * decay;
        }

        float bezier(float u, float t0, float t1, float y0, float y1, float slope0, float slope1)
        {
            // Every handle of the anticipation motion is one time unit long.
            return ccInterpolation::s_evaluateBezierSegment(u, t0, t1, y0, y1, ccSInterpTangent{slope0, 1.0f},
                                                            ccSInterpTangent{slope1, 1.0f});
        }
    }

    namespace ccSmoothing
    {
        float wrapAngle(float a)
        {
            const float r = std::fmod(a, s_twoPi);
            if (r > s_pi)
                return r - s_twoPi;
            // -pi itself maps to pi, so the result stays in the half-open range (-pi, pi].
            if (r <= -s_pi)
                return r + s_twoPi;
            return r;
        }

        float smoothDamp(float current, float target, float smoothTime, float& velocity, float dt)
        {
            return springStep(current, target, smoothTime, velocity, dt);
        }
    }

    ccSmoothedFloat::ccSmoothedFloat(float value, float initialSmoothTime)
        : current(value), target(value), smoothTime(initialSmoothTime), mode(ccESmoothingMode_None), start(0.0f), lastTarget(0.0f),
          elapsed(0.0f), velocity(0.0f), kind(s_kindValue), motionActive(false), motionStart(0.0f), anticipationSlope(0.0f),
          anticipationPercent(0.0f), travelSlope(0.0f), settlePercent(0.0f), motionDuration(0.0f)
    {
    }

    void ccSmoothedFloat::setTarget(const float& value) { target = value; }

    void ccSmoothedFloat::setTarget(float value, bool restart)
    {
        target = value;
        if (restart)
        {
            start = current;
            elapsed = 0.0f;
        }
    }

    void ccSmoothedFloat::reset(float value)
    {
        current = value;
        target = value;
        start = value;
        lastTarget = value;
        elapsed = 0.0f;
        velocity = 0.0f;
    }

    bool ccSmoothedFloat::isNearTarget() const
    {
        return std::fabs(target - current) < (kind == s_kindAngle ? s_angleTolerance : s_valueTolerance);
    }

    bool ccSmoothedFloat::isSettled() const
    {
        if (mode == ccESmoothingMode_Exponential)
            return isNearTarget();
        return current == target;
    }

    void ccSmoothedFloat::copyStateTo(ccSmoothedFloat& other) const
    {
        other.setTarget(target);
        other.smoothTime = smoothTime;
        other.current = current;
        other.velocity = velocity;
    }

    void ccSmoothedFloat::updateLinear(float dt)
    {
        elapsed += dt;
        if (elapsed < smoothTime)
        {
            current = start + (target - start) * elapsed / smoothTime;
            return;
        }
        current = target;
        start = target;
        lastTarget = target;
        elapsed = 0.0f;
        velocity = 0.0f;
    }

    void ccSmoothedFloat::updateSine(float dt, float delta)
    {
        elapsed += dt;
        if (elapsed < smoothTime)
        {
            current = start + std::sin(elapsed / smoothTime * s_pi * 0.5f) * delta;
            return;
        }
        start = target;
        current = target;
        elapsed = 0.0f;
    }

    void ccSmoothedFloat::update(float dt)
    {
        switch (mode)
        {
        case ccESmoothingMode_Linear:
            if (target != lastTarget)
            {
                // Angles travel between wrapped ends; the shorter way round is not sought.
                elapsed = 0.0f;
                if (kind == s_kindAngle)
                {
                    start = ccSmoothing::wrapAngle(current);
                    target = ccSmoothing::wrapAngle(target);
                }
                else
                    start = current;
                lastTarget = target;
            }
            if (start == target)
                return;
            updateLinear(dt);
            return;

        case ccESmoothingMode_Sine:
        {
            if (target != lastTarget)
            {
                start = current;
                lastTarget = target;
                elapsed = 0.0f;
            }
            if (start == target)
                return;
            float delta = target - start;
            if (kind == s_kindAngle)
                delta = ccSmoothing::wrapAngle(delta);
            updateSine(dt, delta);
            return;
        }

        case ccESmoothingMode_Exponential:
            current += (target - current) * std::min(1.0f, dt * smoothTime);
            return;

        case ccESmoothingMode_Spring:
            if (current == target)
                return;
            if (kind == s_kindValue)
            {
                current = ccSmoothing::smoothDamp(current, target, smoothTime, velocity, dt);
                if (isNearTarget())
                {
                    velocity = 0.0f;
                    current = target;
                }
                return;
            }
            {
                // Angles: spring across the signed shortest difference; current is not wrapped,
                // so it may leave (-pi, pi] while the target stays inside. Near the target the
                // value rests where it is, velocity kept.
                const float difference = ccSmoothing::wrapAngle(target - current);
                if (isNearTarget())
                    return;
                current += ccSmoothing::smoothDamp(0.0f, difference, smoothTime, velocity, dt);
            }
            return;

        case ccESmoothingMode_Anticipation:
            updateAnticipation(dt);
            return;

        default:
            return;
        }
    }

    void ccSmoothedFloat::updateAnticipation(float dt)
    {
        elapsed += dt;
        const float t = elapsed;
        const float duration = motionDuration;
        const float t0 = motionStart;
        const float t1 = t0 + duration * anticipationPercent / 100.0f;
        const float t2 = t0 + duration - duration * settlePercent / 100.0f;
        const float t3 = t0 + duration;
        const bool small = std::fabs(start - target) < s_smallMotion;
        const float sign = target > start ? 1.0f : -1.0f;

        float goal;
        if (t < t1)
        {
            // Wind up away from the target and come back to start heading toward it. Before the
            // motion begins (and so for an empty wind-up) the goal holds at start: the curve is
            // defined only from motionStart on, and a time before it has no point on the segment,
            // whose evaluation would then answer 0 and drag the value toward zero.
            if (small || !(t > t0))
                goal = start;
            else
                goal = bezier((t - t0) / (t1 - t0), t0, t1, start, start, 0.0f, sign * anticipationSlope);
        }
        else if (t < t2)
        {
            goal = bezier((t - t1) / (t2 - t1), t1, t2, start, target, sign * travelSlope, -sign * travelSlope);
            goal = std::clamp(goal, std::min(start, target), std::max(start, target));
        }
        else if (t < t3)
        {
            // The follow-through curve runs on the unit time range.
            if (small)
                goal = target;
            else
                goal = bezier((t - t2) / (t3 - t2), 0.0f, 1.0f, target, target, sign * travelSlope, 0.0f);
        }
        else
        {
            motionActive = false;
            mode = ccESmoothingMode_Linear;
            goal = target;
        }
        current = ccSmoothing::smoothDamp(current, goal, 1.0f, velocity, dt);
    }

    void ccSmoothedVector3::setTarget(const Vector4& value) { target = value; }

    void ccSmoothedVector3::update(float dt)
    {
        if (current.getX() == target.getX() && current.getY() == target.getY() && current.getZ() == target.getZ())
            return;
        current = springStep(current, target, smoothTime, velocity, dt);
        const Vector4 offset = current - target;
        if (offset.getX() * offset.getX() + offset.getY() * offset.getY() + offset.getZ() * offset.getZ() < s_vectorSnapSqr)
        {
            current = target;
            velocity = Vector4(0.0f);
        }
    }
}
