// Tests of the bounds that keep the versioned readers in proportion to their input: classes that hold no data,
// elements that take no bytes, sparse and unordered entries, value nodes that cover their data many times,
// children reserved level by level; and the hand-back of every object a read replaces.
#include "Engine/World/WorldCore/wcoVersionedReader.h"

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/tests/wcoReflectionReadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wcoReadingBounds_test
{
    using namespace ReadingTest;
    using Limits = Korrin::ReflectionReadLimits;
    using Format = Korrin::ReflectionArchiveFormat;
    namespace ids = ccReflectedTypeIds;

    constexpr uint32_t kTopId = 0x7E530001;
    constexpr uint32_t kHeavyId = 0x7E530002;
    constexpr uint32_t kCrateId = 0x7E530003;
    constexpr uint32_t kTallyId = 0x7E530004;
    constexpr uint32_t kLinkId = 0x7E530005;
    constexpr uint32_t kLeafId = 0x7E530006;
    constexpr uint32_t kKeeperId = 0x7E530007;
    // The classes of a hand-written chain: kChainId + i.
    constexpr uint32_t kChainId = 0x7E531000;

    struct Top
    {
        int kept = 0;
    };

    // A kilobyte of memory, and nothing stored.
    struct Heavy
    {
        char bytes[1024] = {};
    };

    struct Crate
    {
        ccVector<Heavy> heavies;
    };

    struct Tally
    {
        ccVector<int> values;
    };

    struct Link
    {
        int x = 0;
        Link* next = nullptr;
    };

    struct Leaf
    {
        int value = -1;
    };

    // The earlier build's Keeper points at leaves it does not own.
    struct OldKeeper
    {
        Leaf* leaf = nullptr;
        ccVector<Leaf*> leaves;
        int n = 0;
    };

    // Every leaf a current Keeper made for itself, in the order made.
    std::vector<Leaf*> s_defaultLeaves;

    // The current Keeper starts with leaves of its own, which reading replaces.
    struct Keeper
    {
        Keeper()
        {
            leaf = createObject<Leaf>();
            leaves.push_back(createObject<Leaf>());
            s_defaultLeaves.push_back(leaf);
            s_defaultLeaves.push_back(leaves[0]);
        }
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
        ~Keeper()
        {
            destroyObject(leaf);
            for (Leaf* owned : leaves)
                destroyObject(owned);
        }

        Leaf* leaf = nullptr;
        ccVector<Leaf*> leaves;
        int n = 0;
    };

    const ccReflectedClassFactoryOf<Top> s_topFactory;
    const ccReflectedClassFactoryOf<Crate> s_crateFactory;
    const ccReflectedClassFactoryOf<Tally> s_tallyFactory;
    const ccReflectedClassFactoryOf<Link> s_linkFactory;
    const ccReflectedClassFactoryOf<Leaf> s_leafFactory;
    const ccReflectedClassFactoryOf<Keeper> s_keeperFactory;

    void noConversion(uint32_t, Korrin::ClassPrototype*, Korrin::ClassPrototype*) {}
}

CC_DECLARE_REFLECTED_TYPE(wcoReadingBounds_test::Heavy, wcoReadingBounds_test::kHeavyId, "Heavy");
CC_DECLARE_REFLECTED_TYPE(wcoReadingBounds_test::Leaf, wcoReadingBounds_test::kLeafId, "Leaf");

namespace wcoReadingBounds_test
{
    class ReadingBounds : public ReadingFixture
    {
    protected:
        void SetUp() override
        {
            ReadingFixture::SetUp();
            s_defaultLeaves.clear();
        }

        // The bytes of an archive's type table: what the deserializer consumes of it.
        static Bytes tableOf(const Bytes& archive, const ccReflectedTypeRegistry& current)
        {
            StoredArchive reading(archive, current);
            EXPECT_TRUE(reading.open());
            return Bytes(archive.begin(), archive.begin() + ptrdiff_t(reading.stream().tell()));
        }
    };

