// ccPropLibAnimPlayer: plays one property animation on one target object, writing the animated values into
// reflected fields; ccPropLibAnimTrack is the play state of one node of the animation tree.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace Vectormath
{
    namespace Aos
    {
        class Vector4;
    }
}

namespace CommonCore
{
    class ccPropLibAnimation;
    class ccPropLibAnimPlayer;
    class ccReflectedClassType;
    class ccReflectedField;

    // Finds the object named by a path, starting from the current object: (path, current object, out object,
    // out class type). False when the path leads nowhere.
    using ccPropLibAnimResolvePathFunc = bool (*)(const char* path, void* object, void*& outObject, ccReflectedClassType*& outClassType);
    // Turns a colour-state name into a colour of four floats: (in/out object, in/out class type, in/out field,
    // the animation's "type" text, the state name, out colour). The colour arrives zeroed; whatever the
    // callback stores in the object, class type and field stays in the track.
    using ccPropLibAnimResolveColorStateFunc = void (*)(void*& object, ccReflectedClassType*& classType, ccReflectedField*& field,
                                                        const char* type, const char* stateName, Vectormath::Aos::Vector4& color);
    // Sets the pivot of an object: (object, ccEPropLibAnimPivot flags).
    using ccPropLibAnimApplyPivotFunc = void (*)(void* object, uint32_t pivot);

    // A callback is set.
    template <typename TFunction>
    constexpr bool hasCallback(TFunction* callback)
    {
        return callback != nullptr;
    }

    // The play state of one animation of the tree: a typed animation writes one field of its object; a set
    // holds one child track per animation of its list.
    class CC_API ccPropLibAnimTrack
    {
    public:
        static constexpr uint32_t kStateActive = 0;
        // Tested by isWaiting; no operation of the player sets it.
        static constexpr uint32_t kStateWaiting = 1;
        static constexpr uint32_t kStateFinished = 2;

        explicit ccPropLibAnimTrack(ccPropLibAnimPlayer* owner = nullptr);
        ccPropLibAnimTrack(ccPropLibAnimTrack&& other) noexcept;
        ccPropLibAnimTrack& operator=(ccPropLibAnimTrack&& other) noexcept;
        ccPropLibAnimTrack(const ccPropLibAnimTrack&) = delete;
        ccPropLibAnimTrack& operator=(const ccPropLibAnimTrack&) = delete;
        // Frees the base block; the children go with the vector.
        ~ccPropLibAnimTrack();

        // A SUB_ANIM set is active while any child is (recursively); any other track until it finishes.
        bool isActive() const;
        // A SUB_ANIM set waits while any child waits (recursively); any other track in state 1.
        bool isWaiting() const;
        // Sets the state of this track and every descendant; a state other than finished also restarts the
        // count of plays and the direction of the first play.
        void setState(uint32_t newState);

        // Frees the base block, if any.
        void releaseBase();

        // What this track plays; for a link, the linked animation.
        const ccPropLibAnimation* animation;
        // The object whose field is written.
        void* object;
        // The field value captured for the OFFSET and POST_OFFSET modes: 4 bytes for integers and floats,
        // 16 for vectors; allocated at the first such write.
        void* base;
        ccReflectedClassType* classType;
        // The field named by the animation's "type"; null for sets and when the class has no such field.
        ccReflectedField* field;
        // One track per animation of a set, in the set's order.
        ccVector<ccPropLibAnimTrack> children;
        // Seconds of one play; -1 until known.
        float duration;
        uint32_t state;
        // Completed plays; -1 once an endless animation was finished.
        int32_t repetition;
        // The current play runs backwards.
        bool reversed;
        // For a SUB_ANIM set: the child that plays, -1 for none.
        int32_t subIndex;
        ccPropLibAnimPlayer* player;
    };

    // Plays one property animation on one target. The owner binds the callbacks, starts the player and
    // updates it every frame. A player holds no locks: one thread drives it at a time.
    class CC_API ccPropLibAnimPlayer
    {
    public:
        static constexpr uint32_t kStatePlaying = 0;
        static constexpr uint32_t kStateStopped = 2;

        // Stopped at time 0, without animation or callbacks.
        ccPropLibAnimPlayer();
        // Moving keeps the tracks bound to the player that holds them.
        ccPropLibAnimPlayer(ccPropLibAnimPlayer&& other) noexcept;
        ccPropLibAnimPlayer& operator=(ccPropLibAnimPlayer&& other) noexcept;
        ccPropLibAnimPlayer(const ccPropLibAnimPlayer&) = delete;
        ccPropLibAnimPlayer& operator=(const ccPropLibAnimPlayer&) = delete;
        ~ccPropLibAnimPlayer() = default;

        // Builds the tracks of the animation on the target of that class and starts playing from time 0.
        // When a path cannot be resolved the player is left stopped and nothing is written.
        void start(void* targetObject, const ccPropLibAnimation* rootAnimation, ccReflectedClassType* classType);
        // Advances the clock by dt seconds and writes the values of this moment; stops at the end.
        void update(float dt);
        // Jumps to the end, writing the final values, and stops.
        void finish();
        // Stops where it is; nothing is written.
        void stop();
        // Plays again from time 0 with the tracks already built.
        void restart();

        // The index of the first animation named so in the root SUB_ANIM set; 0xFFFFFFFF when the root is no
        // such set or no animation is named so.
        uint32_t findSubAnimation(const char* name) const;
        // time / duration while playing; -1 when stopped or of zero duration, -2 of unknown duration.
        float getProgress() const;

        // The root animation; not owned (it belongs to its library).
        const ccPropLibAnimation* animation;
        ccPropLibAnimTrack root;
        // Not owned.
        void* target;
        // Seconds since the start.
        float time;
        uint32_t state;
        ccPropLibAnimResolvePathFunc resolvePath;
        ccPropLibAnimResolveColorStateFunc resolveColorState;
        ccPropLibAnimApplyPivotFunc applyPivot;
    };
}
