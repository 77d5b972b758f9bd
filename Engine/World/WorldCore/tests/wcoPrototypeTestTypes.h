// Small reflected classes for the prototype, archive and diff tests, their registration over the common
// value types, and a fixture that owns a registry and the prototype node pools.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace PrototypeTest
{
    using namespace CommonCore;

    constexpr uint32_t kLeafId = 0x51A70001;
    constexpr uint32_t kShapeId = 0x51A70002;
    constexpr uint32_t kCircleId = 0x51A70003;
    constexpr uint32_t kSquareId = 0x51A70004;
    constexpr uint32_t kEmptyId = 0x51A70005;
    constexpr uint32_t kHolderId = 0x51A70006;
    constexpr uint32_t kChainId = 0x51A70007;
    constexpr uint32_t kSecretId = 0x51A70008;
    constexpr uint32_t kBagId = 0x51A70009;
    constexpr uint32_t kTaggedId = 0x51A7000A;
    constexpr uint32_t kSlotId = 0x51A7000B;
    constexpr uint32_t kNestId = 0x51A7000C;

    template <typename T>
    void destroyObject(T* object)
    {
        if (object != nullptr)
        {
            object->~T();
            memoryFree(object, kReflectionSourceFile, __LINE__);
        }
    }

    template <typename T>
    T* createObject()
    {
        void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
        return ::new (block) T();
    }

    struct Leaf
    {
        int value = 0;
        ccString name;
    };

    struct Shape
    {
        virtual ~Shape() = default;
        virtual const ccReflectedClassInfo* getReflectedClass() const;
        int sides = 0;
    };

    struct Circle : Shape
    {
        const ccReflectedClassInfo* getReflectedClass() const override;
        float radius = 0.0f;
    };

    struct Square : Shape
    {
        const ccReflectedClassInfo* getReflectedClass() const override;
        float edge = 0.0f;
    };

    struct Empty
    {
    };

    // Owns the objects its pointers hold.
    struct Holder
    {
        Holder() = default;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder()
        {
            destroyObject(shape);
            for (Leaf* owned : leaves)
                destroyObject(owned);
        }

        int count = 0;
        float ratio = 0.0f;
        ccString label;
        int hidden = 0;
        Leaf leaf;
        Shape* shape = nullptr;
        ccVector<int> numbers;
        ccStaticArray<int, 4> fixed{};
        std::pair<int, float> pair{0, 0.0f};
        ccVector<Leaf*> leaves;
    };

    // A linked list: each link owns the next.
    struct Chain
    {
        Chain() = default;
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        ~Chain()
        {
            // Unlinked iteratively so that long chains do not recurse.
            Chain* link = next;
            next = nullptr;
            while (link != nullptr)
            {
                Chain* following = link->next;
                link->next = nullptr;
                destroyObject(link);
                link = following;
            }
        }

        int value = 0;
        Chain* next = nullptr;
    };

    // Only a field that is not serialized.
    struct Secret
    {
        double hiddenValue = 0.0;
    };

    struct Bag
    {
        ccVector<Empty> empties;
    };

    // An element that points at a leaf it does not own: the Nest holding it does.
    struct Slot
    {
        Leaf* leaf = nullptr;
    };

    // Leaves held within the elements of its containers: in a struct element and in a nested container.
    struct Nest
    {
        Nest() = default;
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        ~Nest()
        {
            for (Slot& slot : slots)
                destroyObject(slot.leaf);
            for (ccVector<Leaf*>& group : groups)
            {
                for (Leaf* leaf : group)
                    destroyObject(leaf);
            }
        }

        ccVector<Slot> slots;
        ccVector<ccVector<Leaf*>> groups;
    };

    enum class Mood : int32_t
    {
        Calm = 1,
        Angry = 2,
    };
    inline const ccTokenDictionaryBase<unsigned int> kMoodTokens[] = {{"Calm", 1}, {"Angry", 2}, {nullptr, 0}};

    struct Tagged
    {
        Mood mood = Mood::Calm;
        ccVector<int> list;
        const Shape* shape = nullptr;
    };

    inline const ccReflectedClassInfoOf<Shape> s_shapeInfo(kShapeId);
    inline const ccReflectedClassInfoOf<Shape> s_circleInfo(kCircleId);
    inline const ccReflectedClassInfoOf<Shape> s_squareInfo(kSquareId);
    inline const ccReflectedClassInfo* Shape::getReflectedClass() const { return &s_shapeInfo; }
    inline const ccReflectedClassInfo* Circle::getReflectedClass() const { return &s_circleInfo; }
    inline const ccReflectedClassInfo* Square::getReflectedClass() const { return &s_squareInfo; }

    inline const ccReflectedClassFactoryOf<Leaf> s_leafFactory;
    inline const ccReflectedClassFactoryOf<Shape> s_shapeFactory;
    inline const ccReflectedClassFactoryOf<Circle> s_circleFactory;
    inline const ccReflectedClassFactoryOf<Square> s_squareFactory;
    inline const ccReflectedClassFactoryOf<Empty> s_emptyFactory;
    inline const ccReflectedClassFactoryOf<Holder> s_holderFactory;
    inline const ccReflectedClassFactoryOf<Chain> s_chainFactory;
    inline const ccReflectedClassFactoryOf<Nest> s_nestFactory;

    // The byte offset of a member, measured on a live object (the polymorphic classes have no standard layout).
    template <typename C, typename M>
    uint32_t fieldOffset(M C::*member)
    {
        C object;
        return uint32_t(reinterpret_cast<const unsigned char*>(&(object.*member)) - reinterpret_cast<const unsigned char*>(&object));
    }
}

CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Leaf, PrototypeTest::kLeafId, "Leaf");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Shape, PrototypeTest::kShapeId, "Shape");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Circle, PrototypeTest::kCircleId, "Circle");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Square, PrototypeTest::kSquareId, "Square");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Empty, PrototypeTest::kEmptyId, "Empty");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Holder, PrototypeTest::kHolderId, "Holder");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Chain, PrototypeTest::kChainId, "Chain");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Secret, PrototypeTest::kSecretId, "Secret");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Bag, PrototypeTest::kBagId, "Bag");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Tagged, PrototypeTest::kTaggedId, "Tagged");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Slot, PrototypeTest::kSlotId, "Slot");
CC_DECLARE_REFLECTED_TYPE(PrototypeTest::Nest, PrototypeTest::kNestId, "Nest");
CC_DECLARE_REFLECTED_ENUM(PrototypeTest::Mood, PrototypeTest::kMoodTokens, false);

namespace PrototypeTest
{
    // The test classes: Leaf {value, name}; Shape {sides} with Circle {radius} and Square {edge}; Empty;
    // Holder (every kind of field, "hidden" not serialized); Chain {value, next}; Secret {hiddenValue, not
    // serialized}; Bag {empties}; Tagged {mood by name, list, const shape pointer}; Slot {leaf pointer}; Nest
    // {slots, groups of leaf pointers}.
    inline void registerTestTypes(ccReflectedTypeBuilder& builder)
    {
        builder.beginClassType(0, kLeafId, "Leaf", &s_leafFactory, nullptr)
            .addField<int>("value", fieldOffset(&Leaf::value))
            .addField<ccString>("name", fieldOffset(&Leaf::name));
        builder.beginClassType(0, kShapeId, "Shape", &s_shapeFactory, &s_shapeInfo).addField<int>("sides", fieldOffset(&Shape::sides));
        builder.beginClassType(kShapeId, kCircleId, "Circle", &s_circleFactory, &s_circleInfo)
            .addField<float>("radius", fieldOffset(&Circle::radius));
        builder.beginClassType(kShapeId, kSquareId, "Square", &s_squareFactory, &s_squareInfo)
            .addField<float>("edge", fieldOffset(&Square::edge));
        builder.beginClassType(0, kEmptyId, "Empty", &s_emptyFactory, nullptr);
        builder.beginClassType(0, kHolderId, "Holder", &s_holderFactory, nullptr)
            .addField<int>("count", fieldOffset(&Holder::count))
            .addField<float>("ratio", fieldOffset(&Holder::ratio))
            .addField<ccString>("label", fieldOffset(&Holder::label))
            .addField<int>("hidden", fieldOffset(&Holder::hidden))
            .setNotSerialized()
            .addField<Leaf>("leaf", fieldOffset(&Holder::leaf))
            .addField<Shape*>("shape", fieldOffset(&Holder::shape))
            .addField<ccVector<int>>("numbers", fieldOffset(&Holder::numbers))
            .addField<ccStaticArray<int, 4>>("fixed", fieldOffset(&Holder::fixed))
            .addField<std::pair<int, float>>("pair", fieldOffset(&Holder::pair))
            .addField<ccVector<Leaf*>>("leaves", fieldOffset(&Holder::leaves));
        builder.beginClassType(0, kChainId, "Chain", &s_chainFactory, nullptr)
            .addField<int>("value", fieldOffset(&Chain::value))
            .addField<Chain*>("next", fieldOffset(&Chain::next));
        builder.beginClassType(0, kSecretId, "Secret", nullptr, nullptr)
            .addField<double>("hiddenValue", fieldOffset(&Secret::hiddenValue))
            .setNotSerialized();
        builder.beginClassType(0, kBagId, "Bag", nullptr, nullptr).addField<ccVector<Empty>>("empties", fieldOffset(&Bag::empties));
        builder.beginClassType(0, kTaggedId, "Tagged", nullptr, nullptr)
            .addField<Mood>("mood", fieldOffset(&Tagged::mood))
            .addField<ccVector<int>>("list", fieldOffset(&Tagged::list))
            .addField<const Shape*>("shape", fieldOffset(&Tagged::shape));
        builder.beginClassType(0, kSlotId, "Slot", nullptr, nullptr).addField<Leaf*>("leaf", fieldOffset(&Slot::leaf));
        builder.beginClassType(0, kNestId, "Nest", &s_nestFactory, nullptr)
            .addField<ccVector<Slot>>("slots", fieldOffset(&Nest::slots))
            .addField<ccVector<ccVector<Leaf*>>>("groups", fieldOffset(&Nest::groups));
        builder.finish();
    }

