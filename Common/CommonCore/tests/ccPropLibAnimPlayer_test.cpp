// Tests of the property-animation player: timing, repetitions and directions, apply modes, conversions,
// sets, links and sub-animations, the callbacks, and the play state of the track tree.
#include "Common/CommonCore/ccPropLibAnimPlayer.h"

#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccPropLibAnimation.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace PlayerTest
{
    using namespace CommonCore;
    using Vectormath::Aos::Quat;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    constexpr uint32_t kInnerId = 0x504c0001;
    constexpr uint32_t kWidgetId = 0x504c0002;
    constexpr uint32_t kPanelId = 0x504c0003;

    // A class-typed member: the player writes only fundamental fields.
    struct Inner
    {
        int32_t a = 0;
    };

    // The animated object: one field per value kind the player writes.
    struct Widget
    {
        float alpha = 0.0f;
        int32_t count = 0;
        bool visible = false;
        Vector4 tint;
        Vector3 position;
        Quat rotation;
        ccString label;
        // An enumeration held as its token text.
        ccString align;
        // A colour packed into one integer.
        int32_t color = 0;
        Inner inner;
    };

    // A class whose reflected parent is Widget.
    struct Panel
    {
        Widget widget;
        float depth = 0.0f;
    };

    // Copies values of T: the value operations of the test's fundamental types.
    template <typename T>
    class CopyCodec final : public ccValueCodec
    {
    public:
        bool read(void*, const ccQualifiedReflectedType&, void*, DAZE::PMemoryStream*) const override { return false; }
        bool write(const void*, const ccQualifiedReflectedType&, DAZE::PMemoryStream*) const override { return false; }
        bool transfer(DAZE::PMemoryStream*, DAZE::PMemoryStream*, const ccQualifiedReflectedType&, uint32_t*) const override
        {
            return false;
        }
        bool getValue(void* destination, const ccQualifiedReflectedType&, const void* fieldAddress) const override
        {
            *static_cast<T*>(destination) = *static_cast<const T*>(fieldAddress);
            return true;
        }
        bool setValue(const void* source, const ccQualifiedReflectedType&, void* fieldAddress) const override
        {
            *static_cast<T*>(fieldAddress) = *static_cast<const T*>(source);
            return true;
        }
    };

    const CopyCodec<float> s_floatCodec;
    const CopyCodec<int32_t> s_intCodec;
    const CopyCodec<bool> s_boolCodec;
    const CopyCodec<Vector4> s_vector4Codec;
    const CopyCodec<Vector3> s_vector3Codec;
    const CopyCodec<Quat> s_quatCodec;
    const CopyCodec<ccString> s_stringCodec;

    // What the callbacks were asked; the callbacks are plain functions, so they report here.
    struct Recorder
    {
        struct PathCall
        {
            std::string path;
            void* object;
        };
        struct ColorCall
        {
            void* object;
            ccReflectedClassType* classType;
            ccReflectedField* field;
            std::string type;
            std::string state;
        };
        struct PivotCall
        {
            void* object;
            uint32_t pivot;
        };

        std::vector<PathCall> paths;
        std::vector<ColorCall> colors;
        std::vector<PivotCall> pivots;

        // What the path resolver answers.
        bool pathResult = true;
        void* pathObject = nullptr;
        ccReflectedClassType* pathClass = nullptr;
        // The field the colour resolver puts in the track; null leaves the track's own.
        ccReflectedField* colorField = nullptr;
    };

    Recorder* g_recorder = nullptr;

    bool resolvePath(const char* path, void* object, void*& outObject, ccReflectedClassType*& outClassType)
    {
        g_recorder->paths.push_back({path, object});
        outObject = g_recorder->pathObject;
        outClassType = g_recorder->pathClass;
        return g_recorder->pathResult;
    }

    // "red" and "blue" are known states; anything else leaves the colour as it came (zero).
    void resolveColorState(void*& object, ccReflectedClassType*& classType, ccReflectedField*& field, const char* type, const char* state,
                           Vector4& color)
    {
        g_recorder->colors.push_back({object, classType, field, type != nullptr ? type : "", state != nullptr ? state : ""});
        EXPECT_EQ(color[0], 0.0f) << "the colour arrives zeroed";
        if (std::strcmp(state, "red") == 0)
            color = Vector4(255.0f, 0.0f, 0.0f, 255.0f);
        else if (std::strcmp(state, "blue") == 0)
            color = Vector4(0.0f, 0.0f, 255.0f, 255.0f);
        if (g_recorder->colorField != nullptr)
            field = g_recorder->colorField;
    }

    void applyPivot(void* object, uint32_t pivot) { g_recorder->pivots.push_back({object, pivot}); }
}

CC_DECLARE_REFLECTED_TYPE(PlayerTest::Inner, PlayerTest::kInnerId, "Inner");

using namespace PlayerTest;

namespace
{
    constexpr float kMaxFloat = 3.4028235e38f;
    constexpr float kUntouched = -1.0f;

    class ccPropLibAnimPlayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
            g_recorder = &m_recorder;
            m_registry = new ccReflectedTypeRegistry();
            registerTypes();
            m_widget.alpha = kUntouched;
        }

        void TearDown() override
        {
            m_player = ccPropLibAnimPlayer();
            for (ccPropLibAnimation* animation : m_owned)
                ccPropLibAnimation::s_libType.destroyInstance(animation, "test", 1);
            for (Widget* widget : {&m_widget, &m_other, &m_panel.widget})
            {
                widget->label.destroy();
                widget->align.destroy();
            }
            delete m_registry;
            g_recorder = nullptr;
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
        }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        void registerTypes()
        {
            ccReflectedTypeBuilder builder(*m_registry);
            builder.registerFundamentalType(ccReflectedTypeIds::kFloat, "float", &s_floatCodec);
            builder.registerFundamentalType(ccReflectedTypeIds::kInt, "int", &s_intCodec);
            builder.registerFundamentalType(ccReflectedTypeIds::kBool, "bool", &s_boolCodec);
            builder.registerFundamentalType(ccReflectedTypeIds::kVector4, "Vector4", &s_vector4Codec);
            builder.registerFundamentalType(ccReflectedTypeIds::kVector3, "Vector3", &s_vector3Codec);
            builder.registerFundamentalType(ccReflectedTypeIds::kQuat, "Quat", &s_quatCodec);
            builder.registerFundamentalType(ccReflectedTypeIds::kString, "ccString", &s_stringCodec);
            builder.beginClassType(0, kInnerId, "Inner", nullptr, nullptr).addField<int32_t>("a", offsetof(Inner, a));
            builder.beginClassType(0, kWidgetId, "Widget", nullptr, nullptr)
                .addField<float>("alpha", offsetof(Widget, alpha))
                .addField<int32_t>("count", offsetof(Widget, count))
                .addField<bool>("visible", offsetof(Widget, visible))
                .addField<Vector4>("tint", offsetof(Widget, tint))
                .addField<Vector3>("position", offsetof(Widget, position))
                .addField<Quat>("rotation", offsetof(Widget, rotation))
                .addField<ccString>("label", offsetof(Widget, label))
                .addField<ccString>("align", offsetof(Widget, align))
                .addField<int32_t>("color", offsetof(Widget, color))
                .addField<Inner>("inner", offsetof(Widget, inner));
            builder.beginClassType(kWidgetId, kPanelId, "Panel", nullptr, nullptr).addField<float>("depth", offsetof(Panel, depth));
            builder.finish();
            m_widgetClass = m_registry->findType(kWidgetId);
            m_panelClass = m_registry->findType(kPanelId);
            ASSERT_NE(m_widgetClass, nullptr);
            ASSERT_EQ(m_widgetClass->fields.size(), 10u) << "every field registered";
            ASSERT_NE(m_panelClass, nullptr);
        }
