// Tests of the versioned readers: archives of an earlier build read back into objects and prototypes of the
// current build, their safeguards against hostile archives, and truncated and corrupted archives.
#include "Engine/World/WorldCore/wcoVersionedReader.h"

#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/tests/wcoReflectionReadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoVersionedReader_test
{
namespace VersionTest
{
    using namespace ReadingTest;

    constexpr uint32_t kItemId = 0x7E520001;
    constexpr uint32_t kPartId = 0x7E520002;
    constexpr uint32_t kHolderId = 0x7E520003;
    constexpr uint32_t kBaseId = 0x7E520004;
    constexpr uint32_t kDerivedId = 0x7E520005;
    constexpr uint32_t kShapeId = 0x7E520006;
    constexpr uint32_t kCircleId = 0x7E520007;
    constexpr uint32_t kOwnerId = 0x7E520008;
    constexpr uint32_t kThingId = 0x7E520009;
    constexpr uint32_t kGadgetId = 0x7E52000A;
    constexpr uint32_t kWideId = 0x7E52000B;
    constexpr uint32_t kChildId = 0x7E52000C;
    constexpr uint32_t kLeafId = 0x7E52000D;
    constexpr uint32_t kRichId = 0x7E52000E;

    // Item: the earlier build stores "oldName", "extra" (since removed) and six slots; the current build renamed
    // "oldName" to "newName", added "added", reordered its fields and keeps four slots.
    struct OldItem
    {
        int count = 0;
        ccString label;
        int oldName = 0;
        int extra = 0;
        ccStaticArray<int, 6> slots{};
        int tail = 0;
    };

    struct NewItem
    {
        ccString label;
        int count = 0;
        int newName = 77;
        float added = 3.5f;
        ccStaticArray<int, 4> slots{};
        int tail = 0;
    };

    struct OldPart
    {
        int x = 0;
    };

    struct NewPart
    {
        int x = -1;
    };

    struct OldHolder
    {
        int a = 0;
        OldPart part;
        OldPart* pointer = nullptr;
        ccVector<int> after;
        int b = 0;
    };

    struct NewHolder
    {
        NewHolder() = default;
        NewHolder(const NewHolder&) = delete;
        NewHolder& operator=(const NewHolder&) = delete;
        ~NewHolder() { destroyObject(pointer); }

        int a = 0;
        NewPart part;
        NewPart* pointer = nullptr;
        ccVector<int> after;
        int b = 0;
    };

    struct OldBase
    {
        int b = 0;
    };

    struct OldDerived : OldBase
    {
        int d = 0;
    };

    struct NewBase
    {
        int b = 0;
    };

    struct NewDerived : NewBase
    {
        int d = 0;
    };

    // Polymorphic classes: the earlier build's Circle derives from Shape.
    struct OldShape
    {
        virtual ~OldShape() = default;
        virtual const ccReflectedClassInfo* getReflectedClass() const;
        int sides = 0;
    };

    struct OldCircle : OldShape
    {
        const ccReflectedClassInfo* getReflectedClass() const override;
        float radius = 0.0f;
    };

    struct NewShape
    {
        virtual ~NewShape() = default;
        virtual const ccReflectedClassInfo* getReflectedClass() const;
        int sides = 0;
    };

    const ccReflectedClassInfoOf<OldShape> s_oldShapeInfo(kShapeId);
    const ccReflectedClassInfoOf<OldShape> s_oldCircleInfo(kCircleId);
    const ccReflectedClassInfoOf<NewShape> s_newShapeInfo(kShapeId);
    const ccReflectedClassInfo* OldShape::getReflectedClass() const { return &s_oldShapeInfo; }
    const ccReflectedClassInfo* OldCircle::getReflectedClass() const { return &s_oldCircleInfo; }
    const ccReflectedClassInfo* NewShape::getReflectedClass() const { return &s_newShapeInfo; }

    // In the current build Circle is a class of its own.
    struct NewCircle
    {
        float radius = 0.0f;
    };

    struct OldOwner
    {
        OldShape* first = nullptr;
        OldShape* second = nullptr;
        int after = 0;
    };

    struct NewOwner
    {
        NewOwner() = default;
        NewOwner(const NewOwner&) = delete;
        NewOwner& operator=(const NewOwner&) = delete;
        ~NewOwner()
        {
            destroyObject(first);
            destroyObject(second);
        }

        NewShape* first = nullptr;
        NewShape* second = nullptr;
        int after = 0;
    };

    struct OldThing
    {
        int a = 0;
        int gadget = 0;
        int b = 0;
    };

    struct NewThing
    {
        int a = 0;
        int b = 0;
    };

    // Wide keeps its field past the end of the current Child, which no longer derives from it.
    struct OldWide
    {
        int pad[4] = {};
        int w = 0;
    };

    struct OldChild : OldWide
    {
        int n = 0;
    };

    struct NewWide
    {
        int pad[4] = {};
        int w = 0;
    };

    struct NewChild
    {
        int n = 0;
    };

    // A linked list whose links the test frees by hand.
    struct Link
    {
        int x = 0;
        Link* next = nullptr;
    };

    struct OldLeaf
    {
        int value = 0;
        ccString name;
    };

    struct NewLeaf
    {
        int value = 0;
        ccString name;
    };

    struct OldRich
    {
        int count = 0;
        ccString label;
        ccVector<int> numbers;
        ccStaticArray<int, 6> slots{};
        std::pair<int, float> pair{0, 0.0f};
        OldShape* shape = nullptr;
        ccVector<OldLeaf*> leaves;
        OldLeaf leaf;
        int tail = 0;
    };

    struct NewRich
    {
        NewRich() = default;
        NewRich(const NewRich&) = delete;
        NewRich& operator=(const NewRich&) = delete;
        ~NewRich()
        {
            destroyObject(shape);
            for (NewLeaf* owned : leaves)
                destroyObject(owned);
        }

        ccString label;
        int count = 0;
        ccVector<int> numbers;
        ccStaticArray<int, 4> slots{};
        std::pair<int, float> pair{0, 0.0f};
        NewShape* shape = nullptr;
        ccVector<NewLeaf*> leaves;
        NewLeaf leaf;
        int tail = 0;
    };

    const ccReflectedClassFactoryOf<NewItem> s_itemFactory;
    const ccReflectedClassFactoryOf<NewPart> s_partFactory;
    const ccReflectedClassFactoryOf<NewHolder> s_holderFactory;
    const ccReflectedClassFactoryOf<NewBase> s_baseFactory;
    const ccReflectedClassFactoryOf<NewDerived> s_derivedFactory;
    const ccReflectedClassFactoryOf<NewShape> s_shapeFactory;
    const ccReflectedClassFactoryOf<NewCircle> s_circleFactory;
    const ccReflectedClassFactoryOf<NewOwner> s_ownerFactory;
    const ccReflectedClassFactoryOf<NewThing> s_thingFactory;
    const ccReflectedClassFactoryOf<NewChild> s_childFactory;
    const ccReflectedClassFactoryOf<NewLeaf> s_leafFactory;
    const ccReflectedClassFactoryOf<Link> s_linkFactory;
    const ccReflectedClassFactoryOf<NewRich> s_richFactory;

    // What each conversion function was called with, in call order.
    struct ConversionCall
    {
        std::string function;
        uint32_t storedVersion;
        uint32_t currentNodeClass;
        uint32_t storedNodeClass;
    };
    std::vector<ConversionCall> s_calls;

    void record(const char* function, uint32_t version, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored)
    {
        s_calls.push_back({function, version, current->getClass()->id, stored->getClass()->id});
    }

    // Item 1 -> 2: the stored "oldName" becomes "newName".
    void convertItem(uint32_t version, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored)
    {
        record("Item", version, current, stored);
        const Korrin::PrototypeValueNode* oldName = stored->findValue("oldName");
        Korrin::PrototypeValueNode* newName = current->findOrAddValue("newName");
        if (oldName != nullptr && newName != nullptr)
            newName->setFrom(*oldName);
    }

    void convertBase(uint32_t version, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored) { record("Base", version, current, stored); }

    void convertDerived(uint32_t version, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored)
    {
        record("Derived", version, current, stored);
    }

    void convertLeaf(uint32_t, Korrin::ClassPrototype*, Korrin::ClassPrototype*) {}
}

} // namespace wcoVersionedReader_test

