// Tests of the reflection archive: exact layouts of object and prototype archives, the type collector, the
// prototype builder and its handling of truncated and corrupted input.
#include "Engine/World/WorldCore/wcoReflectionArchive.h"

#include "Engine/World/WorldCore/tests/wcoPrototypeTestTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoReflectionArchive_test
{

using namespace Korrin;
using namespace PrototypeTest;
using Format = Korrin::ReflectionArchiveFormat;

namespace ids = CommonCore::ccReflectedTypeIds;

class ReflectionArchive : public PrototypeFixture
{
protected:
    // A qualified type record without template arguments.
    static Bytes plainType(uint32_t typeId, uint8_t isConst = 0, uint8_t isPointer = 0, uint8_t isPointeeConst = 0,
                           uint8_t enumAsName = 0)
    {
        Bytes bytes;
        bytes.u32(typeId).u8(isConst).u8(isPointer).u8(isPointeeConst).u32(0).u8(enumAsName).u8(0);
        return bytes;
    }

    // The type table of Leaf: int, ccString, then Leaf {value, name}.
    static Bytes leafTypeTable()
    {
        Bytes bytes;
        bytes.u32(2).u32(1).u32(0);
        bytes.u32(ids::kInt).name("int").u32(ids::kString).name("ccString");
        bytes.u32(kLeafId).name("Leaf").u32(1).u32(0).u32(2).u32(2);
        bytes.name("value").u32(0).append(plainType(ids::kInt));
        bytes.name("name").u32(1).append(plainType(ids::kString));
        return bytes;
    }

    static std::vector<std::string> namesOf(const ReflectionTypeCollector::TypeList& types)
    {
        std::vector<std::string> names;
        for (const ccReflectedType* type : types)
            names.emplace_back(type->name.c_str());
        return names;
    }

    // The value stream of an object taken as a pointer to its class.
    std::vector<uint8_t> valueStreamOf(const void* object, uint32_t classId)
    {
        DAZE::PMemoryStream stream(uint64_t(0), true);
        ReflectionSerializer serializer(stream);
        EXPECT_TRUE(serializer.visit(const_cast<void*>(object), cls(classId)));
        return contentOf(stream);
    }

    // Builds a prototype of the class from the bytes; null when the builder refuses them. A valid stream
    // is consumed exactly.
    Prototype* build(const std::vector<uint8_t>& bytes, uint32_t classId, bool valid = true)
    {
        DAZE::PMemoryStream input(const_cast<uint8_t*>(bytes.data()), bytes.size(), false, true);
        Prototype* prototype = new Prototype(*m_registry, &cls(classId));
        PrototypeBuilder builder(*prototype, input);
        if (!builder.build())
        {
            delete prototype;
            return nullptr;
        }
        if (valid)
        {
            EXPECT_EQ(input.tell(), bytes.size()) << "a value stream is consumed exactly";
        }
        return prototype;
    }

    // A chain of the given number of links.
    static Chain* makeChain(uint32_t links)
    {
        Chain* head = createObject<Chain>();
        Chain* tail = head;
        for (uint32_t i = 1; i < links; ++i)
        {
            tail->next = createObject<Chain>();
            tail = tail->next;
            tail->value = int(i);
        }
        return head;
    }
};

// ---- Object archives ----

TEST_F(ReflectionArchive, ObjectArchiveOfASmallObjectHasTheExactLayout)
{
    Leaf leaf;
    leaf.value = 7;
    leaf.name = "ab";
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writeReflectedObject(&leaf, cls(kLeafId), output));

    Bytes expected = leafTypeTable();
    expected.u32(kLeafId).u32(7).name("ab");
    EXPECT_EQ(contentOf(output), expected.data);
}