#pragma GCC diagnostic pop

        // A new animation with its defaults, driving the named field.
        template <typename T>
        T* make(const char* type = nullptr, const char* id = nullptr)
        {
            auto* animation = static_cast<T*>(T::s_libType.createInstance("test", 2));
            if (type != nullptr)
                ccLibTypes::s_setString(&animation->type, type);
            if (id != nullptr)
                animation->id.set(id);
            return animation;
        }

        // An animation the test plays as its root; destroyed with the test.
        template <typename T>
        T* makeRoot(const char* type = nullptr, const char* id = nullptr)
        {
            T* animation = make<T>(type, id);
            m_owned.push_back(animation);
            return animation;
        }

        ccPropLibAnimationSet* makeSet(ccEPropLibAnimSetMode mode, std::initializer_list<ccPropLibAnimation*> children, bool root = true)
        {
            auto* set = root ? makeRoot<ccPropLibAnimationSet>() : make<ccPropLibAnimationSet>();
            set->mode = mode;
            for (ccPropLibAnimation* child : children)
                set->animations.push_back(child, &ccPropLibAnimation::s_libType);
            return set;
        }

        template <typename TAnimation, typename TValue>
        static void key(TAnimation* animation, float time, const TValue& value, ccEInterpolationMode easing = ccEInterpolationMode_LINEAR)
        {
            using Key = std::remove_reference_t<decltype(animation->keyFrames[0])>;
            uint32_t index = animation->keyFrames.size();
            animation->keyFrames.resize(index + 1, &Key::s_libType);
            Key& item = animation->keyFrames[index];
            item.time = time;
            item.easing = easing;
            if constexpr (std::is_same_v<TValue, const char*> || std::is_array_v<TValue>)
                ccLibTypes::s_setString(&item.value, value);
            else
                item.value = value;
        }

        // alpha from 0 to 10 over one second.
        ccPropLibAnimFloat* fade(bool root = true)
        {
            auto* animation = root ? makeRoot<ccPropLibAnimFloat>("alpha") : make<ccPropLibAnimFloat>("alpha");
            key(animation, 0.0f, 0.0f);
            key(animation, 1.0f, 10.0f);
            return animation;
        }

        // count from 0 to 4 over the given time.
        ccPropLibAnimInt* counter(float length = 1.0f, bool root = false)
        {
            auto* animation = root ? makeRoot<ccPropLibAnimInt>("count") : make<ccPropLibAnimInt>("count");
            key(animation, 0.0f, 0);
            key(animation, length, 4);
            return animation;
        }

        void start(const ccPropLibAnimation* animation) { m_player.start(&m_widget, animation, m_widgetClass); }

        // Updates by dt and returns alpha as written, kUntouched when nothing was written.
        float step(float dt)
        {
            m_widget.alpha = kUntouched;
            m_player.update(dt);
            return m_widget.alpha;
        }

        ccReflectedTypeRegistry* m_registry = nullptr;
        ccReflectedClassType* m_widgetClass = nullptr;
        ccReflectedClassType* m_panelClass = nullptr;
        Widget m_widget;
        Widget m_other;
        Panel m_panel;
        Recorder m_recorder;
        ccPropLibAnimPlayer m_player;
        std::vector<ccPropLibAnimation*> m_owned;
        int64_t m_liveAtStart = 0;
    };

    // ---- Construction and timing ----

    TEST_F(ccPropLibAnimPlayerTest, NewPlayerIsStoppedAtTimeZero)
    {
        ccPropLibAnimPlayer player;
        EXPECT_EQ(player.state, 2u);
        EXPECT_EQ(player.time, 0.0f);
        EXPECT_EQ(player.animation, nullptr);
        EXPECT_EQ(player.root.player, &player);
        EXPECT_EQ(player.root.subIndex, -1);
        EXPECT_EQ(player.root.duration, -1.0f);
        EXPECT_FALSE(hasCallback(player.resolvePath));
        EXPECT_FALSE(hasCallback(player.resolveColorState));
        EXPECT_FALSE(hasCallback(player.applyPivot));
        player.applyPivot = applyPivot;
        EXPECT_TRUE(hasCallback(player.applyPivot));
        EXPECT_EQ(player.getProgress(), -1.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, PlaysTheKeysOnceAndStops)
    {
        ccPropLibAnimFloat* animation = fade();
        start(animation);
        EXPECT_EQ(m_player.state, 0u);
        EXPECT_EQ(m_player.root.animation, animation);
        EXPECT_EQ(m_player.root.field, m_widgetClass->findField("alpha", false));
        EXPECT_EQ(m_player.root.duration, 1.0f);

        struct Step
        {
            float dt;
            float alpha;
            uint32_t state;
        };
        const Step steps[] = {{0.25f, 2.5f, 0}, {0.5f, 7.5f, 0}, {0.25f, 10.0f, 2}, {0.25f, kUntouched, 2}};
        for (const Step& s : steps)
        {
            EXPECT_EQ(step(s.dt), s.alpha) << "at " << m_player.time;
            EXPECT_EQ(m_player.state, s.state) << "at " << m_player.time;
        }
        EXPECT_EQ(m_player.root.repetition, 1);
        EXPECT_EQ(m_player.root.state, 2u);
        EXPECT_EQ(m_player.time, 1.0f) << "a stopped player's clock stands still";
    }

    TEST_F(ccPropLibAnimPlayerTest, KeysBlendWithTheirEasing)
    {
        auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
        key(animation, 0.0f, 0.0f, ccEInterpolationMode_EASE_IN_P1);
        key(animation, 1.0f, 10.0f, ccEInterpolationMode_EASE_IN_P1);
        start(animation);
        EXPECT_EQ(step(0.5f), 2.5f) << "y0 + d a^2";
    }

    TEST_F(ccPropLibAnimPlayerTest, StartTimeDelaysEveryPlay)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->startTime = 0.5f;
        animation->playCount = 2;
        start(animation);
        // One play lasts startTime + duration = 1.5 s.
        const float expected[] = {kUntouched, 2.5f, 7.5f, 10.0f, kUntouched, 0.0f, 5.0f};
        const float dts[] = {0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.5f};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(step(dts[i]), expected[i]) << "update " << i;
        EXPECT_EQ(m_player.state, 0u);
        EXPECT_EQ(step(0.5f), 10.0f);
        EXPECT_EQ(m_player.state, 2u) << "two plays of 1.5 s";
    }

    TEST_F(ccPropLibAnimPlayerTest, FirstKeyAtStartIsWrittenAtTimeZero)
    {
        auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
        key(animation, 0.5f, 4.0f);
        key(animation, 1.0f, 8.0f);
        start(animation);
        EXPECT_EQ(step(0.0f), 4.0f) << "at t = 0 the first key stands in for the missing lower key";
        EXPECT_EQ(step(0.25f), kUntouched) << "before the first key, later on, nothing is written";
        EXPECT_EQ(step(0.5f), 6.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, StepKeyChangesOnlyWhenItsTimeIsPassed)
    {
        auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
        key(animation, 0.0f, 0.0f, ccEInterpolationMode_STEP);
        key(animation, 1.0f, 10.0f, ccEInterpolationMode_STEP);
        key(animation, 2.0f, 20.0f, ccEInterpolationMode_STEP);
        start(animation);
        const float expected[] = {kUntouched, 10.0f, kUntouched, 20.0f};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(step(0.5f), expected[i]) << "update " << i;
        EXPECT_EQ(m_player.state, 2u);
    }

    TEST_F(ccPropLibAnimPlayerTest, DurationIsTheLastKeyInListOrder)
    {
        auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
        key(animation, 1.0f, 10.0f);
        key(animation, 0.5f, 5.0f);
        start(animation);
        EXPECT_EQ(m_player.root.duration, 0.5f) << "keys need not be sorted; the last one in the list counts";

        auto* empty = makeRoot<ccPropLibAnimFloat>("alpha");
        start(empty);
        EXPECT_EQ(m_player.root.duration, 0.0f) << "no keys: no time";
        m_player.update(0.25f);
        EXPECT_EQ(m_widget.alpha, kUntouched);
    }

    // ---- Play counts and directions ----

    TEST_F(ccPropLibAnimPlayerTest, PlayCounts)
    {
        struct Case
        {
            int32_t playCount;
            // Updates of 0.25 s until the player stops; 0 when it still plays after 20.
            int updatesToStop;
        };
        const Case cases[] = {{0, 1}, {1, 4}, {2, 8}, {3, 12}, {-1, 0}, {-5, 0}};
        for (const Case& c : cases)
        {
            ccPropLibAnimFloat* animation = fade();
            animation->playCount = c.playCount;
            start(animation);
            int updates = 0;
            while (m_player.state == 0 && updates < 20)
            {
                step(0.25f);
                ++updates;
            }
            EXPECT_EQ(c.updatesToStop == 0 ? 20 : c.updatesToStop, updates) << "play count " << c.playCount;
            EXPECT_EQ(m_player.state, c.updatesToStop == 0 ? 0u : 2u) << "play count " << c.playCount;
        }
    }

    TEST_F(ccPropLibAnimPlayerTest, EndlessPlayWrapsAndFinishEndsIt)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->playCount = -1;
        start(animation);
        EXPECT_EQ(step(0.5f), 5.0f);
        EXPECT_EQ(step(1.0f), 10.0f) << "the end of the first play";
        EXPECT_EQ(m_player.root.repetition, 1);
        EXPECT_EQ(step(0.25f), 7.5f) << "0.75 s into the second play";

        m_widget.alpha = kUntouched;
        m_player.finish();
        EXPECT_EQ(m_widget.alpha, 10.0f) << "the final value is applied";
        EXPECT_EQ(m_player.root.repetition, -1);
        EXPECT_EQ(m_player.root.state, 2u);
        EXPECT_EQ(m_player.state, 2u);
        EXPECT_EQ(m_player.time, 0.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, PlayCountBelowMinusOneIsEndlessAndFinishes)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->playCount = -3;
        start(animation);
        step(0.5f);
        m_player.finish();
        EXPECT_EQ(m_player.root.repetition, -1);
        EXPECT_EQ(m_player.state, 2u);
        EXPECT_EQ(m_widget.alpha, 10.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, DirectionsOfRepetitions)
    {
        struct Case
        {
            ccEPropLibAnimPlayMode playMode;
            ccEPropLibAnimRepeatMode repeatMode;
            float values[12];
        };
        // Three plays of one second, updated every 0.25 s.
        const Case cases[] = {
            {ccEPropLibAnimPlayMode_NORMAL, ccEPropLibAnimRepeatMode_NORMAL, {2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10}},
            {ccEPropLibAnimPlayMode_REVERSED, ccEPropLibAnimRepeatMode_NORMAL, {7.5f, 5, 2.5f, 0, 7.5f, 5, 2.5f, 0, 7.5f, 5, 2.5f, 0}},
            // Forward, backward, forward.
            {ccEPropLibAnimPlayMode_NORMAL, ccEPropLibAnimRepeatMode_REVERSED, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10}},
            // Backward, forward, backward.
            {ccEPropLibAnimPlayMode_REVERSED, ccEPropLibAnimRepeatMode_REVERSED, {7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0}},
        };
        for (const Case& c : cases)
        {
            ccPropLibAnimFloat* animation = fade();
            animation->playMode = c.playMode;
            animation->repeatMode = c.repeatMode;
            animation->playCount = 3;
            start(animation);
            EXPECT_EQ(m_player.root.reversed, c.playMode == ccEPropLibAnimPlayMode_REVERSED);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(step(0.25f), c.values[i]) << "modes " << c.playMode << "/" << c.repeatMode << ", update " << i;
            EXPECT_EQ(m_player.state, 2u);
        }
    }

    TEST_F(ccPropLibAnimPlayerTest, ReversedPlayWritesTheFirstKeyWhenPassingItBackwards)
    {
        auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
        animation->playMode = ccEPropLibAnimPlayMode_REVERSED;
        key(animation, 0.5f, 4.0f);
        key(animation, 1.0f, 8.0f);
        start(animation);
        EXPECT_EQ(step(0.25f), 6.0f) << "0.75 s into the keys";
        EXPECT_EQ(step(0.5f), 4.0f) << "from 0.75 s back to 0.25 s passes the first key";
        EXPECT_EQ(step(0.125f), kUntouched);
    }

    TEST_F(ccPropLibAnimPlayerTest, JumpPastTheEndWithReversedRepeatFinishesOneUpdateLater)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->repeatMode = ccEPropLibAnimRepeatMode_REVERSED;
        animation->playCount = 2;
        start(animation);
        EXPECT_EQ(step(5.0f), 10.0f);
        EXPECT_EQ(m_player.state, 0u) << "the last repetition plays in its own direction first";
        EXPECT_EQ(m_player.root.repetition, 1);
        EXPECT_TRUE(m_player.root.reversed);
        EXPECT_EQ(step(0.25f), 0.0f);
        EXPECT_EQ(m_player.state, 2u);
    }

    TEST_F(ccPropLibAnimPlayerTest, FinishAppliesTheFinalValues)
    {
        struct Case
        {
            ccEPropLibAnimRepeatMode repeatMode;
            int32_t playCount;
            float finalAlpha;
            int32_t repetition;
        };
        const Case cases[] = {
            {ccEPropLibAnimRepeatMode_NORMAL, 1, 10.0f, 1},
            {ccEPropLibAnimRepeatMode_NORMAL, 2, 10.0f, 2},
            // The second play runs backwards and ends on the first key.
            {ccEPropLibAnimRepeatMode_REVERSED, 2, 0.0f, 2},
            {ccEPropLibAnimRepeatMode_REVERSED, 3, 10.0f, 3},
        };
        for (const Case& c : cases)
        {
            ccPropLibAnimFloat* animation = fade();
            animation->repeatMode = c.repeatMode;
            animation->playCount = c.playCount;
            start(animation);
            step(0.25f);
            m_widget.alpha = kUntouched;
            m_player.finish();
            EXPECT_EQ(m_widget.alpha, c.finalAlpha) << c.repeatMode << " x" << c.playCount;
            EXPECT_EQ(m_player.root.repetition, c.repetition) << c.repeatMode << " x" << c.playCount;
            EXPECT_EQ(m_player.state, 2u);
            EXPECT_EQ(m_player.time, 0.0f);
        }
    }

    TEST_F(ccPropLibAnimPlayerTest, StopWritesNothingAndRestartPlaysAgain)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->playMode = ccEPropLibAnimPlayMode_REVERSED;
        animation->repeatMode = ccEPropLibAnimRepeatMode_REVERSED;
        animation->playCount = 2;
        start(animation);
        step(1.25f);
        EXPECT_EQ(m_player.root.repetition, 1);

        m_widget.alpha = kUntouched;
        m_player.stop();
        EXPECT_EQ(m_widget.alpha, kUntouched);
        EXPECT_EQ(m_player.state, 2u);
        EXPECT_EQ(m_player.time, 0.0f);
        EXPECT_EQ(m_player.root.state, 2u);
        EXPECT_EQ(m_player.root.repetition, 1) << "stopping keeps the count";
        EXPECT_EQ(step(0.25f), kUntouched) << "a stopped player does nothing";

        m_player.restart();
        EXPECT_EQ(m_player.state, 0u);
        EXPECT_EQ(m_player.time, 0.0f);
        EXPECT_EQ(m_player.root.state, 0u);
        EXPECT_EQ(m_player.root.repetition, 0);
        EXPECT_TRUE(m_player.root.reversed);
        EXPECT_EQ(step(0.25f), 7.5f) << "backwards again from the start";
    }

    // ---- Apply modes ----

    TEST_F(ccPropLibAnimPlayerTest, OffsetAddsTheValueCapturedAtTheFirstWrite)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        start(animation);
        EXPECT_EQ(m_player.root.base, nullptr) << "allocated on first need";
        m_widget.alpha = 100.0f;
        ccTestHost::reset();
        m_player.update(0.25f);
        EXPECT_EQ(m_widget.alpha, 102.5f);
        m_widget.alpha = 0.0f;
        m_player.update(0.25f);
        EXPECT_EQ(m_widget.alpha, 105.0f) << "the base is captured once";

        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, 4u);
        EXPECT_EQ(allocations[0].tag, "LibPropAnimation");
        EXPECT_EQ(allocations[0].block, m_player.root.base);
    }

    TEST_F(ccPropLibAnimPlayerTest, PostOffsetAddsTheValueToWhateverTheFieldHolds)
    {
        ccPropLibAnimFloat* animation = fade();
        animation->applyMode = ccEPropLibAnimApplyMode_POST_OFFSET;
        start(animation);
        m_widget.alpha = 100.0f;
        ccTestHost::reset();
        const float expected[] = {102.5f, 107.5f, 115.0f};
        for (float value : expected)
        {
            m_player.update(0.25f);
            EXPECT_EQ(m_widget.alpha, value) << "nothing resets the field, so each update adds again";
        }
        EXPECT_EQ(ccTestHost::allocations().size(), 1u) << "one base block per track";
    }

    TEST_F(ccPropLibAnimPlayerTest, OffsetOfIntegersAndVectors)
    {
        ccPropLibAnimInt* count = counter(1.0f, true);
        count->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        m_widget.count = 7;
        start(count);
        ccTestHost::reset();
        m_player.update(0.5f);
        EXPECT_EQ(m_widget.count, 9);
        ASSERT_EQ(ccTestHost::allocations().size(), 1u);
        EXPECT_EQ(ccTestHost::allocations()[0].size, 4u);

        auto* tint = makeRoot<ccPropLibAnimVector4>("tint");
        tint->applyMode = ccEPropLibAnimApplyMode_POST_OFFSET;
        key(tint, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        key(tint, 1.0f, Vector4(4.0f, 8.0f, 12.0f, 16.0f));
        m_widget.tint = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
        ccTestHost::reset();
        start(tint);
        m_player.update(0.25f);
        EXPECT_EQ(m_widget.tint[0], 2.0f);
        EXPECT_EQ(m_widget.tint[1], 4.0f);
        EXPECT_EQ(m_widget.tint[2], 6.0f);
        EXPECT_EQ(m_widget.tint[3], 8.0f);
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, 16u);
        EXPECT_EQ(ccTestHost::frees().size(), 1u) << "starting again freed the integer track's base";
    }

    // ---- Value kinds and conversions ----

    TEST_F(ccPropLibAnimPlayerTest, FloatConversions)
    {
        struct Case
        {
            ccEPropLibAnimConversion conversion;
            float to;
            float expected;
        };
        const Case cases[] = {
            {ccEPropLibAnimConversion_DEGREE_TO_RAD, 180.0f, 1.5707963f},
            {ccEPropLibAnimConversion_RAD_TO_DEGREE, 2.0f, 57.295776f},
            {ccEPropLibAnimConversion_NONE, 180.0f, 90.0f},
            {ccEPropLibAnimConversion_DEGREE_TO_QUATERNION, 180.0f, kUntouched},
            {ccEPropLibAnimConversion_QUATERNION_TO_EULER, 180.0f, kUntouched},
        };
        for (const Case& c : cases)
        {
            auto* animation = makeRoot<ccPropLibAnimFloat>("alpha");
            animation->conversion = c.conversion;
            key(animation, 0.0f, 0.0f);
            key(animation, 1.0f, c.to);
            start(animation);
            EXPECT_FLOAT_EQ(step(0.5f), c.expected) << "conversion " << c.conversion;
            EXPECT_EQ(step(0.5f) == kUntouched, c.expected == kUntouched) << "playback goes on: conversion " << c.conversion;
            EXPECT_EQ(m_player.state, 2u);
        }
    }

    TEST_F(ccPropLibAnimPlayerTest, IntegersAreWrittenOnlyWithoutConversion)
    {
        const ccEPropLibAnimConversion conversions[] = {ccEPropLibAnimConversion_NONE, ccEPropLibAnimConversion_DEGREE_TO_RAD,
                                                        ccEPropLibAnimConversion_RAD_TO_DEGREE};
        for (ccEPropLibAnimConversion conversion : conversions)
        {
            ccPropLibAnimInt* animation = counter(1.0f, true);
            animation->conversion = conversion;
            m_widget.count = -1;
            start(animation);
            m_player.update(0.625f);
            EXPECT_EQ(m_widget.count, conversion == ccEPropLibAnimConversion_NONE ? 2 : -1) << "2.5 truncated; conversion " << conversion;
        }
    }

    TEST_F(ccPropLibAnimPlayerTest, VectorConversions)
    {
        auto* tint = makeRoot<ccPropLibAnimVector4>("tint");
        tint->conversion = ccEPropLibAnimConversion_DEGREE_TO_RAD;
        key(tint, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        key(tint, 1.0f, Vector4(180.0f, 360.0f, -180.0f, 90.0f));
        start(tint);
        m_player.update(1.0f);
        EXPECT_FLOAT_EQ(m_widget.tint[0], 3.1415927f);
        EXPECT_FLOAT_EQ(m_widget.tint[1], 6.2831853f);
        EXPECT_FLOAT_EQ(m_widget.tint[2], -3.1415927f);
        EXPECT_FLOAT_EQ(m_widget.tint[3], 1.5707963f);

        auto* position = makeRoot<ccPropLibAnimVector3>("position");
        position->conversion = ccEPropLibAnimConversion_RAD_TO_DEGREE;
        key(position, 0.0f, Vector3(0.0f, 0.0f, 0.0f));
        key(position, 1.0f, Vector3(1.0f, -2.0f, 0.5f));
        start(position);
        m_player.update(1.0f);
        EXPECT_FLOAT_EQ(m_widget.position.getX(), 57.295776f);
        EXPECT_FLOAT_EQ(m_widget.position.getY(), -114.59155f);
        EXPECT_FLOAT_EQ(m_widget.position.getZ(), 28.647888f);

        auto* ignored = makeRoot<ccPropLibAnimVector4>("tint");
        ignored->conversion = ccEPropLibAnimConversion_DEGREE_TO_QUATERNION;
        key(ignored, 0.0f, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        key(ignored, 1.0f, Vector4(2.0f, 2.0f, 2.0f, 2.0f));
        m_widget.tint = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
        start(ignored);
        m_player.update(0.5f);
        EXPECT_EQ(m_widget.tint[0], 9.0f) << "four-component vectors have no quaternion conversion";
    }

    TEST_F(ccPropLibAnimPlayerTest, EulerDegreesBecomeAQuaternionAppliedXFirst)
    {
        struct Case
        {
            Vector3 degrees;
            float x, y, z, w;
        };
        const float half = 0.70710677f;
        const Case cases[] = {
            {Vector3(0.0f, 0.0f, 90.0f), 0.0f, 0.0f, half, half},
            {Vector3(90.0f, 0.0f, 0.0f), half, 0.0f, 0.0f, half},
            // qY x qX: the rotation about X first.
            {Vector3(90.0f, 90.0f, 0.0f), 0.5f, 0.5f, -0.5f, 0.5f},
        };
        for (const Case& c : cases)
        {
            auto* animation = makeRoot<ccPropLibAnimVector3>("rotation");
            animation->conversion = ccEPropLibAnimConversion_DEGREE_TO_QUATERNION;
            key(animation, 0.5f, c.degrees);
            start(animation);
            m_player.update(0.0f);
            EXPECT_NEAR(m_widget.rotation.getX(), c.x, 1e-6f);
            EXPECT_NEAR(m_widget.rotation.getY(), c.y, 1e-6f);
            EXPECT_NEAR(m_widget.rotation.getZ(), c.z, 1e-6f);
            EXPECT_NEAR(m_widget.rotation.getW(), c.w, 1e-6f);
        }
        // X by 90 turns y into z, then Y by 90 turns z into x.
        Vector3 turned = Vectormath::Aos::rotate(m_widget.rotation, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_NEAR(turned.getX(), 1.0f, 1e-6f);
        EXPECT_NEAR(turned.getY(), 0.0f, 1e-6f);
        EXPECT_NEAR(turned.getZ(), 0.0f, 1e-6f);
    }

    TEST_F(ccPropLibAnimPlayerTest, BooleansEnumerationsAndStringsTakeTheLowerKey)
    {
        auto* visible = make<ccPropLibAnimBool>("visible");
        key(visible, 0.0f, false);
        key(visible, 0.5f, true);
        key(visible, 1.0f, false);
        auto* align = make<ccPropLibAnimEnum>("align");
        key(align, 0.0f, "LEFT");
        key(align, 0.5f, "CENTER");
        auto* label = make<ccPropLibAnimString>("label");
        key(label, 0.0f, "one");
        key(label, 0.5f, "two");
        start(makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {visible, align, label}));

        m_player.update(0.25f);
        EXPECT_FALSE(m_widget.visible);
        EXPECT_STREQ(m_widget.align.c_str(), "LEFT");
        EXPECT_STREQ(m_widget.label.c_str(), "one");
        m_player.update(0.5f);
        EXPECT_TRUE(m_widget.visible) << "the lower key's value, not a blend";
        EXPECT_STREQ(m_widget.align.c_str(), "CENTER");
        EXPECT_STREQ(m_widget.label.c_str(), "two");
    }

    TEST_F(ccPropLibAnimPlayerTest, BooleansEnumerationsAndStringsNeedNoConversion)
    {
        auto* visible = make<ccPropLibAnimBool>("visible");
        visible->conversion = ccEPropLibAnimConversion_DEGREE_TO_RAD;
        key(visible, 0.5f, true);
        auto* align = make<ccPropLibAnimEnum>("align");
        align->conversion = ccEPropLibAnimConversion_RAD_TO_DEGREE;
        key(align, 0.5f, "LEFT");
        auto* label = make<ccPropLibAnimString>("label");
        label->conversion = ccEPropLibAnimConversion_DEGREE_TO_QUATERNION;
        key(label, 0.5f, "one");
        start(makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {visible, align, label}));
        m_player.update(0.0f);
        EXPECT_FALSE(m_widget.visible);
        EXPECT_EQ(m_widget.align.c_str(), nullptr);
        EXPECT_EQ(m_widget.label.c_str(), nullptr);
    }

    TEST_F(ccPropLibAnimPlayerTest, ColorStatesAreResolvedBlendedAndPacked)
    {
        auto* animation = makeRoot<ccPropLibAnimColorState>("color");
        key(animation, 0.0f, "red");
        key(animation, 1.0f, "blue");
        m_player.resolveColorState = resolveColorState;
        start(animation);
        m_player.update(0.5f);
        // (127.5, 0, 127.5, 255) truncated and packed with the first component in the high byte.
        EXPECT_EQ(uint32_t(m_widget.color), 0x7F007FFFu);

        ASSERT_EQ(m_recorder.colors.size(), 2u) << "the lower and the upper key";
        EXPECT_EQ(m_recorder.colors[0].state, "red");
        EXPECT_EQ(m_recorder.colors[1].state, "blue");
        for (const Recorder::ColorCall& call : m_recorder.colors)
        {
            EXPECT_EQ(call.object, &m_widget);
            EXPECT_EQ(call.classType, m_widgetClass);
            EXPECT_EQ(call.field, m_widgetClass->findField("color", false));
            EXPECT_EQ(call.type, "color");
        }

        m_player.update(0.5f);
        EXPECT_EQ(uint32_t(m_widget.color), 0x0000FFFFu) << "blue alone at the last key";
    }

    TEST_F(ccPropLibAnimPlayerTest, ColorResolverMayRedirectTheTrack)
    {
        auto* animation = makeRoot<ccPropLibAnimColorState>("tintState");
        key(animation, 0.0f, "blue");
        key(animation, 1.0f, "unknown");
        animation->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        m_player.resolveColorState = resolveColorState;
        m_recorder.colorField = m_widgetClass->findField("count", false);
        m_widget.count = 1;
        start(animation);
        EXPECT_EQ(m_player.root.field, nullptr) << "the class has no field \"tintState\"";
        m_player.update(0.5f);
        EXPECT_EQ(m_player.root.field, m_recorder.colorField) << "what the resolver stores stays in the track";
        // Blue blended halfway toward an unknown (zero) colour: (0, 0, 127.5, 127.5), plus the base 1.
        EXPECT_EQ(m_widget.count, (127 << 8) + 127 + 1);
    }

    TEST_F(ccPropLibAnimPlayerTest, ColorStatesWithoutResolverWriteNothing)
    {
        auto* animation = makeRoot<ccPropLibAnimColorState>("color");
        key(animation, 0.0f, "red");
        key(animation, 1.0f, "blue");
        m_widget.color = 5;
        start(animation);
        m_player.update(0.5f);
        EXPECT_EQ(m_widget.color, 5) << "no resolver: no colour, nothing written";
        m_player.update(0.5f);
        EXPECT_EQ(m_player.state, 2u) << "playback goes on to the end";
    }

    TEST_F(ccPropLibAnimPlayerTest, ColorStatesNeedNoConversion)
    {
        auto* animation = makeRoot<ccPropLibAnimColorState>("color");
        animation->conversion = ccEPropLibAnimConversion_DEGREE_TO_RAD;
        key(animation, 0.5f, "red");
        m_player.resolveColorState = resolveColorState;
        m_widget.color = 5;
        start(animation);
        m_player.update(0.0f);
        EXPECT_EQ(m_widget.color, 5);
        EXPECT_EQ(m_recorder.colors.size(), 2u) << "the key stands in for lower and upper, and each is resolved";
    }

    TEST_F(ccPropLibAnimPlayerTest, FieldsThatCannotBeWrittenLetPlaybackGoOn)
    {
        const char* types[] = {"missing", "inner", ""};
        for (const char* type : types)
        {
            auto* animation = makeRoot<ccPropLibAnimInt>(type);
            animation->applyMode = ccEPropLibAnimApplyMode_OFFSET;
            key(animation, 0.0f, 5);
            key(animation, 1.0f, 9);
            start(animation);
            ccTestHost::reset();
            m_player.update(0.5f);
            EXPECT_EQ(m_widget.inner.a, 0) << type;
            EXPECT_EQ(m_widget.count, 0) << type;
            EXPECT_TRUE(ccTestHost::allocations().empty()) << "no base for a field that is never written: " << type;
            m_player.update(0.5f);
            EXPECT_EQ(m_player.state, 2u) << type;
        }
        EXPECT_EQ(m_widgetClass->findField("inner", false)->type.type->getKind(), ccEReflectedTypeKind_Class);
    }

    // An animation whose "type" names a field of another type than the value it writes would read or write
    // past one of the two values. The track refuses the field when it is built, with a warning naming the
    // animation and the field; it then writes nothing, and playback goes on.
    TEST_F(ccPropLibAnimPlayerTest, AFieldOfAnotherTypeIsRefusedWithAWarning)
    {
        auto* floatOnVector = makeRoot<ccPropLibAnimFloat>("tint", "fadeTint");
        floatOnVector->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        key(floatOnVector, 0.0f, 1.0f);
        key(floatOnVector, 1.0f, 2.0f);
        auto* floatOnVector3 = makeRoot<ccPropLibAnimFloat>("position", "fadePosition");
        key(floatOnVector3, 0.0f, 1.0f);
        key(floatOnVector3, 1.0f, 2.0f);
        auto* vectorOnFloat = makeRoot<ccPropLibAnimVector4>("alpha", "tintAlpha");
        key(vectorOnFloat, 0.0f, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        key(vectorOnFloat, 1.0f, Vector4(5.0f, 6.0f, 7.0f, 8.0f));
        auto* vectorOnInt = makeRoot<ccPropLibAnimVector3>("count", "moveCount");
        vectorOnInt->applyMode = ccEPropLibAnimApplyMode_POST_OFFSET;
        key(vectorOnInt, 0.0f, Vector3(1.0f, 2.0f, 3.0f));
        key(vectorOnInt, 1.0f, Vector3(4.0f, 5.0f, 6.0f));
        auto* intOnFloat = makeRoot<ccPropLibAnimInt>("alpha", "countAlpha");
        key(intOnFloat, 0.0f, 1);
        key(intOnFloat, 1.0f, 9);
        auto* boolOnString = makeRoot<ccPropLibAnimBool>("label", "showLabel");
        key(boolOnString, 0.0f, true);
        key(boolOnString, 1.0f, false);
        auto* enumOnInt = makeRoot<ccPropLibAnimEnum>("count", "alignCount");
        key(enumOnInt, 0.0f, "LEFT");
        key(enumOnInt, 1.0f, "RIGHT");
        auto* stringOnBool = makeRoot<ccPropLibAnimString>("visible", "labelVisible");
        key(stringOnBool, 0.0f, "one");
        key(stringOnBool, 1.0f, "two");
        auto* colorOnVector = makeRoot<ccPropLibAnimColorState>("tint", "stateTint");
        colorOnVector->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        key(colorOnVector, 0.0f, "red");
        key(colorOnVector, 1.0f, "blue");
        m_player.resolveColorState = resolveColorState;

        struct Case
        {
            const ccPropLibAnimation* animation;
            const char* message;
        };
        const Case cases[] = {
            {floatOnVector, "Property animation \"fadeTint\" (anim_float) cannot drive the field \"tint\" of type \"Vector4\": it writes "
                            "a float; the field is left alone"},
            {floatOnVector3, "Property animation \"fadePosition\" (anim_float) cannot drive the field \"position\" of type \"Vector3\": "
                             "it writes a float; the field is left alone"},
            {vectorOnFloat, "Property animation \"tintAlpha\" (anim_vector4) cannot drive the field \"alpha\" of type \"float\": it "
                            "writes four floats; the field is left alone"},
            {vectorOnInt, "Property animation \"moveCount\" (anim_vector3) cannot drive the field \"count\" of type \"int\": it writes "
                          "four floats; the field is left alone"},
            {intOnFloat, "Property animation \"countAlpha\" (anim_int) cannot drive the field \"alpha\" of type \"float\": it writes a "
                         "32-bit integer; the field is left alone"},
            {boolOnString, "Property animation \"showLabel\" (bool) cannot drive the field \"label\" of type \"ccString\": it writes a "
                           "boolean; the field is left alone"},
            {enumOnInt, "Property animation \"alignCount\" (enum) cannot drive the field \"count\" of type \"int\": it writes a "
                        "ccString; the field is left alone"},
            {stringOnBool, "Property animation \"labelVisible\" (string) cannot drive the field \"visible\" of type \"bool\": it writes "
                           "a ccString; the field is left alone"},
            {colorOnVector, "Property animation \"stateTint\" (anim_color_state) cannot drive the field \"tint\" of type \"Vector4\": "
                            "it writes a 32-bit integer; the field is left alone"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.animation->id.c_str());
            m_widget.alpha = 0.5f;
            m_widget.count = 3;
            m_widget.tint = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
            m_widget.position = Vector3(7.0f, 7.0f, 7.0f);
            alignas(Widget) unsigned char before[sizeof(Widget)];
            std::memcpy(before, static_cast<void*>(&m_widget), sizeof(Widget));
            ccTestHost::reset();

            start(c.animation);
            EXPECT_EQ(m_player.state, 0u) << "the animation plays";
            EXPECT_EQ(m_player.root.field, nullptr) << "the field is refused";
            std::vector<ccTestHost::ErrorCall> errors = ccTestHost::errors();
            EXPECT_EQ(errors.size(), 1u);
            if (!errors.empty())
            {
                EXPECT_EQ(errors[0].type, ccEErrorType_Warning);
                EXPECT_EQ(errors[0].category, ccEErrorCategory_Common);
                EXPECT_EQ(errors[0].file, "Common/CommonCore/ccPropLibAnimPlayer");
                EXPECT_EQ(errors[0].message, c.message);
            }

            m_player.update(0.5f);
            m_player.update(0.5f);
            EXPECT_EQ(m_player.state, 2u) << "playback went on to the end";
            EXPECT_EQ(std::memcmp(before, static_cast<void*>(&m_widget), sizeof(Widget)), 0) << "nothing was written";
            EXPECT_TRUE(ccTestHost::allocations().empty()) << "no base block for a refused field";
            EXPECT_EQ(ccTestHost::errors().size(), 1u) << "one warning, when the track is built";
        }
    }

    // A misspelt "type" in a library file is enough: the animation read from it is refused as one built in code.
    TEST_F(ccPropLibAnimPlayerTest, AnAnimationReadFromALibraryIsRefusedAFieldOfAnotherType)
    {
        ccLibTest::Element document;
        ccLibTest::Element& keyFrames =
            document.child("anim_float").attr("id", "pulse").attr("type", "tint").attr("applyMode", "OFFSET").child("keyFrames");
        keyFrames.child("key").attr("time", "0").attr("value", "1.5");
        keyFrames.child("key").attr("time", "1").attr("value", "2.5");
        ccLinearAllocator image;
        ccLibLoadState state{&image, nullptr, nullptr};
        ccLibXmlDeserializer reader(ccLibTest::makeDocument(document), true);
        reader.setLoadState(&state);
        auto* animation = static_cast<ccPropLibAnimFloat*>(reader.readObject(&ccPropLibAnimFloat::s_libType));
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->keyFrames.size(), 2u);

        m_widget.tint = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
        ccTestHost::reset();
        start(animation);
        m_player.update(0.5f);
        EXPECT_EQ(m_widget.tint[0], 9.0f);
        EXPECT_EQ(m_widget.tint[3], 9.0f);
        EXPECT_TRUE(ccTestHost::allocations().empty()) << "no base block";
        std::vector<ccTestHost::ErrorCall> errors = ccTestHost::errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message,
                  "Property animation \"pulse\" (anim_float) cannot drive the field \"tint\" of type \"Vector4\": it writes a float; the "
                  "field is left alone");
        m_player = ccPropLibAnimPlayer();
        image.clear();
    }

    // A field the colour resolver puts in the track is bound the same way: one of another type is refused
    // before anything is written to it.
    TEST_F(ccPropLibAnimPlayerTest, AFieldOfAnotherTypeFromTheColorResolverIsRefused)
    {
        auto* animation = makeRoot<ccPropLibAnimColorState>("color", "glow");
        key(animation, 0.0f, "red");
        key(animation, 1.0f, "blue");
        m_player.resolveColorState = resolveColorState;
        m_recorder.colorField = m_widgetClass->findField("tint", false);
        m_widget.tint = Vector4(9.0f, 9.0f, 9.0f, 9.0f);
        m_widget.color = 5;
        start(animation);
        EXPECT_EQ(m_player.root.field, m_widgetClass->findField("color", false)) << "the animation's own field holds an integer";
        ccTestHost::reset();
        m_player.update(0.5f);
        EXPECT_EQ(m_player.root.field, nullptr);
        EXPECT_EQ(m_widget.tint[0], 9.0f);
        EXPECT_EQ(m_widget.tint[3], 9.0f);
        EXPECT_EQ(m_widget.color, 5);
        ASSERT_EQ(ccTestHost::errors().size(), 1u) << "one warning for the update's binding";
        EXPECT_EQ(ccTestHost::errors()[0].message,
                  "Property animation \"glow\" (anim_color_state) cannot drive the field \"tint\" of type \"Vector4\": it writes a "
                  "32-bit integer; the field is left alone");

        // A resolver that puts a field of the right type in the track is followed.
        m_recorder.colorField = m_widgetClass->findField("count", false);
        m_player.update(0.25f);
        EXPECT_EQ(m_player.root.field, m_recorder.colorField);
        EXPECT_NE(m_widget.count, 0);
        EXPECT_EQ(ccTestHost::errors().size(), 1u);
    }

    TEST_F(ccPropLibAnimPlayerTest, FieldsOfParentClassesAreFound)
    {
        ccPropLibAnimFloat* animation = fade();
        m_player.start(&m_panel, animation, m_panelClass);
        EXPECT_EQ(m_player.root.field, m_widgetClass->findField("alpha", false));
        m_player.update(0.5f);
        EXPECT_EQ(m_panel.widget.alpha, 5.0f);
    }

    // ---- Callbacks ----

    TEST_F(ccPropLibAnimPlayerTest, WithoutPivotSetterTheAnimationStillFinishes)
    {
        ccPropLibAnimFloat* animation = fade();
        ASSERT_EQ(animation->pivot, 20u) << "the default pivot";
        start(animation);
        EXPECT_EQ(step(0.5f), 5.0f);
        EXPECT_EQ(step(0.5f), 10.0f);
        EXPECT_EQ(m_player.state, 2u) << "the pivot step is skipped, not the rest of the update";
    }

    TEST_F(ccPropLibAnimPlayerTest, PivotOfTheRootAnimationIsAppliedToEachWrittenObject)
    {
        ccPropLibAnimFloat* alpha = fade(false);
        ccPropLibAnimInt* count = counter();
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {alpha, count});
        set->pivot = ccEPropLibAnimPivot_HORI_LEFT | ccEPropLibAnimPivot_VERTI_TOP;
        m_player.applyPivot = applyPivot;
        start(set);
        m_player.update(0.5f);
        ASSERT_EQ(m_recorder.pivots.size(), 2u) << "once per typed track and update";
        for (const Recorder::PivotCall& call : m_recorder.pivots)
        {
            EXPECT_EQ(call.object, &m_widget);
            EXPECT_EQ(call.pivot, 9u) << "the root's pivot, not the children's default 20";
        }

        set->pivot = 0;
        m_recorder.pivots.clear();
        m_player.update(0.25f);
        EXPECT_TRUE(m_recorder.pivots.empty()) << "pivot 0 is not applied";
        EXPECT_EQ(m_widget.alpha, 7.5f);
    }

    TEST_F(ccPropLibAnimPlayerTest, PathsAreResolvedFromTheCurrentObject)
    {
        ccPropLibAnimFloat* alpha = fade(false);
        ccLibTypes::s_setString(&alpha->path, "button");
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {alpha});
        ccLibTypes::s_setString(&set->path, "panel");
        m_player.resolvePath = resolvePath;
        m_recorder.pathObject = &m_other;
        m_recorder.pathClass = m_widgetClass;
        start(set);
        ASSERT_EQ(m_recorder.paths.size(), 2u);
        EXPECT_EQ(m_recorder.paths[0].path, "panel");
        EXPECT_EQ(m_recorder.paths[0].object, &m_widget);
        EXPECT_EQ(m_recorder.paths[1].path, "button");
        EXPECT_EQ(m_recorder.paths[1].object, &m_other) << "a child starts from its set's resolved object";
        m_player.update(0.5f);
        EXPECT_EQ(m_other.alpha, 5.0f);
        EXPECT_EQ(m_widget.alpha, kUntouched);
    }

    TEST_F(ccPropLibAnimPlayerTest, AnimationWithoutPathNeedsNoResolver)
    {
        ccPropLibAnimFloat* animation = fade();
        m_player.resolvePath = resolvePath;
        start(animation);
        EXPECT_TRUE(m_recorder.paths.empty());
        EXPECT_EQ(step(0.5f), 5.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, UnresolvedPathLeavesThePlayerStopped)
    {
        struct Case
        {
            bool withResolver;
            bool childPath;
        };
        const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
        for (const Case& c : cases)
        {
            ccPropLibAnimFloat* alpha = fade(false);
            ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {counter(), alpha});
            ccLibTypes::s_setString(c.childPath ? &alpha->path : &set->path, "nowhere");
            m_player.resolvePath = c.withResolver ? resolvePath : nullptr;
            m_recorder.pathResult = false;
            m_recorder.paths.clear();
            start(set);
            EXPECT_EQ(m_player.state, 2u) << "resolver " << c.withResolver << ", child " << c.childPath;
            EXPECT_EQ(m_recorder.paths.size(), c.withResolver ? 1u : 0u) << "an empty resolver is never called";
            EXPECT_EQ(step(0.5f), kUntouched);
            EXPECT_EQ(m_widget.count, 0);
        }
    }

    // ---- Sets, links and sub-animations ----

    TEST_F(ccPropLibAnimPlayerTest, SimultaneousSetPlaysItsChildrenTogether)
    {
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {fade(false), counter(2.0f)});
        start(set);
        EXPECT_EQ(m_player.root.duration, 2.0f) << "the longest child";
        ASSERT_EQ(m_player.root.children.size(), 2u);
        EXPECT_EQ(m_player.root.field, nullptr) << "sets write no field";
        EXPECT_EQ(step(0.5f), 5.0f);
        EXPECT_EQ(m_widget.count, 1);
        EXPECT_EQ(step(0.5f), 10.0f);
        EXPECT_EQ(m_widget.count, 2);
        EXPECT_EQ(m_player.root.children[0].state, 2u);
        EXPECT_EQ(step(1.0f), kUntouched) << "the finished child stays finished";
        EXPECT_EQ(m_widget.count, 4);
        EXPECT_EQ(m_player.state, 2u);
    }

    TEST_F(ccPropLibAnimPlayerTest, SequentialSetPlaysItsChildrenOneAfterTheOther)
    {
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SEQUENTIAL, {fade(false), counter()});
        set->playCount = 2;
        start(set);
        EXPECT_EQ(m_player.root.duration, 2.0f);

        struct Step
        {
            float alpha;
            int32_t count;
        };
        // Updates of 0.25 s: the fade, then the counter; one update after both have finished and the
        // set's period has elapsed, the children restart for the second play.
        const Step steps[] = {{2.5f, 0}, {5, 0}, {7.5f, 0}, {10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4},
                              {10, 4},   {5, 4}, {7.5f, 4}, {10, 4}, {10, 1}, {10, 2}, {10, 3}, {10, 4}};
        for (int i = 0; i < 16; ++i)
        {
            m_player.update(0.25f);
            EXPECT_EQ(m_widget.alpha, steps[i].alpha) << "update " << i;
            EXPECT_EQ(m_widget.count, steps[i].count) << "update " << i;
            if (i == 8)
            {
                EXPECT_EQ(m_player.root.repetition, 1);
                EXPECT_EQ(m_player.root.children[0].state, 0u) << "restarted";
                EXPECT_EQ(m_player.root.children[1].state, 0u) << "restarted";
            }
        }
        EXPECT_EQ(m_player.state, 0u);
        m_player.update(0.25f);
        EXPECT_EQ(m_player.state, 2u);
    }

    TEST_F(ccPropLibAnimPlayerTest, ReversedSequentialSetPlaysItsChildrenBackwardsFromTheLast)
    {
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SEQUENTIAL, {fade(false), counter()});
        set->playMode = ccEPropLibAnimPlayMode_REVERSED;
        start(set);
        EXPECT_TRUE(m_player.root.children[0].reversed) << "a child runs backwards inside a backward parent";
        EXPECT_TRUE(m_player.root.children[1].reversed);
        EXPECT_EQ(step(0.25f), kUntouched);
        EXPECT_EQ(m_widget.count, 3) << "the counter first, backwards";
        step(0.75f);
        EXPECT_EQ(step(0.25f), 7.5f) << "then the fade, backwards";
    }

    TEST_F(ccPropLibAnimPlayerTest, ChildDirectionIsItsOwnInvertedByItsParent)
    {
        ccPropLibAnimFloat* forward = fade(false);
        ccPropLibAnimFloat* backward = fade(false);
        backward->playMode = ccEPropLibAnimPlayMode_REVERSED;
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {forward, backward});
        start(set);
        EXPECT_FALSE(m_player.root.children[0].reversed);
        EXPECT_TRUE(m_player.root.children[1].reversed);
        set->playMode = ccEPropLibAnimPlayMode_REVERSED;
        start(set);
        EXPECT_TRUE(m_player.root.children[0].reversed);
        EXPECT_FALSE(m_player.root.children[1].reversed);
    }

    TEST_F(ccPropLibAnimPlayerTest, ManyChildrenGrowTheTrackVector)
    {
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {});
        for (int i = 0; i < 8; ++i)
            set->animations.push_back(make<ccPropLibAnimInt>("missing"), &ccPropLibAnimation::s_libType);
        ccPropLibAnimFloat* last = fade(false);
        last->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        set->animations.push_back(last, &ccPropLibAnimation::s_libType);
        m_widget.alpha = 1.0f;
        start(set);
        ASSERT_EQ(m_player.root.children.size(), 9u);
        EXPECT_EQ(m_player.root.children.capacity(), 16u) << "doubling from 8";
        for (const ccPropLibAnimTrack& child : m_player.root.children)
            EXPECT_EQ(child.player, &m_player);
        m_player.update(0.5f);
        EXPECT_EQ(m_widget.alpha, 6.0f);
    }

    TEST_F(ccPropLibAnimPlayerTest, ComputedDurations)
    {
        // A: one second of keys, 0.5 s delay, played twice: 3 s. B: "duration" 2 s.
        auto build = [this](ccEPropLibAnimSetMode mode)
        {
            ccPropLibAnimFloat* a = fade(false);
            a->startTime = 0.5f;
            a->playCount = 2;
            ccPropLibAnimInt* b = counter(5.0f);
            b->duration = 2.0f;
            return makeSet(mode, {a, b});
        };
        struct Case
        {
            ccEPropLibAnimSetMode mode;
            float duration;
        };
        const Case cases[] = {
            {ccEPropLibAnimSetMode_SEQUENTIAL, 5.0f}, {ccEPropLibAnimSetMode_SIMULTANEOUS, 3.0f}, {ccEPropLibAnimSetMode_SUB_ANIM, 0.0f}};
        for (const Case& c : cases)
        {
            start(build(c.mode));
            EXPECT_EQ(m_player.root.duration, c.duration) << "mode " << c.mode;
            EXPECT_EQ(m_player.root.children[0].duration, 1.0f);
            EXPECT_EQ(m_player.root.children[1].duration, 2.0f);
        }

        ccPropLibAnimationSet* given = build(ccEPropLibAnimSetMode_SEQUENTIAL);
        given->duration = 0.75f;
        start(given);
        EXPECT_EQ(m_player.root.duration, 0.75f) << "a given duration wins";

        ccPropLibAnimFloat* endless = fade(false);
        endless->playCount = -1;
        start(makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {counter(), endless}));
        EXPECT_EQ(m_player.root.duration, kMaxFloat) << "an endless child makes the set endless";

        auto* plain = makeRoot<ccPropLibAnimation>();
        start(plain);
        EXPECT_EQ(m_player.root.duration, -1.0f) << "a plain animation has no length";
    }

    TEST_F(ccPropLibAnimPlayerTest, LinkPlaysTheLinkedAnimation)
    {
        ccLibPointerArray<ccPropLibAnimation> library;
        ccPropLibAnimFloat* target = make<ccPropLibAnimFloat>("alpha", "fade");
        key(target, 0.0f, 0.0f);
        key(target, 2.0f, 10.0f);
        ccLibTypes::s_setString(&target->path, "not resolved: only the link's own path is");
        library.push_back(target, &ccPropLibAnimation::s_libType);
        auto* link = make<ccPropLibAnimationLink>(nullptr, "fade");
        link->playCount = 5;
        ccLibTypes::s_setString(&link->path, "child");
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SEQUENTIAL, {link}, false);
        set->id.set("intro");
        library.push_back(set, &ccPropLibAnimation::s_libType);
        resolveLinks(library, nullptr);
        ASSERT_EQ(link->animationRef.m_pointer, target);

        m_player.resolvePath = resolvePath;
        m_recorder.pathObject = &m_other;
        m_recorder.pathClass = m_widgetClass;
        start(set);
        EXPECT_EQ(m_player.root.duration, 2.0f) << "the link counts as its target";
        ASSERT_EQ(m_recorder.paths.size(), 1u);
        EXPECT_EQ(m_recorder.paths[0].path, "child");
        const ccPropLibAnimTrack& track = m_player.root.children[0];
        EXPECT_EQ(track.animation, target) << "the track plays the linked animation, never the link";
        EXPECT_EQ(track.duration, 2.0f);
        m_player.update(1.0f);
        EXPECT_EQ(m_other.alpha, 5.0f);
        m_player.update(1.0f);
        m_player.update(0.25f);
        EXPECT_EQ(m_player.state, 2u) << "the target's single play, not the link's five";

        library.resize(0, &ccPropLibAnimation::s_libType);
    }

    TEST_F(ccPropLibAnimPlayerTest, UnresolvedLinkPlaysNothingAndFinishStillEnds)
    {
        auto* link = makeRoot<ccPropLibAnimationLink>(nullptr, "missing");
        start(link);
        EXPECT_EQ(m_player.state, 0u);
        EXPECT_EQ(m_player.root.animation, nullptr);
        EXPECT_EQ(m_player.root.duration, -1.0f);
        m_player.update(1.0f);
        EXPECT_EQ(m_player.state, 0u) << "nothing advances it";
        m_player.finish();
        EXPECT_EQ(m_player.state, 2u);
        EXPECT_EQ(m_player.root.state, 2u);
    }

    TEST_F(ccPropLibAnimPlayerTest, FindSubAnimation)
    {
        ccPropLibAnimFloat* fadeIn = fade(false);
        fadeIn->id.set("fadeIn");
        ccPropLibAnimInt* count = counter();
        count->id.set("count");
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {fadeIn, count});
        EXPECT_EQ(m_player.findSubAnimation("count"), 0xFFFFFFFFu) << "no animation yet";
        start(set);
        struct Case
        {
            const char* name;
            uint32_t index;
        };
        const Case cases[] = {{"fadeIn", 0}, {"count", 1}, {"Count", 0xFFFFFFFF}, {"missing", 0xFFFFFFFF}, {"", 0xFFFFFFFF}};
        for (const Case& c : cases)
            EXPECT_EQ(m_player.findSubAnimation(c.name), c.index) << c.name;

        set->mode = ccEPropLibAnimSetMode_SIMULTANEOUS;
        EXPECT_EQ(m_player.findSubAnimation("count"), 0xFFFFFFFFu) << "only a SUB_ANIM set has sub-animations";
        start(fade());
        EXPECT_EQ(m_player.findSubAnimation("fadeIn"), 0xFFFFFFFFu);
        start(makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {}));
        EXPECT_EQ(m_player.findSubAnimation(""), 0xFFFFFFFFu);
    }

    TEST_F(ccPropLibAnimPlayerTest, SubAnimationPlaysTheSelectedChildOnly)
    {
        ccPropLibAnimFloat* fadeIn = fade(false);
        fadeIn->id.set("fadeIn");
        ccPropLibAnimInt* count = counter();
        count->id.set("count");
        start(makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {fadeIn, count}));

        m_player.root.subIndex = int32_t(m_player.findSubAnimation("count"));
        m_player.stop();
        m_player.restart();
        EXPECT_EQ(step(0.5f), kUntouched);
        EXPECT_EQ(m_widget.count, 2);
        EXPECT_EQ(step(0.5f), kUntouched);
        EXPECT_EQ(m_widget.count, 4);
        EXPECT_EQ(m_player.root.children[1].state, 2u);
        EXPECT_TRUE(m_player.root.isActive()) << "the set is active while any child is";
        EXPECT_EQ(m_player.state, 0u) << "the set's own length is 0: it plays until its owner ends it";
        m_player.finish();
        EXPECT_FALSE(m_player.root.isActive());
    }

    TEST_F(ccPropLibAnimPlayerTest, SubAnimationSetWithoutSelectionFinishesAtTheFirstUpdate)
    {
        start(makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {fade(false), counter()}));
        EXPECT_EQ(m_player.root.subIndex, -1);
        EXPECT_EQ(step(0.25f), kUntouched);
        EXPECT_EQ(m_widget.count, 0);
        EXPECT_EQ(m_player.root.state, 2u);
        EXPECT_EQ(m_player.state, 2u);
        m_player.finish();
        EXPECT_EQ(m_player.state, 2u) << "finishing a set whose children never ran ends";
    }

    // ---- Progress ----

    TEST_F(ccPropLibAnimPlayerTest, Progress)
    {
        ccPropLibAnimInt* count = counter(2.0f, true);
        start(count);
        m_player.update(0.5f);
        EXPECT_EQ(m_player.getProgress(), 0.25f);
        count->duration = 4.0f;
        EXPECT_EQ(m_player.getProgress(), 0.125f) << "the animation's own duration first";
        m_player.stop();
        EXPECT_EQ(m_player.getProgress(), -1.0f) << "not playing";

        start(makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {counter()}));
        EXPECT_EQ(m_player.getProgress(), -1.0f) << "zero duration";
        start(makeRoot<ccPropLibAnimation>());
        EXPECT_EQ(m_player.getProgress(), -2.0f) << "unknown duration";

        ccPropLibAnimFloat* endless = fade(false);
        endless->playCount = -1;
        start(makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {endless}));
        m_player.update(1.0f);
        float progress = m_player.getProgress();
        EXPECT_GT(progress, 0.0f) << "an endless set: time / the largest float";
        EXPECT_LT(progress, 1e-30f);
    }

    // ---- Track states ----

    TEST_F(ccPropLibAnimPlayerTest, ActiveAndWaitingTracks)
    {
        ccPropLibAnimationSet* subAnim = makeSet(ccEPropLibAnimSetMode_SUB_ANIM, {});
        ccPropLibAnimationSet* sequential = makeSet(ccEPropLibAnimSetMode_SEQUENTIAL, {});
        struct Case
        {
            const ccPropLibAnimation* animation;
            uint32_t state;
            uint32_t childStates[2];
            bool active;
            bool waiting;
        };
        const Case cases[] = {
            {sequential, 0, {2, 2}, true, false}, {sequential, 2, {0, 1}, false, false}, {sequential, 1, {2, 2}, true, true},
            {subAnim, 2, {2, 0}, true, false},    {subAnim, 0, {2, 2}, false, false},    {subAnim, 2, {1, 2}, true, true},
            {nullptr, 1, {2, 2}, true, true},
        };
        for (const Case& c : cases)
        {
            ccPropLibAnimTrack track;
            track.animation = c.animation;
            track.state = c.state;
            for (uint32_t childState : c.childStates)
                track.children.append()->state = childState;
            EXPECT_EQ(track.isActive(), c.active) << (c.animation == subAnim) << " " << c.state;
            EXPECT_EQ(track.isWaiting(), c.waiting) << (c.animation == subAnim) << " " << c.state;
        }

        ccPropLibAnimTrack nested;
        nested.animation = subAnim;
        ccPropLibAnimTrack* inner = nested.children.append();
        inner->animation = subAnim;
        inner->children.append()->state = 1;
        EXPECT_TRUE(nested.isActive()) << "recursively";
        EXPECT_TRUE(nested.isWaiting()) << "recursively";
    }

    TEST_F(ccPropLibAnimPlayerTest, SetStateReachesEveryDescendant)
    {
        ccPropLibAnimFloat* backward = fade(false);
        backward->playMode = ccEPropLibAnimPlayMode_REVERSED;
        start(makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {makeSet(ccEPropLibAnimSetMode_SEQUENTIAL, {backward}, false)}));
        ccPropLibAnimTrack& leaf = m_player.root.children[0].children[0];
        leaf.repetition = 3;
        leaf.reversed = false;

        m_player.root.setState(2);
        EXPECT_EQ(leaf.state, 2u);
        EXPECT_EQ(leaf.repetition, 3) << "finishing keeps the count";
        EXPECT_FALSE(leaf.reversed);

        m_player.root.setState(0);
        EXPECT_EQ(leaf.state, 0u);
        EXPECT_EQ(leaf.repetition, 0);
        EXPECT_TRUE(leaf.reversed) << "its own play mode, whatever its parents";
        EXPECT_EQ(m_player.root.children[0].state, 0u);
    }

    // ---- Lifetime ----

    TEST_F(ccPropLibAnimPlayerTest, MovedPlayerKeepsItsTracksBound)
    {
        ccPropLibAnimationSet* set = makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {fade(false)});
        m_player.applyPivot = applyPivot;
        start(set);
        ccPropLibAnimPlayer moved(std::move(m_player));
        EXPECT_EQ(moved.root.player, &moved);
        EXPECT_EQ(moved.root.children[0].player, &moved);
        moved.update(0.5f);
        EXPECT_EQ(m_widget.alpha, 5.0f);
        EXPECT_EQ(m_recorder.pivots.size(), 1u) << "the moved player's callbacks";
        EXPECT_EQ(m_player.root.children.size(), 0u);
    }

    TEST_F(ccPropLibAnimPlayerTest, StartingAgainFreesEveryBaseBlock)
    {
        ccPropLibAnimFloat* alpha = fade(false);
        alpha->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        ccPropLibAnimInt* count = counter();
        count->applyMode = ccEPropLibAnimApplyMode_POST_OFFSET;
        ccPropLibAnimFloat* root = fade();
        root->applyMode = ccEPropLibAnimApplyMode_OFFSET;
        start(makeSet(ccEPropLibAnimSetMode_SIMULTANEOUS, {alpha, count}));
        m_player.update(0.5f);
        int64_t live = ccTestHost::liveBlocks();
        start(root);
        m_player.update(0.5f);
        EXPECT_EQ(ccTestHost::liveBlocks(), live - 2 + 1) << "the two children's bases freed, the root's made";
        start(root);
        EXPECT_EQ(m_player.root.base, nullptr);
    }
}