    // Little-endian u32 written over four bytes of a buffer.
    void putU32(Bytes& bytes, size_t at, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes[at + size_t(shift / 8)] = uint8_t(value >> shift);
    }

TEST_F(ReadingBounds, SkippingClassesThatHoldNoDataIsBoundedByTheInput)
{
    // Top's stored field "gone" holds a class whose two fields hold the next class, and so on down a chain; the
    // last class has no fields, so none of it takes a byte. The current Top has no "gone": skipping it visited
    // every path down the chain, twice as many per level, for ever at a hundred levels. Every class level
    // skipped is a step of the read's work, which is bounded by the input.
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kTopId, "Top", &s_topFactory, nullptr).addField(fieldOf<int>(), "kept", offsetOf(&Top::kept));
    });
    struct Case
    {
        uint32_t levels;
        bool reads;
    };
    for (const Case& test : {Case{8, true}, Case{100, false}})
    {
        SCOPED_TRACE(test.levels);
        Writer archive;
        archive.u32(1).u32(1 + test.levels).u32(0).u32(ids::kInt).name("int");
        archive.classRecord(kTopId, "Top", 1, 0, 2, 2).name("kept").u32(0).type(ids::kInt).name("gone").u32(1).type(kChainId);
        for (uint32_t level = 0; level + 1 < test.levels; ++level)
        {
            archive.classRecord(kChainId + level, "C", 1, 0, 2, 2);
            archive.name("a").u32(0).type(kChainId + level + 1).name("b").u32(1).type(kChainId + level + 1);
        }
        archive.classRecord(kChainId + test.levels - 1, "C", 1, 0, 0, 0);
        archive.u32(kTopId).u32(7);

        StoredArchive stored(archive.data, current.registry());
        ASSERT_TRUE(stored.open());
        Korrin::ReflectionObjectReader reader(stored.table(), ccFactoryContext{nullptr, nullptr}, nullptr, stored.stream());
        void* object = nullptr;
        EXPECT_EQ(reader.readObject(object, current.cls(kTopId)), test.reads);
        ASSERT_NE(object, nullptr);
        if (test.reads)
        {
            EXPECT_EQ(static_cast<Top*>(object)->kept, 7);
            EXPECT_EQ(stored.stream().tell(), archive.data.size());
            EXPECT_EQ(reader.getLimits().getFailure(), nullptr);
        }
        else
        {
            EXPECT_STREQ(reader.getLimits().getFailure(), Limits::kTooMuchWork);
        }
        destroyObject(static_cast<Top*>(object));
    }
}

TEST_F(ReadingBounds, ElementsThatTakeNoBytesArePaidForBeforeRoomIsMadeForThem)
{
    // A crate of 70,000 heavy elements in 1.1 KB: Heavy stores nothing, so the count fitted the bytes, and the
    // reader reserved 70,000 kilobyte elements (68 MB). Each element now costs one of the read's elements.
    BuildRegistry build;
    build.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kHeavyId, "Heavy", nullptr, nullptr);
        builder.beginClassType(0, kCrateId, "Crate", &s_crateFactory, nullptr)
            .addField(fieldOf<ccVector<Heavy>>(), "heavies", offsetOf(&Crate::heavies));
    });
    Crate empty;
    const Bytes written = objectArchive(&empty, build.cls(kCrateId));
    const uint32_t padding = 1092;
    struct Case
    {
        uint32_t count;
        bool reads;
    };
    for (const Case& test : {Case{70000, false}, Case{3, true}})
    {
        SCOPED_TRACE(test.count);
        // The archive ends with the slot count; the padding stands for whatever data would follow.
        Bytes bytes = written;
        putU32(bytes, bytes.size() - 4, test.count);
        bytes.resize(bytes.size() + padding, 0);
        StoredArchive stored(bytes, build.registry());
        ASSERT_TRUE(stored.open());
        Korrin::ReflectionObjectReader reader(stored.table(), ccFactoryContext{nullptr, nullptr}, nullptr, stored.stream());
        void* object = nullptr;
        EXPECT_EQ(reader.readObject(object, build.cls(kCrateId)), test.reads);
        Crate* crate = static_cast<Crate*>(object);
        ASSERT_NE(crate, nullptr);
        if (test.reads)
        {
            EXPECT_EQ(crate->heavies.size(), test.count);
        }
        else
        {
            EXPECT_STREQ(reader.getLimits().getFailure(), Limits::kTooManyElements);
            EXPECT_EQ(crate->heavies.capacity(), 0u) << "refused before any room was made";
        }
        destroyObject(crate);
    }
}

struct PrototypeStreamCase
{
    const char* what;
    // The declared class, whose type table comes first, and the prototype stream after it.
    uint32_t declaredClass;
    Bytes stream;
    bool reads;
    const char* reason;
};

// A Tally prototype whose values container holds the given entries {id, size, offset}, then the data.
Bytes tallyStream(const std::vector<std::vector<uint32_t>>& entries, uint32_t dataSize)
{
    Writer w;
    w.u32(kTallyId).u8(1).u32(kTallyId).u32(1).u32(0).u32(uint32_t(entries.size()));
    for (const std::vector<uint32_t>& entry : entries)
        w.u32(entry[0]).u32(entry[1]).u32(entry[2]);
    w.u32(dataSize);
    for (uint32_t i = 0; i < dataSize; ++i)
        w.u8(uint8_t(i));
    return w.data;
}