TEST_F(ReflectionArchive, QualifiedTypeRecordsCarryFlagsAndTemplateArguments)
{
    Tagged tagged;
    tagged.mood = Mood::Angry;
    tagged.list.push_back(3);
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writeReflectedObject(&tagged, cls(kTaggedId), output));

    Bytes expected;
    expected.u32(1).u32(2).u32(1);
    expected.u32(ids::kInt).name("int");
    expected.u32(kTaggedId).name("Tagged").u32(1).u32(0).u32(3).u32(3);
    expected.name("mood").u32(0).append(plainType(ids::kInt, 0, 0, 0, 1));
    expected.name("list").u32(1).u32(ids::kVector).u8(0).u8(0).u8(0).u32(1).append(plainType(ids::kInt)).u8(0).u8(0);
    expected.name("shape").u32(2).append(plainType(kShapeId, 0, 1, 1));
    expected.u32(kShapeId).name("Shape").u32(1).u32(0).u32(1).u32(1).name("sides").u32(0).append(plainType(ids::kInt));
    expected.u32(ids::kVector).name("ccVector");
    // The mood by name, one list slot, a null pointer.
    expected.u32(kTaggedId).name("Angry").u32(1).u32(3).u32(0);
    EXPECT_EQ(contentOf(output), expected.data);
}

TEST_F(ReflectionArchive, NullObjectArchiveIsTheTypeTableAndOneZero)
{
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writeReflectedObject(nullptr, cls(kLeafId), output));
    Bytes expected = leafTypeTable();
    expected.u32(0);
    EXPECT_EQ(contentOf(output), expected.data);
}

TEST_F(ReflectionArchive, AClassWithoutSerializableFieldsStillListsTheirTypes)
{
    Secret secret;
    secret.hiddenValue = 2.0;
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writeReflectedObject(&secret, cls(kSecretId), output));
    Bytes expected;
    expected.u32(1).u32(1).u32(0).u32(ids::kDouble).name("double");
    expected.u32(kSecretId).name("Secret").u32(1).u32(0).u32(0).u32(0);
    expected.u32(kSecretId);
    EXPECT_EQ(contentOf(output), expected.data);
}

TEST_F(ReflectionArchive, CollectorAddsADerivedPointedClassOnceAfterTheDeclaredTypes)
{
    Holder holder;
    holder.shape = createObject<Square>();
    ReflectionTypeCollector exact;
    // A Square is not the declared Shape: it follows the types of Holder's own fields.
    ASSERT_TRUE(exact.collectFromObject(&holder, cls(kHolderId)));
    EXPECT_EQ(namesOf(exact.getClassTypes()), (std::vector<std::string>{"Holder", "Leaf", "Shape", "Square"}));
    EXPECT_EQ(namesOf(exact.getFundamentalTypes()), (std::vector<std::string>{"int", "float", "ccString"}));
    EXPECT_EQ(namesOf(exact.getContainerTypes()), (std::vector<std::string>{"ccVector", "ccStaticArray", "stdPair"}));

    destroyObject(holder.shape);
    holder.shape = createObject<Shape>();
    holder.leaves.push_back(createObject<Leaf>());
    ReflectionTypeCollector declared;
    ASSERT_TRUE(declared.collectFromObject(&holder, cls(kHolderId)));
    EXPECT_EQ(namesOf(declared.getClassTypes()), (std::vector<std::string>{"Holder", "Leaf", "Shape"}));
}

TEST_F(ReflectionArchive, CollectorWalksThePrototypeTree)
{
    Prototype prototype(*m_registry, &cls(kShapeId));
    ReflectionTypeCollector empty;
    ASSERT_TRUE(empty.collectFromPrototype(prototype));
    EXPECT_EQ(namesOf(empty.getClassTypes()), (std::vector<std::string>{"Shape"}));

    ASSERT_NE(prototype.createRoot(&cls(kCircleId)), nullptr);
    ReflectionTypeCollector withRoot;
    ASSERT_TRUE(withRoot.collectFromPrototype(prototype));
    EXPECT_EQ(namesOf(withRoot.getClassTypes()), (std::vector<std::string>{"Shape", "Circle"}));
    EXPECT_EQ(namesOf(withRoot.getFundamentalTypes()), (std::vector<std::string>{"int", "float"}));
}

