// The reflected classes the reflection fuzz targets read archives into: one of every kind of field (numbers,
// texts, an enumeration by name, classes by value, polymorphic pointers, vectors, fixed arrays, pairs, vectors
// of structs and of vectors of pointers, empty elements, a chain of pointers) and a class at version 2 with a
// conversion function. A registry of the current build holds them; another, of an earlier build, writes the
// seed archives in which the versioned class is older. Each call builds what it needs afresh: a fuzz run
// carries nothing over from the one before.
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
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ReflectionFuzz
{
    using namespace CommonCore;

    constexpr uint32_t kLeafId = 0x5F0A0001;
    constexpr uint32_t kShapeId = 0x5F0A0002;
    constexpr uint32_t kCircleId = 0x5F0A0003;
    constexpr uint32_t kSquareId = 0x5F0A0004;
    constexpr uint32_t kEmptyId = 0x5F0A0005;
    constexpr uint32_t kHolderId = 0x5F0A0006;
    constexpr uint32_t kChainId = 0x5F0A0007;
    constexpr uint32_t kBagId = 0x5F0A0008;
    constexpr uint32_t kTaggedId = 0x5F0A0009;
    constexpr uint32_t kSlotId = 0x5F0A000A;
    constexpr uint32_t kNestId = 0x5F0A000B;
    constexpr uint32_t kVersionedId = 0x5F0A000C;

    template <typename T>
    T* createObject()
    {
        void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
        return block != nullptr ? ::new (block) T() : nullptr;
    }

    template <typename T>
    void destroyObject(T* object)
    {
        if (object != nullptr)
        {
            object->~T();
            memoryFree(object, kReflectionSourceFile, __LINE__);
        }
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

    // Each link owns the next; unlinked one by one so that long chains do not recurse.
    struct Chain
    {
        Chain() = default;
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        ~Chain()
        {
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

    struct Bag
    {
        ccVector<Empty> empties;
    };

    enum class Mood : int32_t
    {
        Calm = 1,
        Angry = 2,
    };
    inline const ccTokenDictionaryBase<unsigned int> kMoodTokens[] = {{"Calm", 1}, {"Angry", 2}, {nullptr, 0}};

    struct Tagged
    {
        Tagged() = default;
        Tagged(const Tagged&) = delete;
        Tagged& operator=(const Tagged&) = delete;
        ~Tagged() { destroyObject(shape); }

        Mood mood = Mood::Calm;
        ccVector<int> list;
        Shape* shape = nullptr;
    };

    // Points at a leaf that the Nest holding it owns.
    struct Slot
    {
        Leaf* leaf = nullptr;
    };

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

    // Version 2 of the current build; version 1 of the earlier build stored "old" where "a" is now.
    struct Versioned
    {
        Versioned() = default;
        Versioned(const Versioned&) = delete;
        Versioned& operator=(const Versioned&) = delete;
        ~Versioned() { destroyObject(leaf); }

        int a = 0;
        ccString b;
        Leaf* leaf = nullptr;
        ccVector<int> numbers;
    };

    struct OldVersioned
    {
        int old = 0;
        ccString b;
        Leaf* leaf = nullptr;
        ccVector<int> numbers;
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
    inline const ccReflectedClassFactoryOf<Bag> s_bagFactory;
    inline const ccReflectedClassFactoryOf<Tagged> s_taggedFactory;
    inline const ccReflectedClassFactoryOf<Nest> s_nestFactory;
    inline const ccReflectedClassFactoryOf<Versioned> s_versionedFactory;

    template <typename C, typename M>
    uint32_t fieldOffset(M C::*member)
    {
        C object;
        return uint32_t(reinterpret_cast<const unsigned char*>(&(object.*member)) - reinterpret_cast<const unsigned char*>(&object));
    }
}

CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Leaf, ReflectionFuzz::kLeafId, "Leaf");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Shape, ReflectionFuzz::kShapeId, "Shape");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Circle, ReflectionFuzz::kCircleId, "Circle");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Square, ReflectionFuzz::kSquareId, "Square");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Empty, ReflectionFuzz::kEmptyId, "Empty");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Holder, ReflectionFuzz::kHolderId, "Holder");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Chain, ReflectionFuzz::kChainId, "Chain");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Bag, ReflectionFuzz::kBagId, "Bag");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Tagged, ReflectionFuzz::kTaggedId, "Tagged");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Slot, ReflectionFuzz::kSlotId, "Slot");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Nest, ReflectionFuzz::kNestId, "Nest");
CC_DECLARE_REFLECTED_TYPE(ReflectionFuzz::Versioned, ReflectionFuzz::kVersionedId, "Versioned");
CC_DECLARE_REFLECTED_ENUM(ReflectionFuzz::Mood, ReflectionFuzz::kMoodTokens, false);