std::vector<PrototypeStreamCase> prototypeStreamCases()
{
    std::vector<PrototypeStreamCase> cases;
    cases.push_back({"three dense entries", kTallyId, tallyStream({{0, 4, 0}, {1, 4, 4}, {2, 4, 8}}, 12), true, nullptr});
    // Instantiating makes every slot up to the last id: ten million of them for 30 bytes.
    cases.push_back({"a sparse entry id", kTallyId, tallyStream({{10000000, 4, 0}}, 4), false, Limits::kTooManyElements});
    cases.push_back({"entry ids out of order", kTallyId, tallyStream({{5, 4, 0}, {3, 4, 4}}, 8), false, nullptr});
    cases.push_back({"a repeated entry id", kTallyId, tallyStream({{2, 4, 0}, {2, 4, 4}}, 8), false, nullptr});
    // Children come in any field order, each field once.
    cases.push_back({"children out of field order", kLinkId,
                     Writer().u32(kLinkId).u8(1).u32(kLinkId).u32(2).u32(1).u32(0).u32(0).u32(0).u32(4).u32(0).u32(4).u32(9).data, true,
                     nullptr});
    cases.push_back({"a repeated child field", kTallyId, Writer().u32(kTallyId).u8(1).u32(kTallyId).u32(2).u32(0).u32(0).u32(0).u32(0).u32(0).data,
                     false, nullptr});
    // Converting copies each value's bytes: 300 nodes over the same 4,000 bytes made 1.2 MB of copies.
    std::vector<std::vector<uint32_t>> overlapping;
    for (uint32_t id = 0; id < 300; ++id)
        overlapping.push_back({id, 4000, 0});
    cases.push_back({"values covering the data many times", kTallyId, tallyStream(overlapping, 4000), false, Limits::kValuesBeyondData});
    // Each level's child count fits in the bytes after it, and so does the next level's: reserved level by
    // level, 200 levels reserved 100 KB each.
    Writer links;
    links.u32(kLinkId).u8(1);
    std::vector<size_t> countAt;
    for (uint32_t level = 0; level < 200; ++level)
    {
        links.u32(kLinkId);
        countAt.push_back(links.data.size());
        links.u32(0).u32(1);
    }
    links.data.resize(links.data.size() + 100000, 0);
    for (size_t at : countAt)
        putU32(links.data, at, uint32_t((links.data.size() - at - 4) / (Format::kChildKeySize + Format::kMinNodeSize)));
    cases.push_back({"children reserved level by level", kLinkId, links.data, false, Limits::kTooManyElements});
    return cases;
}

class PrototypeStreamBounds : public ReadingBounds, public ::testing::WithParamInterface<PrototypeStreamCase>
{
};

TEST_P(PrototypeStreamBounds, ReadOrFailForTheirReason)
{
    const PrototypeStreamCase& c = GetParam();
    BuildRegistry build;
    build.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kTallyId, "Tally", &s_tallyFactory, nullptr).addField(fieldOf<ccVector<int>>(), "values", offsetOf(&Tally::values));
        builder.beginClassType(0, kLinkId, "Link", &s_linkFactory, nullptr)
            .addField(fieldOf<int>(), "x", offsetOf(&Link::x))
            .addField(classField(kLinkId, true), "next", offsetOf(&Link::next));
    });
    Tally tally;
    Link link;
    Bytes bytes = c.declaredClass == kTallyId ? tableOf(prototypeArchive(&tally, build.cls(kTallyId)), build.registry())
                                              : tableOf(prototypeArchive(&link, build.cls(kLinkId)), build.registry());
    bytes.insert(bytes.end(), c.stream.begin(), c.stream.end());

    StoredArchive stored(bytes, build.registry());
    ASSERT_TRUE(stored.open());
    Korrin::PrototypeReader reader(stored.table(), stored.stream());
    Korrin::Prototype* prototype = reader.read();
    EXPECT_EQ(prototype != nullptr, c.reads) << c.what;
    if (c.reason == nullptr)
        EXPECT_EQ(reader.getLimits().getFailure(), nullptr) << c.what;
    else
        EXPECT_STREQ(reader.getLimits().getFailure(), c.reason) << c.what;
    if (prototype != nullptr)
    {
        Korrin::PrototypeInstantiationContext context;
        void* object = nullptr;
        EXPECT_TRUE(prototype->instantiate(context, object));
        ASSERT_NE(object, nullptr);
        if (c.declaredClass == kTallyId)
        {
            EXPECT_EQ(static_cast<Tally*>(object)->values.size(), 3u);
            destroyObject(static_cast<Tally*>(object));
        }
        else
        {
            EXPECT_EQ(static_cast<Link*>(object)->x, 9);
            EXPECT_EQ(static_cast<Link*>(object)->next, nullptr);
            destroyObject(static_cast<Link*>(object));
        }
        delete prototype;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PrototypeStreamBounds, ::testing::ValuesIn(prototypeStreamCases()),
                         [](const ::testing::TestParamInfo<PrototypeStreamCase>& caseInfo) {
                             std::string name;
                             for (const char* at = caseInfo.param.what; *at != 0; ++at)
                                 name += (*at >= 'a' && *at <= 'z') || (*at >= '0' && *at <= '9') ? *at : '_';
                             return name;
                         });