CC_DECLARE_REFLECTED_TYPE(wcoVersionedReader_test::VersionTest::OldLeaf, wcoVersionedReader_test::VersionTest::kLeafId, "Leaf");
CC_DECLARE_REFLECTED_TYPE(wcoVersionedReader_test::VersionTest::NewLeaf, wcoVersionedReader_test::VersionTest::kLeafId, "Leaf");

namespace wcoVersionedReader_test
{
namespace VersionTest
{
    void registerOldItem(ccReflectedTypeBuilder& builder)
    {
        builder.beginClassType(0, kItemId, "Item", nullptr, nullptr)
            .addField(fieldOf<int>(), "count", offsetOf(&OldItem::count))
            .addField(fieldOf<ccString>(), "label", offsetOf(&OldItem::label))
            .addField(fieldOf<int>(), "oldName", offsetOf(&OldItem::oldName))
            .addField(fieldOf<int>(), "extra", offsetOf(&OldItem::extra))
            .addField(fieldOf<ccStaticArray<int, 6>>(), "slots", offsetOf(&OldItem::slots))
            .addField(fieldOf<int>(), "tail", offsetOf(&OldItem::tail));
    }

    void registerNewItem(ccReflectedTypeBuilder& builder, ccReflectedClassType::ConversionHook hook)
    {
        builder.beginClassType(0, kItemId, "Item", &s_itemFactory, nullptr)
            .setVersion(2, hook)
            .addField(fieldOf<ccString>(), "label", offsetOf(&NewItem::label))
            .addField(fieldOf<int>(), "count", offsetOf(&NewItem::count))
            .addField(fieldOf<int>(), "newName", offsetOf(&NewItem::newName))
            .addField(fieldOf<float>(), "added", offsetOf(&NewItem::added))
            .addField(fieldOf<ccStaticArray<int, 4>>(), "slots", offsetOf(&NewItem::slots))
            .addField(fieldOf<int>(), "tail", offsetOf(&NewItem::tail));
    }