    // Little-endian bytes built one value at a time, for exact layouts.
    struct Bytes
    {
        std::vector<uint8_t> data;

        Bytes& u32(uint32_t value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(uint8_t(value >> shift));
            return *this;
        }
        Bytes& u8(uint8_t value)
        {
            data.push_back(value);
            return *this;
        }
        Bytes& f32(float value)
        {
            uint32_t bits = 0;
            static_assert(sizeof bits == sizeof value);
            __builtin_memcpy(&bits, &value, sizeof bits);
            return u32(bits);
        }
        Bytes& text(const char* characters)
        {
            for (const char* at = characters; *at != 0; ++at)
                data.push_back(uint8_t(*at));
            return *this;
        }
        Bytes& name(const char* characters) { return u32(uint32_t(__builtin_strlen(characters))).text(characters); }
        Bytes& append(const Bytes& other)
        {
            data.insert(data.end(), other.data.begin(), other.data.end());
            return *this;
        }
    };

    inline std::vector<uint8_t> contentOf(const DAZE::PMemoryStream& stream)
    {
        const uint8_t* begin = stream.getBuffer();
        return begin != nullptr ? std::vector<uint8_t>(begin, begin + stream.size()) : std::vector<uint8_t>();
    }

    // A registry with the common value types and the test classes, and the node pools; every node must be
    // back in its pool when the test ends.
    class PrototypeFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(Korrin::PrototypeNode::s_createNodePools());
            m_registry = new ccReflectedTypeRegistry();
            ccReflectedTypeBuilder builder(*m_registry);
            Korrin::registerCommonCoreReflectedTypes(builder);
            registerTestTypes(builder);
        }

        void TearDown() override
        {
            delete m_registry;
            EXPECT_EQ(Korrin::PrototypeNode::s_reportUnfreedNodes(), 0u) << "every prototype node is back in its pool";
            Korrin::PrototypeNode::s_destroyNodePools();
        }

        const ccReflectedClassType& cls(uint32_t id) const { return *m_registry->findType(id); }

        // The value's bytes as its type's codec writes them.
        template <typename T>
        static void writeValue(DAZE::PMemoryStream& stream, const T& value, const ccQualifiedReflectedType& type)
        {
            const ccValueCodec* codec = static_cast<const ccReflectedFundamentalType*>(type.type)->codec;
            ASSERT_TRUE(codec->write(&value, type, &stream));
        }

        // Stores a value in a value node through the codec.
        template <typename T>
        static bool setValue(Korrin::PrototypeValueNode* node, const T& value)
        {
            if (node == nullptr)
                return false;
            DAZE::PMemoryStream stream(uint64_t(0), true);
            const ccValueCodec* codec = static_cast<const ccReflectedFundamentalType*>(node->getType().type)->codec;
            if (!codec->write(&value, node->getType(), &stream) || !stream.seek(0, nullptr, 0))
                return false;
            return node->setValueFromStream(stream);
        }

        template <typename T>
        static T getValue(const Korrin::PrototypeValueNode* node)
        {
            T value{};
            EXPECT_NE(node, nullptr);
            if (node != nullptr)
            {
                EXPECT_TRUE(node->getValue(&value, nullptr));
            }
            return value;
        }

        // A Holder with every field set: a Circle, three numbers, two leaves.
        static void fillHolder(Holder& holder)
        {
            holder.count = 42;
            holder.ratio = 1.5f;
            holder.label = "label";
            holder.hidden = 99;
            holder.leaf.value = 7;
            holder.leaf.name = "ab";
            Circle* circle = createObject<Circle>();
            circle->sides = 1;
            circle->radius = 2.5f;
            holder.shape = circle;
            for (int number : {10, 20, 30})
                holder.numbers.push_back(number);
            holder.fixed[0] = 1;
            holder.fixed[1] = 2;
            holder.fixed[2] = 3;
            holder.fixed[3] = 4;
            holder.pair = {5, 6.5f};
            for (int value : {100, 200})
            {
                Leaf* leaf = createObject<Leaf>();
                leaf->value = value;
                leaf->name = "leaf";
                holder.leaves.push_back(leaf);
            }
        }

        // Destroys the objects applying handed back.
        static void destroyReplaced(Korrin::PrototypeInstantiationContext& context)
        {
            for (const Korrin::PrototypeInstantiationContext::ReplacedObject& replaced : context.replacedObjects)
            {
                ASSERT_NE(replaced.objectClass, nullptr);
                if (replaced.objectClass->isKindOf(kShapeId))
                    destroyObject(static_cast<Shape*>(replaced.object));
                else if (replaced.objectClass->id == kLeafId)
                    destroyObject(static_cast<Leaf*>(replaced.object));
                else if (replaced.objectClass->id == kChainId)
                    destroyObject(static_cast<Chain*>(replaced.object));
            }
            context.replacedObjects.clearAndFree();
        }

        ccReflectedTypeRegistry* m_registry = nullptr;
    };
}