TEST_F(ReadingBounds, EveryObjectAReadReplacesIsHandedBack)
{
    // A current Keeper starts with a leaf and a list holding another. Reading sets the pointer and refills the
    // list: read field by field, the two leaves were overwritten and dropped; read through prototypes (Keeper
    // converted from version 1), the application handed them back to a list the reader threw away.
    struct Case
    {
        const char* what;
        uint32_t currentVersion;
        ccReflectedClassType::ConversionHook hook;
    };
    const Case cases[] = {{"field by field", 1, nullptr}, {"through prototypes", 2, &noConversion}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        s_defaultLeaves.clear();
        BuildRegistry earlier;
        earlier.add([](ccReflectedTypeBuilder& builder) {
            builder.beginClassType(0, kLeafId, "Leaf", nullptr, nullptr).addField(fieldOf<int>(), "value", offsetOf(&Leaf::value));
            builder.beginClassType(0, kKeeperId, "Keeper", nullptr, nullptr)
                .addField(classField(kLeafId, true), "leaf", offsetOf(&OldKeeper::leaf))
                .addField(fieldOf<ccVector<Leaf*>>(), "leaves", offsetOf(&OldKeeper::leaves))
                .addField(fieldOf<int>(), "n", offsetOf(&OldKeeper::n));
        });
        BuildRegistry current;
        current.add([&test](ccReflectedTypeBuilder& builder) {
            builder.beginClassType(0, kLeafId, "Leaf", &s_leafFactory, nullptr).addField(fieldOf<int>(), "value", offsetOf(&Leaf::value));
            builder.beginClassType(0, kKeeperId, "Keeper", &s_keeperFactory, nullptr)
                .setVersion(test.currentVersion, test.hook)
                .addField(classField(kLeafId, true), "leaf", offsetOf(&Keeper::leaf))
                .addField(fieldOf<ccVector<Leaf*>>(), "leaves", offsetOf(&Keeper::leaves))
                .addField(fieldOf<int>(), "n", offsetOf(&Keeper::n));
        });
        Leaf first;
        first.value = 1;
        Leaf second;
        second.value = 2;
        OldKeeper old;
        old.leaf = &first;
        old.leaves.push_back(&second);
        old.n = 3;

        StoredArchive stored(objectArchive(&old, earlier.cls(kKeeperId)), current.registry());
        ASSERT_TRUE(stored.open());
        // Measuring the field offsets made Keepers too: only the one read counts.
        s_defaultLeaves.clear();
        Korrin::ReflectionObjectReader reader(stored.table(), ccFactoryContext{nullptr, nullptr}, nullptr, stored.stream());
        void* object = nullptr;
        ASSERT_TRUE(reader.readObject(object, current.cls(kKeeperId)));
        Keeper* keeper = static_cast<Keeper*>(object);
        ASSERT_NE(keeper, nullptr);
        ASSERT_NE(keeper->leaf, nullptr);
        EXPECT_EQ(keeper->leaf->value, 1);
        ASSERT_EQ(keeper->leaves.size(), 1u);
        EXPECT_EQ(keeper->leaves[0]->value, 2);
        EXPECT_EQ(keeper->n, 3);

        ASSERT_EQ(s_defaultLeaves.size(), 2u);
        Korrin::ReflectionObjectReader::ReplacedObjects& replaced = reader.getReplacedObjects();
        ASSERT_EQ(replaced.size(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(replaced[i].object, s_defaultLeaves[i]) << i;
            EXPECT_EQ(replaced[i].objectClass, &current.cls(kLeafId)) << i;
            destroyObject(static_cast<Leaf*>(replaced[i].object));
        }
        replaced.clearAndFree();
        destroyObject(keeper);
    }
}
} // namespace wcoReadingBounds_test