    OldItem makeOldItem()
    {
        OldItem item;
        item.count = 5;
        item.label = "abc";
        item.oldName = 9;
        item.extra = 11;
        for (uint32_t i = 0; i < 6; ++i)
            item.slots[i] = int(i + 1);
        item.tail = 42;
        return item;
    }

    void registerBaseAndDerived(ccReflectedTypeBuilder& builder, uint32_t baseVersion, ccReflectedClassType::ConversionHook baseHook,
                                uint32_t derivedVersion, ccReflectedClassType::ConversionHook derivedHook, bool current)
    {
        builder.beginClassType(0, kBaseId, "Base", current ? &s_baseFactory : nullptr, nullptr)
            .setVersion(baseVersion, baseHook)
            .addField(fieldOf<int>(), "b", offsetOf(&NewBase::b));
        builder.beginClassType(kBaseId, kDerivedId, "Derived", current ? &s_derivedFactory : nullptr, nullptr)
            .setVersion(derivedVersion, derivedHook)
            .addField(fieldOf<int>(), "d", offsetOf(&NewDerived::d));
    }

    void registerOldRich(ccReflectedTypeBuilder& builder)
    {
        builder.beginClassType(0, kShapeId, "Shape", nullptr, &s_oldShapeInfo).addField(fieldOf<int>(), "sides", offsetOf(&OldShape::sides));
        builder.beginClassType(0, kLeafId, "Leaf", nullptr, nullptr)
            .addField(fieldOf<int>(), "value", offsetOf(&OldLeaf::value))
            .addField(fieldOf<ccString>(), "name", offsetOf(&OldLeaf::name));
        builder.beginClassType(0, kRichId, "Rich", nullptr, nullptr)
            .addField(fieldOf<int>(), "count", offsetOf(&OldRich::count))
            .addField(fieldOf<ccString>(), "label", offsetOf(&OldRich::label))
            .addField(fieldOf<ccVector<int>>(), "numbers", offsetOf(&OldRich::numbers))
            .addField(fieldOf<ccStaticArray<int, 6>>(), "slots", offsetOf(&OldRich::slots))
            .addField(fieldOf<std::pair<int, float>>(), "pair", offsetOf(&OldRich::pair))
            .addField(classField(kShapeId, true), "shape", offsetOf(&OldRich::shape))
            .addField(fieldOf<ccVector<OldLeaf*>>(), "leaves", offsetOf(&OldRich::leaves))
            .addField(classField(kLeafId), "leaf", offsetOf(&OldRich::leaf))
            .addField(fieldOf<int>(), "tail", offsetOf(&OldRich::tail));
    }

    // Leaf moved to version 2 with a conversion function, so its values are read through prototypes.
    void registerNewRich(ccReflectedTypeBuilder& builder)
    {
        builder.beginClassType(0, kShapeId, "Shape", &s_shapeFactory, &s_newShapeInfo).addField(fieldOf<int>(), "sides", offsetOf(&NewShape::sides));
        builder.beginClassType(0, kLeafId, "Leaf", &s_leafFactory, nullptr)
            .setVersion(2, &convertLeaf)
            .addField(fieldOf<int>(), "value", offsetOf(&NewLeaf::value))
            .addField(fieldOf<ccString>(), "name", offsetOf(&NewLeaf::name));
        builder.beginClassType(0, kRichId, "Rich", &s_richFactory, nullptr)
            .addField(fieldOf<ccString>(), "label", offsetOf(&NewRich::label))
            .addField(fieldOf<int>(), "count", offsetOf(&NewRich::count))
            .addField(fieldOf<ccVector<int>>(), "numbers", offsetOf(&NewRich::numbers))
            .addField(fieldOf<ccStaticArray<int, 4>>(), "slots", offsetOf(&NewRich::slots))
            .addField(fieldOf<std::pair<int, float>>(), "pair", offsetOf(&NewRich::pair))
            .addField(classField(kShapeId, true), "shape", offsetOf(&NewRich::shape))
            .addField(fieldOf<ccVector<NewLeaf*>>(), "leaves", offsetOf(&NewRich::leaves))
            .addField(classField(kLeafId), "leaf", offsetOf(&NewRich::leaf))
            .addField(fieldOf<int>(), "tail", offsetOf(&NewRich::tail));
    }

    // The earlier build's Rich with every kind of value: a vector, a fixed array, a pair, a polymorphic
    // pointer, a vector of pointers and a class by value.
    struct RichSample
    {
        RichSample()
        {
            rich.count = 3;
            rich.label = "rich";
            for (int number : {10, 20, 30})
                rich.numbers.push_back(number);
            for (uint32_t i = 0; i < 6; ++i)
                rich.slots[i] = int(100 + i);
            rich.pair = {7, 2.5f};
            shape.sides = 4;
            rich.shape = &shape;
            leaves[0].value = 1;
            leaves[0].name = "one";
            leaves[1].value = 2;
            leaves[1].name = "two";
            rich.leaves.push_back(&leaves[0]);
            rich.leaves.push_back(&leaves[1]);
            rich.leaf.value = 5;
            rich.leaf.name = "five";
            rich.tail = -8;
        }