// ---- Prototype archives ----

TEST_F(ReflectionArchive, PrototypeArchiveWithoutRootIsTheClassIdAndAZeroByte)
{
    Prototype prototype(*m_registry, &cls(kLeafId));
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writePrototypeArchive(prototype, output));
    Bytes expected = leafTypeTable();
    expected.u32(kLeafId).u8(0);
    EXPECT_EQ(contentOf(output), expected.data);
}

TEST_F(ReflectionArchive, PrototypeArchiveIsCompactedAndHasTheExactLayout)
{
    Leaf leaf;
    leaf.value = 7;
    leaf.name = "ab";
    Prototype* prototype = Prototype::s_createFromObject(&leaf, cls(kLeafId));
    ASSERT_NE(prototype, nullptr);
    PrototypeValueNode* value = prototype->getRoot()->findValue("value");
    ASSERT_TRUE(setValue(value, 8));
    EXPECT_EQ(value->getOffset(), 10u) << "the replaced value stays behind until compaction";

    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(writePrototypeArchive(*prototype, output));
    // Offsets run from 0 in tree order and the data holds exactly the live values.
    EXPECT_EQ(value->getOffset(), 0u);
    EXPECT_EQ(prototype->getRoot()->findValue("name")->getOffset(), 4u);
    EXPECT_EQ(prototype->getDataSize(), 10u);

    Bytes expected = leafTypeTable();
    expected.u32(kLeafId).u8(1);
    expected.u32(kLeafId).u32(2);
    expected.u32(0).u32(4).u32(0);
    expected.u32(1).u32(6).u32(4);
    expected.u32(10).u32(8).name("ab");
    EXPECT_EQ(contentOf(output), expected.data);
    delete prototype;
}

TEST_F(ReflectionArchive, PrototypeStreamWritesContainersByEntryId)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ContainerPrototype* numbers = root->addContainer("numbers");
    ASSERT_TRUE(setValue(numbers->addValue(5), 1));
    ClassPrototype* shape = root->addClass("shape");
    ASSERT_TRUE(shape->setDynamicClass(&cls(kCircleId)));

    DAZE::PMemoryStream output(uint64_t(0), true);
    PrototypeWriter writer(prototype, output);
    ASSERT_TRUE(writer.write());
    const ccReflectedClassType& holder = cls(kHolderId);
    Bytes expected;
    expected.u32(kHolderId).u8(1).u32(kHolderId).u32(2);
    expected.u32(uint32_t(holder.findField("numbers", false)->serializationIndex)).u32(1).u32(5).u32(4).u32(0);
    expected.u32(uint32_t(holder.findField("shape", false)->serializationIndex)).u32(kCircleId).u32(0);
    expected.u32(4).u32(1);
    EXPECT_EQ(contentOf(output), expected.data);
}

// ---- The builder ----

TEST_F(ReflectionArchive, BuilderRefusesUnknownAndForeignClassIds)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    Case cases[] = {
        {"unknown root class", Bytes().u32(0xDEAD)},
        {"root class not derived from the declared class", Bytes().u32(kLeafId)},
        {"a type that is not a class", Bytes().u32(ids::kInt)},
    };
    for (Case& test : cases)
        EXPECT_EQ(build(test.bytes.data, kShapeId), nullptr) << test.what;

    Prototype* circle = build(Bytes().u32(kCircleId).u32(3).f32(1.0f).data, kShapeId);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getRoot()->getDynamicClass(), &cls(kCircleId));
    delete circle;
}