namespace ReflectionFuzz
{
    // The converted class takes its stored "old" value as "a".
    inline void convertVersioned(uint32_t, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored)
    {
        const Korrin::PrototypeValueNode* old = stored->findValue("old");
        Korrin::PrototypeValueNode* a = current->findOrAddValue("a");
        if (old != nullptr && a != nullptr)
            a->setFrom(*old);
    }

    // The classes every build shares, then Versioned as the build has it.
    inline void registerTypes(ccReflectedTypeBuilder& builder, bool current)
    {
        Korrin::registerCommonCoreReflectedTypes(builder);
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
        builder.beginClassType(0, kBagId, "Bag", &s_bagFactory, nullptr).addField<ccVector<Empty>>("empties", fieldOffset(&Bag::empties));
        builder.beginClassType(0, kTaggedId, "Tagged", &s_taggedFactory, nullptr)
            .addField<Mood>("mood", fieldOffset(&Tagged::mood))
            .addField<ccVector<int>>("list", fieldOffset(&Tagged::list))
            .addField<Shape*>("shape", fieldOffset(&Tagged::shape));
        builder.beginClassType(0, kSlotId, "Slot", nullptr, nullptr).addField<Leaf*>("leaf", fieldOffset(&Slot::leaf));
        builder.beginClassType(0, kNestId, "Nest", &s_nestFactory, nullptr)
            .addField<ccVector<Slot>>("slots", fieldOffset(&Nest::slots))
            .addField<ccVector<ccVector<Leaf*>>>("groups", fieldOffset(&Nest::groups));
        if (current)
        {
            builder.beginClassType(0, kVersionedId, "Versioned", &s_versionedFactory, nullptr)
                .setVersion(2, &convertVersioned)
                .addField<int>("a", fieldOffset(&Versioned::a))
                .addField<ccString>("b", fieldOffset(&Versioned::b))
                .addField<Leaf*>("leaf", fieldOffset(&Versioned::leaf))
                .addField<ccVector<int>>("numbers", fieldOffset(&Versioned::numbers));
        }
        else
        {
            builder.beginClassType(0, kVersionedId, "Versioned", nullptr, nullptr)
                .addField<int>("old", fieldOffset(&OldVersioned::old))
                .addField<ccString>("b", fieldOffset(&OldVersioned::b))
                .addField<Leaf*>("leaf", fieldOffset(&OldVersioned::leaf))
                .addField<ccVector<int>>("numbers", fieldOffset(&OldVersioned::numbers));
        }
        builder.finish();
    }

    // A registry of one build, and the prototype node pools while it lives.
    class FuzzRegistry
    {
    public:
        explicit FuzzRegistry(bool current)
        {
            Korrin::PrototypeNode::s_createNodePools();
            ccReflectedTypeBuilder builder(m_registry);
            registerTypes(builder, current);
        }
        FuzzRegistry(const FuzzRegistry&) = delete;
        FuzzRegistry& operator=(const FuzzRegistry&) = delete;
        ~FuzzRegistry() { Korrin::PrototypeNode::s_destroyNodePools(); }

        const ccReflectedTypeRegistry& registry() const { return m_registry; }
        const ccReflectedClassType& cls(uint32_t id) const { return *m_registry.findType(id); }

    private:
        ccReflectedTypeRegistry m_registry;
    };

    // The classes an archive's top object may have.
    inline constexpr uint32_t kTopClasses[] = {kLeafId, kShapeId, kEmptyId, kHolderId, kChainId, kBagId, kTaggedId, kNestId, kVersionedId};

    // Destroys an object of the current build by its class (one of the top classes or a class derived from
    // one); false for a class it does not know.
    inline bool destroyByClass(void* object, const ccReflectedClassType* objectClass)
    {
        if (object == nullptr)
            return true;
        if (objectClass == nullptr)
            return false;
        if (objectClass->isKindOf(kShapeId))
        {
            destroyObject(static_cast<Shape*>(object));
            return true;
        }
        switch (objectClass->id)
        {
        case kLeafId:
            destroyObject(static_cast<Leaf*>(object));
            return true;
        case kEmptyId:
            destroyObject(static_cast<Empty*>(object));
            return true;
        case kHolderId:
            destroyObject(static_cast<Holder*>(object));
            return true;
        case kChainId:
            destroyObject(static_cast<Chain*>(object));
            return true;
        case kBagId:
            destroyObject(static_cast<Bag*>(object));
            return true;
        case kTaggedId:
            destroyObject(static_cast<Tagged*>(object));
            return true;
        case kNestId:
            destroyObject(static_cast<Nest*>(object));
            return true;
        case kVersionedId:
            destroyObject(static_cast<Versioned*>(object));
            return true;
        default:
            return false;
        }
    }