        OldShape shape;
        OldLeaf leaves[2];
        OldRich rich;
    };

    class VersionedReader : public ReadingFixture
    {
    protected:
        void SetUp() override
        {
            ReadingFixture::SetUp();
            s_calls.clear();
        }

        // Reads the object archive as an object of the current class; null when the read fails (whatever was
        // created is then destroyed as T).
        template <typename T>
        static T* readObject(StoredArchive& archive, const ccReflectedClassType& currentClass, bool* succeeded = nullptr)
        {
            Korrin::ReflectionObjectReader reader(archive.table(), ccFactoryContext{nullptr, nullptr}, nullptr, archive.stream());
            void* object = nullptr;
            const bool read = reader.readObject(object, currentClass);
            if (succeeded != nullptr)
                *succeeded = read;
            if (!read)
            {
                destroyObject(static_cast<T*>(object));
                return nullptr;
            }
            return static_cast<T*>(object);
        }

        // Reads the prototype archive and instantiates it as T.
        template <typename T>
        static T* readPrototypeObject(StoredArchive& archive)
        {
            Korrin::Prototype* prototype = Korrin::PrototypeReader(archive.table(), archive.stream()).read();
            if (prototype == nullptr)
                return nullptr;
            Korrin::PrototypeInstantiationContext context;
            void* object = nullptr;
            const bool instantiated = prototype->instantiate(context, object);
            delete prototype;
            EXPECT_TRUE(instantiated);
            EXPECT_TRUE(context.replacedObjects.empty());
            return static_cast<T*>(object);
        }
    };
}

using namespace VersionTest;

TEST_F(VersionedReader, FieldsOfAnEarlierVersionAreMatchedByName)
{
    BuildRegistry earlier;
    earlier.add(registerOldItem);
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerNewItem(builder, nullptr); });
    const OldItem old = makeOldItem();

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kItemId)) : objectArchive(&old, earlier.cls(kItemId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        NewItem* item = throughPrototype ? readPrototypeObject<NewItem>(archive) : readObject<NewItem>(archive, current.cls(kItemId));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(archive.stream().tell(), bytes.size()) << "the archive is consumed exactly";
        EXPECT_EQ(item->count, 5);
        EXPECT_STREQ(item->label.c_str(), "abc");
        // The renamed field is skipped, the new one keeps what the object held.
        EXPECT_EQ(item->newName, 77);
        EXPECT_EQ(item->added, 3.5f);
        // Four slots of the six stored are read, the other two skipped; the field after them is intact.
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(item->slots[i], int(i + 1));
        EXPECT_EQ(item->tail, 42);
        destroyObject(item);
    }
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(VersionedReader, ConversionFunctionReceivesTheStoredVersionAndBothNodes)
{
    BuildRegistry earlier;
    earlier.add(registerOldItem);
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerNewItem(builder, &convertItem); });
    const OldItem old = makeOldItem();

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        s_calls.clear();
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kItemId)) : objectArchive(&old, earlier.cls(kItemId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        NewItem* item = throughPrototype ? readPrototypeObject<NewItem>(archive) : readObject<NewItem>(archive, current.cls(kItemId));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(archive.stream().tell(), bytes.size());
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].function, "Item");
        EXPECT_EQ(s_calls[0].storedVersion, 1u);
        EXPECT_EQ(s_calls[0].currentNodeClass, kItemId);
        EXPECT_EQ(s_calls[0].storedNodeClass, kItemId);
        // The conversion moved the renamed value; the rest is matched by name as without it.
        EXPECT_EQ(item->newName, 9);
        EXPECT_EQ(item->count, 5);
        EXPECT_STREQ(item->label.c_str(), "abc");
        EXPECT_EQ(item->slots[3], 4);
        EXPECT_EQ(item->tail, 42);
        destroyObject(item);
    }
}