TEST_F(ReflectionArchive, BuilderIntoAnExistingRootReadsItsDynamicClassWithoutId)
{
    Prototype prototype(*m_registry, &cls(kShapeId));
    ASSERT_NE(prototype.createRoot(&cls(kSquareId)), nullptr);
    std::vector<uint8_t> bytes = Bytes().u32(4).f32(2.0f).data;
    DAZE::PMemoryStream input(bytes.data(), bytes.size(), false, true);
    PrototypeBuilder builder(prototype, input);
    ASSERT_TRUE(builder.build());
    EXPECT_EQ(getValue<int>(prototype.getRoot()->findValue("sides")), 4);
    EXPECT_EQ(getValue<float>(prototype.getRoot()->findValue("edge")), 2.0f);

    Prototype nullRoot(*m_registry, &cls(kShapeId));
    ASSERT_NE(nullRoot.createRoot(nullptr), nullptr);
    DAZE::PMemoryStream again(bytes.data(), bytes.size(), false, true);
    PrototypeBuilder nothing(nullRoot, again);
    EXPECT_TRUE(nothing.build());
    EXPECT_EQ(again.tell(), 0u) << "a root without dynamic class reads nothing";
}

TEST_F(ReflectionArchive, ContainerCountsAreCheckedAgainstTheBytesThatRemain)
{
    // Tagged: mood name, list count, shape id. A count of slots that cannot fit is refused at once.
    EXPECT_EQ(build(Bytes().u32(kTaggedId).name("Calm").u32(1000000).u32(1).u32(0).data, kTaggedId), nullptr);
    EXPECT_EQ(build(Bytes().u32(kTaggedId).name("Calm").u32(0xFFFFFFFF).data, kTaggedId), nullptr);
    Prototype* fits = build(Bytes().u32(kTaggedId).name("Calm").u32(2).u32(1).u32(2).u32(0).data, kTaggedId);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->getRoot()->findContainer("list")->getEntries().size(), 2u);
    delete fits;

    // Slots that take no bytes at all are bounded by the node budget instead.
    EXPECT_EQ(build(Bytes().u32(kBagId).u32(0xFFFFFFFF).data, kBagId), nullptr);
    Prototype* empties = build(Bytes().u32(kBagId).u32(3).data, kBagId);
    ASSERT_NE(empties, nullptr);
    EXPECT_EQ(empties->getRoot()->findContainer("empties")->getEntries().size(), 3u);
    delete empties;
}

TEST_F(ReflectionArchive, SlotsThatTakeNoBytesAreEachPaidForFromTheInputsBudget)
{
    // A bag of 70,000 empty elements in 1.1 KB: the elements take no bytes, but each is a node. Allowing 64
    // nodes per byte of input let this stream make 70,000 of them; each now costs one element of a budget of
    // kElementBudgetBase plus kElementsPerByte per byte.
    const uint32_t padding = 1092;
    struct Case
    {
        uint32_t count;
        bool builds;
    };
    const uint64_t budget = Format::kElementBudgetBase + Format::kElementsPerByte * (8 + padding);
    const Case cases[] = {{70000, false}, {uint32_t(budget), false}, {3, true}, {uint32_t(budget) - 2, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.count);
        std::vector<uint8_t> bytes = Bytes().u32(kBagId).u32(test.count).data;
        bytes.resize(bytes.size() + padding, 0);
        DAZE::PMemoryStream input(bytes.data(), bytes.size(), false, true);
        Prototype prototype(*m_registry, &cls(kBagId));
        PrototypeBuilder builder(prototype, input);
        EXPECT_EQ(builder.build(), test.builds);
        if (test.builds)
        {
            EXPECT_EQ(prototype.getRoot()->findContainer("empties")->getEntries().size(), test.count);
            EXPECT_EQ(builder.getLimits().getFailure(), nullptr);
        }
        else
        {
            EXPECT_STREQ(builder.getLimits().getFailure(), ReflectionReadLimits::kTooManyElements);
            EXPECT_EQ(input.tell(), 8u) << "refused before any slot";
        }
    }
}