    // Destroys the objects an application or a read handed back, and empties the list.
    inline void destroyReplaced(ccVector<Korrin::PrototypeInstantiationContext::ReplacedObject>& replaced)
    {
        for (const Korrin::PrototypeInstantiationContext::ReplacedObject& entry : replaced)
        {
            if (!destroyByClass(entry.object, entry.objectClass))
                __builtin_trap();
        }
        replaced.clearAndFree();
    }

    // ---- Seed archives ----

    // Objects of the earlier build with every kind of field filled; the caller writes them and destroys them.
    struct SeedObjects
    {
        SeedObjects()
        {
            holder.count = 42;
            holder.ratio = 1.5f;
            holder.label = "label";
            holder.leaf.value = 7;
            holder.leaf.name = "ab";
            Circle* circle = createObject<Circle>();
            circle->sides = 1;
            circle->radius = 2.5f;
            holder.shape = circle;
            for (int number : {10, 20, 30})
                holder.numbers.push_back(number);
            holder.fixed[0] = 1;
            holder.fixed[3] = 4;
            holder.pair = {5, 6.5f};
            holder.leaves.push_back(createObject<Leaf>());
            holder.leaves[0]->value = 100;

            Chain* link = &chain;
            for (int i = 1; i < 4; ++i)
            {
                link->next = createObject<Chain>();
                link = link->next;
                link->value = i;
            }
            bag.empties.append();
            bag.empties.append();
            tagged.mood = Mood::Angry;
            tagged.list.push_back(3);
            tagged.shape = createObject<Square>();
            nest.slots.push_back(Slot{createObject<Leaf>()});
            ccVector<Leaf*>* group = nest.groups.append();
            if (group != nullptr)
                group->push_back(createObject<Leaf>());
            versioned.old = 9;
            versioned.b = "bee";
            versioned.leaf = &leaf;
            versioned.numbers.push_back(5);
            leaf.value = 3;
            leaf.name = "leaf";
        }

        Holder holder;
        Chain chain;
        Bag bag;
        Tagged tagged;
        Nest nest;
        OldVersioned versioned;
        Leaf leaf;
        Empty empty;

        // (file name, object, class id) of each seed.
        std::vector<std::pair<std::string, std::pair<const void*, uint32_t>>> all() const
        {
            return {{"holder", {&holder, kHolderId}}, {"chain", {&chain, kChainId}},     {"bag", {&bag, kBagId}},
                    {"tagged", {&tagged, kTaggedId}}, {"nest", {&nest, kNestId}},        {"versioned", {&versioned, kVersionedId}},
                    {"leaf", {&leaf, kLeafId}},       {"null", {nullptr, kShapeId}},     {"empty", {&empty, kEmptyId}}};
        }
    };

    using Bytes = std::vector<uint8_t>;