TEST_F(VersionedReader, DataOfANewerVersionIsSkippedButAsTheReadClassItFails)
{
    auto registerParts = [](ccReflectedTypeBuilder& builder, uint32_t partVersion, bool current) {
        builder.beginClassType(0, kPartId, "Part", current ? &s_partFactory : nullptr, nullptr)
            .setVersion(partVersion, nullptr)
            .addField(fieldOf<int>(), "x", offsetOf(&OldPart::x));
        builder.beginClassType(0, kHolderId, "Holder", current ? &s_holderFactory : nullptr, nullptr)
            .addField(fieldOf<int>(), "a", offsetOf(&OldHolder::a))
            .addField(classField(kPartId), "part", offsetOf(&OldHolder::part))
            .addField(classField(kPartId, true), "pointer", offsetOf(&OldHolder::pointer))
            .addField(fieldOf<ccVector<int>>(), "after", offsetOf(&OldHolder::after))
            .addField(fieldOf<int>(), "b", offsetOf(&OldHolder::b));
    };
    BuildRegistry earlier;
    earlier.add([&](ccReflectedTypeBuilder& builder) { registerParts(builder, 3, false); });
    BuildRegistry current;
    current.add([&](ccReflectedTypeBuilder& builder) { registerParts(builder, 2, true); });
    ASSERT_EQ(offsetOf(&OldHolder::b), offsetOf(&NewHolder::b));

    OldPart pointed;
    pointed.x = 8;
    OldHolder old;
    old.a = 1;
    old.part.x = 2;
    old.pointer = &pointed;
    old.after.push_back(3);
    old.b = 4;

    const Bytes bytes = objectArchive(&old, earlier.cls(kHolderId));
    StoredArchive archive(bytes, current.registry());
    ASSERT_TRUE(archive.open());
    NewHolder* holder = readObject<NewHolder>(archive, current.cls(kHolderId));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(archive.stream().tell(), bytes.size());
    EXPECT_EQ(holder->a, 1);
    EXPECT_EQ(holder->part.x, -1) << "skipped: the stored Part is newer than the current one";
    EXPECT_EQ(holder->pointer, nullptr);
    ASSERT_EQ(holder->after.size(), 1u);
    EXPECT_EQ(holder->after[0], 3);
    EXPECT_EQ(holder->b, 4);
    destroyObject(holder);

    // Read as a whole, the Part has no match: both readers fail.
    const Bytes partObject = objectArchive(&pointed, earlier.cls(kPartId));
    StoredArchive objectRead(partObject, current.registry());
    ASSERT_TRUE(objectRead.open());
    EXPECT_EQ(readObject<NewPart>(objectRead, current.cls(kPartId)), nullptr);

    StoredArchive prototypeRead(prototypeArchive(&pointed, earlier.cls(kPartId)), current.registry());
    ASSERT_TRUE(prototypeRead.open());
    EXPECT_EQ(Korrin::PrototypeReader(prototypeRead.table(), prototypeRead.stream()).read(), nullptr);
}

TEST_F(VersionedReader, ConversionFunctionsRunMostDerivedFirst)
{
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) { registerBaseAndDerived(builder, 1, nullptr, 1, nullptr, false); });
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerBaseAndDerived(builder, 2, &convertBase, 2, &convertDerived, true); });
    OldDerived old;
    old.b = 12;
    old.d = 34;

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        s_calls.clear();
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kDerivedId)) : objectArchive(&old, earlier.cls(kDerivedId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        NewDerived* derived = throughPrototype ? readPrototypeObject<NewDerived>(archive) : readObject<NewDerived>(archive, current.cls(kDerivedId));
        ASSERT_NE(derived, nullptr);
        EXPECT_EQ(derived->b, 12);
        EXPECT_EQ(derived->d, 34);
        ASSERT_EQ(s_calls.size(), 2u);
        EXPECT_EQ(s_calls[0].function, "Derived");
        EXPECT_EQ(s_calls[1].function, "Base");
        for (const ConversionCall& call : s_calls)
        {
            EXPECT_EQ(call.storedVersion, 1u);
            EXPECT_EQ(call.currentNodeClass, kDerivedId);
            EXPECT_EQ(call.storedNodeClass, kDerivedId);
        }
        destroyObject(derived);
    }
}

TEST_F(VersionedReader, AnOlderBaseAloneSendsTheDerivedClassThroughPrototypes)
{
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) { registerBaseAndDerived(builder, 1, nullptr, 1, nullptr, false); });
    // Derived is stored at its current version; only Base changed.
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerBaseAndDerived(builder, 2, &convertBase, 1, &convertDerived, true); });
    OldDerived old;
    old.b = 56;
    old.d = 78;

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        s_calls.clear();
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kDerivedId)) : objectArchive(&old, earlier.cls(kDerivedId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        const Korrin::ClassMatch* derivedMatch = archive.match(kDerivedId);
        ASSERT_NE(derivedMatch, nullptr);
        EXPECT_FALSE(derivedMatch->needsConversion);
        EXPECT_TRUE(derivedMatch->chainNeedsConversion);
        NewDerived* derived = throughPrototype ? readPrototypeObject<NewDerived>(archive) : readObject<NewDerived>(archive, current.cls(kDerivedId));
        ASSERT_NE(derived, nullptr);
        EXPECT_EQ(derived->b, 56);
        EXPECT_EQ(derived->d, 78);
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].function, "Base");
        EXPECT_EQ(s_calls[0].storedVersion, 1u);
        EXPECT_EQ(s_calls[0].currentNodeClass, kDerivedId) << "the base's function sees the derived object's nodes";
        EXPECT_EQ(s_calls[0].storedNodeClass, kDerivedId);
        destroyObject(derived);
    }
}