TEST_F(ReflectionArchive, SmallestValueSizesBoundTheSlotCounts)
{
    const ccReflectedClassType& holder = cls(kHolderId);
    struct Case
    {
        const char* field;
        uint64_t count;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"numbers", 5, 5}, // a fundamental value takes at least one byte
        {"pair", 3, 3},    // int, float, then int again
        {"leaves", 3, 12}, // a pointer takes its class id
        {"leaves", 0, 0},
    };
    ReflectionValueSizes sizes(*m_registry);
    for (const Case& test : cases)
        EXPECT_EQ(sizes.slotsSize(holder.findField(test.field, false)->type, test.count), test.bytes) << test.field;
    // Holder: count, ratio (1 each), label (1), leaf (value and name: 2), shape (4), three containers (4 each).
    EXPECT_EQ(sizes.classSize(holder), 1u + 1 + 1 + 2 + 4 + 4 + 4 + 4 + 4);
    EXPECT_EQ(sizes.classSize(holder), 25u) << "a size worked out is kept";
    EXPECT_EQ(sizes.classSize(cls(kEmptyId)), 0u);
    EXPECT_EQ(sizes.valueSize(cls(kBagId).fields[0]->type), 4u);
    // Circle: its own radius after the sides of Shape.
    EXPECT_EQ(sizes.classSize(cls(kCircleId)), 2u);
}

TEST_F(ReflectionArchive, PrimitivesAreLittleEndianAndExact)
{
    DAZE::PMemoryStream output(uint64_t(0), true);
    ASSERT_TRUE(Format::writeU32(output, 0x04030201));
    ASSERT_TRUE(Format::writeBool8(output, true));
    ASSERT_TRUE(Format::writeName(output, "hey", 3));
    ASSERT_TRUE(Format::writeName(output, nullptr, 0));
    EXPECT_EQ(contentOf(output), (std::vector<uint8_t>{1, 2, 3, 4, 1, 3, 0, 0, 0, 'h', 'e', 'y', 0, 0, 0, 0}));

    std::vector<uint8_t> bytes = Bytes().u32(0x04030201).u8(2).name("hey").u32(3).u8(0).data;
    DAZE::PMemoryStream input(bytes.data(), bytes.size(), false, true);
    uint32_t value = 0;
    bool flag = false;
    const char* text = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(Format::readU32(input, value));
    EXPECT_EQ(value, 0x04030201u);
    ASSERT_TRUE(Format::readBool8(input, flag));
    EXPECT_TRUE(flag) << "any non-zero byte reads true";
    ASSERT_TRUE(Format::readName(input, text, length));
    EXPECT_EQ(std::string(text, length), "hey");
    // Three records of at least one byte each cannot fit in the one byte left.
    uint64_t before = input.tell();
    EXPECT_FALSE(Format::readCount(input, 1, value));
    EXPECT_EQ(input.tell(), before) << "a refused count consumes nothing";
    ASSERT_TRUE(Format::readU32(input, value));
    EXPECT_FALSE(Format::readU32(input, value)) << "one byte left";
    EXPECT_EQ(Format::remaining(input), 1u);

    std::vector<uint8_t> longName = Bytes().u32(100).text("abc").data;
    DAZE::PMemoryStream nameInput(longName.data(), longName.size(), false, true);
    EXPECT_FALSE(Format::readName(nameInput, text, length));
    EXPECT_EQ(nameInput.tell(), 0u);
}