    inline bool writeSeed(const std::string& folder, const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    inline Bytes contentOf(const DAZE::PMemoryStream& stream)
    {
        return stream.size() != 0 ? Bytes(stream.getBuffer(), stream.getBuffer() + stream.size()) : Bytes();
    }

    // Little-endian bytes, one value at a time.
    struct Writer
    {
        Bytes data;

        Writer& u32(uint32_t value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(uint8_t(value >> shift));
            return *this;
        }
        Writer& u8(uint8_t value)
        {
            data.push_back(value);
            return *this;
        }
        Writer& name(const char* text)
        {
            u32(uint32_t(std::string(text).size()));
            for (const char* at = text; *at != 0; ++at)
                data.push_back(uint8_t(*at));
            return *this;
        }
        Writer& type(uint32_t id) { return u32(id).u8(0).u8(0).u8(0).u32(0).u8(0).u8(0); }
        Writer& append(const Bytes& bytes)
        {
            data.insert(data.end(), bytes.begin(), bytes.end());
            return *this;
        }
    };

    // The type table at the start of an archive.
    inline Bytes typeTableOf(const Bytes& archive)
    {
        Bytes copy = archive;
        DAZE::PMemoryStream stream(copy.data(), copy.size(), false, true);
        ccReflectedTypeRegistry stored;
        Korrin::ReflectionDeserializer deserializer(stream, stored);
        if (!deserializer.readTypes())
            return Bytes();
        return Bytes(archive.begin(), archive.begin() + std::ptrdiff_t(stream.tell()));
    }

    // Archives that break the readers' bounds, as the reading tests hold them: the readers must refuse them
    // quickly and cleanly.
    inline std::vector<std::pair<std::string, Bytes>> hostileSeeds(const FuzzRegistry& earlier, const SeedObjects& seeds, bool prototypes)
    {
        std::vector<std::pair<std::string, Bytes>> hostile;
        if (!prototypes)
        {
            // A stored Leaf field "gone" holds a chain of classes that each hold two fields of the next one and
            // take no bytes: skipping it doubles per level.
            constexpr uint32_t kChain = 0x5F0B0000;
            constexpr uint32_t kLevels = 100;
            Writer chain;
            chain.u32(1).u32(1 + kLevels).u32(0).u32(ccReflectedTypeIds::kInt).name("int");
            chain.u32(kLeafId).name("Leaf").u32(1).u32(0).u32(2).u32(2);
            chain.name("value").u32(0).type(ccReflectedTypeIds::kInt).name("gone").u32(1).type(kChain);
            for (uint32_t level = 0; level + 1 < kLevels; ++level)
            {
                chain.u32(kChain + level).name("C").u32(1).u32(0).u32(2).u32(2);
                chain.name("a").u32(0).type(kChain + level + 1).name("b").u32(1).type(kChain + level + 1);
            }
            chain.u32(kChain + kLevels - 1).name("C").u32(1).u32(0).u32(0).u32(0);
            chain.u32(kLeafId).u32(7);
            hostile.emplace_back("hostile-skip-chain", chain.data);

            // A bag of 70,000 empty elements in 1.1 KB.
            DAZE::PMemoryStream bagArchive(uint64_t(0), true);
            Bag empty;
            if (Korrin::writeReflectedObject(&empty, earlier.cls(kBagId), bagArchive))
            {
                Bytes bag = contentOf(bagArchive);
                bag.resize(bag.size() - 4);
                Writer flood;
                flood.append(bag).u32(70000);
                flood.data.resize(flood.data.size() + 1092, 0);
                hostile.emplace_back("hostile-empty-flood", flood.data);
            }
            return hostile;
        }

        DAZE::PMemoryStream bagArchive(uint64_t(0), true);
        DAZE::PMemoryStream taggedArchive(uint64_t(0), true);
        Korrin::Prototype* bag = Korrin::Prototype::s_createFromObject(&seeds.bag, earlier.cls(kBagId));
        Korrin::Prototype* tagged = Korrin::Prototype::s_createFromObject(&seeds.tagged, earlier.cls(kTaggedId));
        if (bag != nullptr && tagged != nullptr && Korrin::writePrototypeArchive(*bag, bagArchive) &&
            Korrin::writePrototypeArchive(*tagged, taggedArchive))
        {
            // One entry of the bag at slot ten million: instantiating makes every slot before it.
            Writer sparse;
            sparse.append(typeTableOf(contentOf(bagArchive)));
            sparse.u32(kBagId).u8(1).u32(kBagId).u32(1).u32(0).u32(1).u32(10000000).u32(0).u32(0);
            hostile.emplace_back("hostile-sparse-entry", sparse.data);

            // Three hundred numbers of the tagged list over the same 4,000 bytes of data.
            Writer overlapping;
            overlapping.append(typeTableOf(contentOf(taggedArchive)));
            overlapping.u32(kTaggedId).u8(1).u32(kTaggedId).u32(1).u32(1).u32(300);
            for (uint32_t id = 0; id < 300; ++id)
                overlapping.u32(id).u32(4000).u32(0);
            overlapping.u32(4000);
            overlapping.data.resize(overlapping.data.size() + 4000, 0);
            hostile.emplace_back("hostile-overlapping-values", overlapping.data);
        }
        delete bag;
        delete tagged;
        return hostile;
    }

    // Writes the seed corpus of a target into the folder: object archives, or prototype archives, of the
    // seed objects written by the earlier build. False when a seed cannot be written.
    inline bool writeSeedCorpus(const std::string& folder, bool prototypes)
    {
        FuzzRegistry earlier(false);
        SeedObjects seeds;
        for (const auto& seed : seeds.all())
        {
            const ccReflectedClassType& seedClass = earlier.cls(seed.second.second);
            DAZE::PMemoryStream bytes(uint64_t(0), true);
            bool written = false;
            if (prototypes)
            {
                Korrin::Prototype* prototype = Korrin::Prototype::s_createFromObject(seed.second.first, seedClass);
                written = prototype != nullptr && Korrin::writePrototypeArchive(*prototype, bytes);
                delete prototype;
            }
            else
            {
                written = Korrin::writeReflectedObject(seed.second.first, seedClass, bytes);
            }
            if (!written || !writeSeed(folder, seed.first, contentOf(bytes)))
                return false;
        }
        for (const auto& seed : hostileSeeds(earlier, seeds, prototypes))
        {
            if (!writeSeed(folder, seed.first, seed.second))
                return false;
        }
        return true;
    }
}