TEST_F(VersionedReader, APointerToAClassThatNoLongerDerivesIsLeftNull)
{
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kShapeId, "Shape", nullptr, &s_oldShapeInfo).addField(fieldOf<int>(), "sides", offsetOf(&OldShape::sides));
        builder.beginClassType(kShapeId, kCircleId, "Circle", nullptr, &s_oldCircleInfo).addField(fieldOf<float>(), "radius", offsetOf(&OldCircle::radius));
        builder.beginClassType(0, kOwnerId, "Owner", nullptr, nullptr)
            .addField(classField(kShapeId, true), "first", offsetOf(&OldOwner::first))
            .addField(classField(kShapeId, true), "second", offsetOf(&OldOwner::second))
            .addField(fieldOf<int>(), "after", offsetOf(&OldOwner::after));
    });
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kShapeId, "Shape", &s_shapeFactory, &s_newShapeInfo).addField(fieldOf<int>(), "sides", offsetOf(&NewShape::sides));
        builder.beginClassType(0, kCircleId, "Circle", &s_circleFactory, nullptr).addField(fieldOf<float>(), "radius", offsetOf(&NewCircle::radius));
        builder.beginClassType(0, kOwnerId, "Owner", &s_ownerFactory, nullptr)
            .addField(classField(kShapeId, true), "first", offsetOf(&NewOwner::first))
            .addField(classField(kShapeId, true), "second", offsetOf(&NewOwner::second))
            .addField(fieldOf<int>(), "after", offsetOf(&NewOwner::after));
    });
    OldCircle circle;
    circle.sides = 1;
    circle.radius = 2.0f;
    OldShape shape;
    shape.sides = 3;
    OldOwner old;
    old.first = &circle;
    old.second = &shape;
    old.after = 9;

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kOwnerId)) : objectArchive(&old, earlier.cls(kOwnerId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        NewOwner* owner = throughPrototype ? readPrototypeObject<NewOwner>(archive) : readObject<NewOwner>(archive, current.cls(kOwnerId));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(archive.stream().tell(), bytes.size());
        EXPECT_EQ(owner->first, nullptr);
        ASSERT_NE(owner->second, nullptr);
        EXPECT_EQ(owner->second->getReflectedClass()->id, kShapeId);
        EXPECT_EQ(owner->second->sides, 3);
        EXPECT_EQ(owner->after, 9);
        destroyObject(owner);
    }
}

TEST_F(VersionedReader, APrototypeWithoutRootReadsAsOneOfTheCurrentClass)
{
    BuildRegistry earlier;
    earlier.add(registerOldItem);
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerNewItem(builder, &convertItem); });

    Korrin::Prototype empty(earlier.registry(), &earlier.cls(kItemId));
    DAZE::PMemoryStream output(uint64_t(0), false);
    ASSERT_TRUE(Korrin::writePrototypeArchive(empty, output));
    StoredArchive archive(contentOf(output), current.registry());
    ASSERT_TRUE(archive.open());
    Korrin::Prototype* prototype = Korrin::PrototypeReader(archive.table(), archive.stream()).read();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->declaredClass(), &current.cls(kItemId));
    EXPECT_EQ(&prototype->getRegistry(), &current.registry());
    EXPECT_EQ(prototype->getRoot(), nullptr);
    EXPECT_TRUE(s_calls.empty());
    delete prototype;
}

TEST_F(VersionedReader, ConvertingRequiresTheSameDeclaredClassAndAnEmptyTarget)
{
    BuildRegistry earlier;
    earlier.add(registerOldItem);
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        registerNewItem(builder, nullptr);
        builder.beginClassType(0, kPartId, "Part", &s_partFactory, nullptr).addField(fieldOf<int>(), "x", offsetOf(&NewPart::x));
    });
    const OldItem old = makeOldItem();
    StoredArchive archive(objectArchive(&old, earlier.cls(kItemId)), current.registry());
    ASSERT_TRUE(archive.open());

    Korrin::Prototype stored(archive.stored(), archive.storedClass(kItemId));
    ASSERT_NE(stored.createRoot(archive.storedClass(kItemId)), nullptr);
    Korrin::Prototype otherClass(current.registry(), &current.cls(kPartId));
    EXPECT_FALSE(archive.table().convertPrototype(otherClass, stored));
    Korrin::Prototype withRoot(current.registry(), &current.cls(kItemId));
    ASSERT_NE(withRoot.createRoot(nullptr), nullptr);
    EXPECT_FALSE(archive.table().convertPrototype(withRoot, stored));
    Korrin::Prototype target(current.registry(), &current.cls(kItemId));
    EXPECT_TRUE(archive.table().convertPrototype(target, stored));
    ASSERT_NE(target.getRoot(), nullptr);
    EXPECT_EQ(target.getRoot()->getDynamicClass(), &current.cls(kItemId));
}

TEST_F(VersionedReader, AValueOfATypeTheCurrentBuildDoesNotKnowFailsTheObjectRead)
{
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) {
        // Gadget is stored like an int by its build; the current build has no such type, hence no codec for it.
        const ccValueCodec* intCodec = static_cast<const ccReflectedFundamentalType*>(builder.getRegistry().getType(ccReflectedTypeIds::kInt))->codec;
        builder.registerFundamentalType(kGadgetId, "Gadget", intCodec);
        builder.beginClassType(0, kThingId, "Thing", nullptr, nullptr)
            .addField(fieldOf<int>(), "a", offsetOf(&OldThing::a))
            .addField(ccQualifiedTypeDescription{kGadgetId, "Gadget", 0, 0, 0, nullptr, 0, 0, nullptr}, "gadget", offsetOf(&OldThing::gadget))
            .addField(fieldOf<int>(), "b", offsetOf(&OldThing::b));
    });
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kThingId, "Thing", &s_thingFactory, nullptr)
            .addField(fieldOf<int>(), "a", offsetOf(&NewThing::a))
            .addField(fieldOf<int>(), "b", offsetOf(&NewThing::b));
    });
    OldThing old;
    old.a = 1;
    old.gadget = 2;
    old.b = 3;

    // Its stored size is unknown without a codec: the object reader cannot skip it and fails.
    StoredArchive objectRead(objectArchive(&old, earlier.cls(kThingId)), current.registry());
    ASSERT_TRUE(objectRead.open());
    bool read = true;
    EXPECT_EQ(readObject<NewThing>(objectRead, current.cls(kThingId), &read), nullptr);
    EXPECT_FALSE(read);

    // A prototype stores every value with its size, so the unmatched value is simply dropped.
    StoredArchive prototypeRead(prototypeArchive(&old, earlier.cls(kThingId)), current.registry());
    ASSERT_TRUE(prototypeRead.open());
    NewThing* thing = readPrototypeObject<NewThing>(prototypeRead);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->a, 1);
    EXPECT_EQ(thing->b, 3);
    destroyObject(thing);
}