TEST_F(ReflectionArchive, NestingDeeperThanTheLimitIsRefused)
{
    Chain* shortChain = makeChain(100);
    Prototype* prototype = Prototype::s_createFromObject(shortChain, cls(kChainId));
    ASSERT_NE(prototype, nullptr);
    PrototypeInstantiationContext context;
    void* object = nullptr;
    ASSERT_TRUE(prototype->instantiate(context, object));
    uint32_t links = 0;
    for (const Chain* link = static_cast<Chain*>(object); link != nullptr; link = link->next)
        ++links;
    EXPECT_EQ(links, 100u);
    destroyObject(static_cast<Chain*>(object));
    delete prototype;
    destroyObject(shortChain);

    Chain* longChain = makeChain(Format::kMaxNestingDepth + 10);
    EXPECT_EQ(Prototype::s_createFromObject(longChain, cls(kChainId)), nullptr);
    destroyObject(longChain);
}

// ---- Truncated and corrupted input ----

TEST_F(ReflectionArchive, EveryPrefixOfAValueStreamFailsCleanly)
{
    Holder holder;
    fillHolder(holder);
    const std::vector<uint8_t> full = valueStreamOf(&holder, kHolderId);
    ASSERT_GT(full.size(), 100u);
    for (size_t length = 0; length < full.size(); ++length)
    {
        std::vector<uint8_t> prefix(full.begin(), full.begin() + long(length));
        Prototype* prototype = build(prefix, kHolderId, false);
        EXPECT_EQ(prototype, nullptr) << length;
        delete prototype;
    }
    Prototype* whole = build(full, kHolderId);
    ASSERT_NE(whole, nullptr);
    delete whole;
}

TEST_F(ReflectionArchive, CorruptedValueStreamsFailOrBuildUsablePrototypes)
{
    Holder holder;
    fillHolder(holder);
    const std::vector<uint8_t> full = valueStreamOf(&holder, kHolderId);
    std::mt19937 random(20240611);
    uint32_t built = 0;
    for (int round = 0; round < 1500; ++round)
    {
        std::vector<uint8_t> bytes = full;
        uint32_t flips = 1 + random() % 3;
        for (uint32_t i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
        Prototype* prototype = build(bytes, kHolderId, false);
        if (prototype == nullptr)
            continue;
        ++built;
        // What was accepted is a sound prototype: it writes, clones and instantiates.
        DAZE::PMemoryStream archive(uint64_t(0), true);
        EXPECT_TRUE(writePrototypeArchive(*prototype, archive));
        Prototype* copy = prototype->clone();
        EXPECT_NE(copy, nullptr);
        delete copy;
        PrototypeInstantiationContext context;
        void* object = nullptr;
        if (prototype->instantiate(context, object) || object != nullptr)
            destroyObject(static_cast<Holder*>(object));
        delete prototype;
    }
    EXPECT_GT(built, 0u) << "flips inside values still build";
}

TEST_F(ReflectionArchive, CorruptedValueRangesAndBytesFailCleanly)
{
    Holder holder;
    fillHolder(holder);
    Prototype* original = Prototype::s_createFromObject(&holder, cls(kHolderId));
    ASSERT_NE(original, nullptr);
    std::mt19937 random(77);
    for (int round = 0; round < 400; ++round)
    {
        Prototype* prototype = original->clone();
        ASSERT_NE(prototype, nullptr);
        // Damage the data bytes and, half of the time, a value node's range, as a hostile prototype
        // stream could.
        DAZE::PMemoryStream* data = prototype->getData();
        for (int i = 0; i < 3; ++i)
            data->getBuffer()[random() % data->size()] ^= uint8_t(1 + random() % 255);
        if (round % 2 == 0)
        {
            PrototypeValueNode* label = prototype->getRoot()->findValue("label");
            label->setRaw(uint32_t(random() % 64), uint32_t(random() % 256));
        }
        PrototypeInstantiationContext context;
        void* object = nullptr;
        if (prototype->instantiate(context, object) || object != nullptr)
            destroyObject(static_cast<Holder*>(object));
        Prototype* copy = prototype->clone();
        delete copy;
        DAZE::PMemoryStream archive(uint64_t(0), true);
        writePrototypeArchive(*prototype, archive);
        delete prototype;
    }
    delete original;
}
} // namespace wcoReflectionArchive_test