TEST_F(VersionedReader, FieldsOfAFormerBaseAreSkippedRatherThanWrittenOutsideTheObject)
{
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kWideId, "Wide", nullptr, nullptr).addField(fieldOf<int>(), "w", offsetOf(&OldWide::w));
        builder.beginClassType(kWideId, kChildId, "Child", nullptr, nullptr).addField(fieldOf<int>(), "n", offsetOf(&OldChild::n));
    });
    // Wide still exists, but Child no longer derives from it and is smaller than Wide's field offset.
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kWideId, "Wide", nullptr, nullptr).addField(fieldOf<int>(), "w", offsetOf(&NewWide::w));
        builder.beginClassType(0, kChildId, "Child", &s_childFactory, nullptr).addField(fieldOf<int>(), "n", offsetOf(&NewChild::n));
    });
    static_assert(sizeof(NewChild) <= offsetof(NewWide, w));
    OldChild old;
    old.w = 5;
    old.n = 6;

    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        const Bytes bytes = throughPrototype ? prototypeArchive(&old, earlier.cls(kChildId)) : objectArchive(&old, earlier.cls(kChildId));
        StoredArchive archive(bytes, current.registry());
        ASSERT_TRUE(archive.open());
        NewChild* child = throughPrototype ? readPrototypeObject<NewChild>(archive) : readObject<NewChild>(archive, current.cls(kChildId));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(archive.stream().tell(), bytes.size());
        EXPECT_EQ(child->n, 6);
        destroyObject(child);
    }
}

TEST_F(VersionedReader, AValueNodeOutsideTheStoredDataFailsThePrototypeRead)
{
    BuildRegistry earlier;
    earlier.add(registerOldItem);
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) { registerNewItem(builder, nullptr); });
    const OldItem old = makeOldItem();

    Korrin::Prototype* prototype = Korrin::Prototype::s_createFromObject(&old, earlier.cls(kItemId));
    ASSERT_NE(prototype, nullptr);
    DAZE::PMemoryStream output(uint64_t(0), false);
    ASSERT_TRUE(Korrin::writePrototypeArchive(*prototype, output));
    const uint64_t dataSize = prototype->getDataSize();
    delete prototype;
    Bytes bytes = contentOf(output);
    ASSERT_GT(dataSize, 0u);
    ASSERT_GE(bytes.size(), dataSize + 4);

    // The same archive with the last data byte cut off, and the data size that says so.
    const size_t sizeAt = bytes.size() - size_t(dataSize) - 4;
    const uint32_t shorter = uint32_t(dataSize - 1);
    for (int i = 0; i < 4; ++i)
        bytes[sizeAt + size_t(i)] = uint8_t(shorter >> (8 * i));
    bytes.pop_back();

    StoredArchive archive(bytes, current.registry());
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(Korrin::PrototypeReader(archive.table(), archive.stream()).read(), nullptr);
}

TEST_F(VersionedReader, PointedObjectsNestedBeyondTheLimitFailCleanly)
{
    // A chain of links through pointers, deeper than any reader follows, hand-written after a valid type table.
    BuildRegistry build;
    build.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kPartId, "Link", &s_linkFactory, nullptr)
            .addField(fieldOf<int>(), "x", offsetOf(&Link::x))
            .addField(classField(kPartId, true), "next", offsetOf(&Link::next));
    });
    Link last;
    Bytes bytes = objectArchive(&last, build.cls(kPartId));
    // The table, then the chain: every link is the class id, x, then the next link; the last link ends it.
    const size_t tableSize = bytes.size() - 12;
    bytes.resize(tableSize);
    Writer chain;
    const uint32_t depth = Korrin::ReflectionArchiveFormat::kMaxNestingDepth + 8;
    for (uint32_t i = 0; i < depth; ++i)
        chain.u32(kPartId).u32(i);
    chain.u32(0);
    bytes.insert(bytes.end(), chain.data.begin(), chain.data.end());

    StoredArchive archive(bytes, build.registry());
    ASSERT_TRUE(archive.open());
    Korrin::ReflectionObjectReader reader(archive.table(), ccFactoryContext{nullptr, nullptr}, nullptr, archive.stream());
    void* object = nullptr;
    EXPECT_FALSE(reader.readObject(object, build.cls(kPartId)));
    // Whatever was made stays attached: free the chain by hand.
    Link* link = static_cast<Link*>(object);
    while (link != nullptr)
    {
        Link* next = link->next;
        memoryFree(link, kReflectionSourceFile, __LINE__);
        link = next;
    }
}

struct RichArchives
{
    RichArchives()
    {
        earlier.add(registerOldRich);
        current.add(registerNewRich);
        RichSample sample;
        objectBytes = objectArchive(&sample.rich, earlier.cls(kRichId));
        prototypeBytes = prototypeArchive(&sample.rich, earlier.cls(kRichId));
    }

    BuildRegistry earlier;
    BuildRegistry current;
    Bytes objectBytes;
    Bytes prototypeBytes;
};

// Reads an object archive; true when it was read. Whatever was created is destroyed.
bool readRichObject(const Bytes& bytes, const ccReflectedTypeRegistry& current)
{
    StoredArchive archive(bytes, current);
    if (!archive.open())
        return false;
    Korrin::ReflectionObjectReader reader(archive.table(), ccFactoryContext{nullptr, nullptr}, nullptr, archive.stream());
    void* object = nullptr;
    const bool read = reader.readObject(object, *current.findType(kRichId));
    destroyObject(static_cast<NewRich*>(object));
    return read;
}

bool readRichPrototype(const Bytes& bytes, const ccReflectedTypeRegistry& current)
{
    StoredArchive archive(bytes, current);
    if (!archive.open())
        return false;
    Korrin::Prototype* prototype = Korrin::PrototypeReader(archive.table(), archive.stream()).read();
    const bool read = prototype != nullptr;
    delete prototype;
    return read;
}

TEST_F(VersionedReader, EveryKindOfValueReadsBackFromBothArchives)
{
    RichArchives archives;
    for (bool throughPrototype : {false, true})
    {
        SCOPED_TRACE(throughPrototype ? "prototype archive" : "object archive");
        StoredArchive archive(throughPrototype ? archives.prototypeBytes : archives.objectBytes, archives.current.registry());
        ASSERT_TRUE(archive.open());
        NewRich* rich = throughPrototype ? readPrototypeObject<NewRich>(archive) : readObject<NewRich>(archive, archives.current.cls(kRichId));
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(rich->count, 3);
        EXPECT_STREQ(rich->label.c_str(), "rich");
        ASSERT_EQ(rich->numbers.size(), 3u);
        EXPECT_EQ(rich->numbers[2], 30);
        EXPECT_EQ(rich->slots[0], 100);
        EXPECT_EQ(rich->slots[3], 103);
        EXPECT_EQ(rich->pair.first, 7);
        EXPECT_EQ(rich->pair.second, 2.5f);
        ASSERT_NE(rich->shape, nullptr);
        EXPECT_EQ(rich->shape->sides, 4);
        ASSERT_EQ(rich->leaves.size(), 2u);
        EXPECT_EQ(rich->leaves[1]->value, 2);
        EXPECT_STREQ(rich->leaves[1]->name.c_str(), "two");
        EXPECT_EQ(rich->leaf.value, 5);
        EXPECT_STREQ(rich->leaf.name.c_str(), "five");
        EXPECT_EQ(rich->tail, -8);
        destroyObject(rich);
    }
}

TEST_F(VersionedReader, EveryTruncatedArchiveFailsCleanly)
{
    RichArchives archives;
    const ccReflectedTypeRegistry& current = archives.current.registry();
    ASSERT_TRUE(readRichObject(archives.objectBytes, current));
    ASSERT_TRUE(readRichPrototype(archives.prototypeBytes, current));
    for (size_t length = 0; length < archives.objectBytes.size(); ++length)
        EXPECT_FALSE(readRichObject(Bytes(archives.objectBytes.begin(), archives.objectBytes.begin() + ptrdiff_t(length)), current)) << length;
    for (size_t length = 0; length < archives.prototypeBytes.size(); ++length)
        EXPECT_FALSE(readRichPrototype(Bytes(archives.prototypeBytes.begin(), archives.prototypeBytes.begin() + ptrdiff_t(length)), current))
            << length;
}

TEST_F(VersionedReader, CorruptedArchivesFailCleanly)
{
    RichArchives archives;
    const ccReflectedTypeRegistry& current = archives.current.registry();
    std::mt19937 random(0x5EED1234u);
    for (const Bytes* original : {&archives.objectBytes, &archives.prototypeBytes})
    {
        const bool isObject = original == &archives.objectBytes;
        std::uniform_int_distribution<size_t> position(0, original->size() - 1);
        std::uniform_int_distribution<int> flips(1, 3);
        std::uniform_int_distribution<int> mask(1, 255);
        for (int round = 0; round < 500; ++round)
        {
            Bytes corrupted = *original;
            for (int flip = flips(random); flip > 0; --flip)
                corrupted[position(random)] ^= uint8_t(mask(random));
            // Reading may succeed or fail; it must not crash, leak or read out of bounds.
            if (isObject)
                readRichObject(corrupted, current);
            else
                readRichPrototype(corrupted, current);
        }
    }
}
} // namespace wcoVersionedReader_test
