// Tests of the type table reader (stored records, malformed tables) and of the match of stored classes and
// fields against the current registry (names, type descriptions, versions).
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"

#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/tests/wcoReflectionReadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoReflectionDeserializer_test
{

using namespace ReadingTest;
using Korrin::ClassMatch;
using Korrin::FieldMatch;

namespace ids = ccReflectedTypeIds;

constexpr uint32_t kLeafId = 0x7E510001;
constexpr uint32_t kRecordId = 0x7E510002;
constexpr uint32_t kPlainId = 0x7E510003;
constexpr uint32_t kConvertedId = 0x7E510004;
constexpr uint32_t kConvertedSubId = 0x7E510005;
constexpr uint32_t kFutureId = 0x7E510006;
constexpr uint32_t kNoHookId = 0x7E510007;
constexpr uint32_t kGadgetId = 12345;
constexpr uint32_t kThingId = 100;

const ccTokenDictionaryBase<unsigned int> kMoods[] = {{"Calm", 1}, {"Angry", 2}, {nullptr, 0}};

ccQualifiedTypeDescription enumField()
{
    ccQualifiedTypeDescription description = fieldOf<int>();
    description.enumSavedAsString = 1;
    description.dictionary = kMoods;
    return description;
}

void noConversion(uint32_t, Korrin::ClassPrototype*, Korrin::ClassPrototype*) {}

// The earlier build of Record, and the current one in which some fields were renamed or retyped. Only the
// type descriptions matter to the match, so the offsets are just distinct.
void registerEarlierRecord(ccReflectedTypeBuilder& builder)
{
    builder.beginClassType(0, kLeafId, "Leaf", nullptr, nullptr).addField(fieldOf<int>(), "value", 0);
    builder.beginClassType(0, kRecordId, "Record", nullptr, nullptr)
        .addField(fieldOf<int>(), "kept", 0)
        .addField(fieldOf<int>(), "oldName", 4)
        .addField(fieldOf<int>(), "narrowed", 8)
        .addField(fieldOf<int>(), "widened", 12)
        .addField(classField(kLeafId), "pointerNow", 16)
        .addField(enumField(), "mood", 20)
        .addField(fieldOf<int>(), "constNow", 24)
        .addField(fieldOf<ccVector<int>>(), "list", 32)
        .addField(fieldOf<int>(), "hiddenNow", 48)
        .addField(enumField(), "moodKept", 52);
}

void registerCurrentRecord(ccReflectedTypeBuilder& builder)
{
    builder.beginClassType(0, kLeafId, "Leaf", nullptr, nullptr).addField(fieldOf<int>(), "value", 0);
    builder.beginClassType(0, kRecordId, "Record", nullptr, nullptr)
        .addField(fieldOf<int>(), "kept", 0)
        .addField(fieldOf<int>(), "newName", 4)
        .addField(fieldOf<short>(), "narrowed", 8)
        .addField(fieldOf<int64_t>(), "widened", 16)
        .addField(classField(kLeafId, true), "pointerNow", 24)
        .addField(fieldOf<int>(), "mood", 32)
        .addField(fieldOf<const int>(), "constNow", 36)
        .addField(fieldOf<ccVector<int>>(), "list", 40)
        .addField(fieldOf<int>(), "hiddenNow", 56)
        .setNotSerialized()
        .addField(enumField(), "moodKept", 60);
}

struct FieldCase
{
    const char* storedName;
    bool matched;
    const char* currentName;
};

class FieldMatching : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldMatching, ByNameAndIdenticalTypeDescription)
{
    const FieldCase& c = GetParam();
    BuildRegistry earlier;
    earlier.add(registerEarlierRecord);
    BuildRegistry current;
    current.add(registerCurrentRecord);

    StoredArchive archive(typeTable(earlier.cls(kRecordId)), current.registry());
    ASSERT_TRUE(archive.open());
    const FieldMatch* match = archive.fieldMatch(kRecordId, c.storedName);
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->resolved);
    if (c.matched)
        EXPECT_EQ(match->currentField, current.cls(kRecordId).findField(c.currentName, false));
    else
        EXPECT_EQ(match->currentField, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldMatching,
                         ::testing::Values(FieldCase{"kept", true, "kept"}, FieldCase{"oldName", false, nullptr},
                                           FieldCase{"narrowed", false, nullptr}, FieldCase{"widened", false, nullptr},
                                           FieldCase{"pointerNow", false, nullptr}, FieldCase{"mood", false, nullptr},
                                           FieldCase{"constNow", true, "constNow"}, FieldCase{"list", true, "list"},
                                           FieldCase{"hiddenNow", false, nullptr}, FieldCase{"moodKept", true, "moodKept"}));

TEST(ReflectionMatch, MatchedFieldsTakeTheCurrentAccessorAndDictionary)
{
    BuildRegistry earlier;
    earlier.add(registerEarlierRecord);
    BuildRegistry current;
    current.add(registerCurrentRecord);

    StoredArchive archive(typeTable(earlier.cls(kRecordId)), current.registry());
    ASSERT_TRUE(archive.open());
    const ccReflectedClassType* stored = archive.storedClass(kRecordId);
    ASSERT_NE(stored, nullptr);
    const ccReflectedClassType& now = current.cls(kRecordId);

    // The archive stores neither: a stored container has no accessor and an enumeration no dictionary until matched.
    const ccReflectedField* list = stored->findField("list", false);
    EXPECT_EQ(list->type.containerAccessor, now.findField("list", false)->type.containerAccessor);
    EXPECT_NE(list->type.containerAccessor, nullptr);
    EXPECT_EQ(stored->findField("moodKept", false)->type.dictionary, kMoods);
    EXPECT_EQ(stored->findField("mood", false)->type.dictionary, nullptr);

    // Stored fundamental types take the codec of the current type of the same id.
    const ccReflectedType* storedInt = archive.stored().getType(ids::kInt);
    ASSERT_NE(storedInt, nullptr);
    EXPECT_EQ(static_cast<const ccReflectedFundamentalType*>(storedInt)->codec,
              static_cast<const ccReflectedFundamentalType*>(current.registry().getType(ids::kInt))->codec);
}

TEST(ReflectionMatch, VersionsDecideBetweenPlainMatchConversionAndNoMatch)
{
    // Earlier build: Plain 2, Converted 1 with its subclass ConvertedSub 1, Future 3, NoHook 1.
    BuildRegistry earlier;
    earlier.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kPlainId, "Plain", nullptr, nullptr).setVersion(2, nullptr).addField(fieldOf<int>(), "a", 0);
        builder.beginClassType(0, kConvertedId, "Converted", nullptr, nullptr).addField(fieldOf<int>(), "b", 0);
        builder.beginClassType(kConvertedId, kConvertedSubId, "ConvertedSub", nullptr, nullptr).addField(fieldOf<int>(), "c", 4);
        builder.beginClassType(0, kFutureId, "Future", nullptr, nullptr).setVersion(3, nullptr).addField(fieldOf<int>(), "d", 0);
        builder.beginClassType(0, kNoHookId, "NoHook", nullptr, nullptr).addField(fieldOf<int>(), "e", 0);
        builder.beginClassType(0, kRecordId, "Record", nullptr, nullptr)
            .addField(classField(kPlainId), "plain", 0)
            .addField(classField(kConvertedSubId), "sub", 8)
            .addField(classField(kFutureId), "future", 16)
            .addField(classField(kNoHookId), "noHook", 24);
    });
    // Current build: Plain 2, Converted 2 with a conversion function, ConvertedSub 1, Future 2, NoHook 2 without one.
    BuildRegistry current;
    current.add([](ccReflectedTypeBuilder& builder) {
        builder.beginClassType(0, kPlainId, "Plain", nullptr, nullptr).setVersion(2, nullptr).addField(fieldOf<int>(), "a", 0);
        builder.beginClassType(0, kConvertedId, "Converted", nullptr, nullptr).setVersion(2, &noConversion).addField(fieldOf<int>(), "b", 0);
        builder.beginClassType(kConvertedId, kConvertedSubId, "ConvertedSub", nullptr, nullptr).addField(fieldOf<int>(), "c", 4);
        builder.beginClassType(0, kFutureId, "Future", nullptr, nullptr).setVersion(2, nullptr).addField(fieldOf<int>(), "d", 0);
        builder.beginClassType(0, kNoHookId, "NoHook", nullptr, nullptr).setVersion(2, nullptr).addField(fieldOf<int>(), "e", 0);
    });

    StoredArchive archive(typeTable(earlier.cls(kRecordId)), current.registry());
    ASSERT_TRUE(archive.open());

    struct Expected
    {
        uint32_t id;
        bool hasMatch;
        bool needsConversion;
        bool chainNeedsConversion;
    };
    const Expected expected[] = {
        {kPlainId, true, false, false},       {kConvertedId, true, true, true}, {kConvertedSubId, true, false, true},
        {kFutureId, false, false, false},     {kNoHookId, true, false, false},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.id);
        const ClassMatch* match = archive.match(e.id);
        ASSERT_EQ(match != nullptr, e.hasMatch);
        EXPECT_EQ(archive.table().findClassMatchByStoredId(e.id), match);
        if (match == nullptr)
            continue;
        EXPECT_EQ(match->storedClass, archive.storedClass(e.id));
        EXPECT_EQ(match->currentClass, &current.cls(e.id));
        EXPECT_EQ(match->needsConversion, e.needsConversion);
        EXPECT_EQ(match->chainNeedsConversion, e.chainNeedsConversion);
    }
    // The stored Record has no current class at all.
    EXPECT_EQ(archive.match(kRecordId), nullptr);
    EXPECT_EQ(archive.table().findClassMatchByStoredId(kRecordId), nullptr);
    EXPECT_EQ(archive.table().findClassMatch(nullptr), nullptr);
    EXPECT_EQ(archive.table().findClassMatch(&current.cls(kPlainId)), nullptr) << "a type of another registry is not a stored type";
}

TEST(ReflectionTypeTable, StoredRecordsHoldWhatTheTableSays)
{
    // int, a fundamental type the current build does not know, and one class using both.
    Writer table;
    table.u32(2).u32(1).u32(0);
    table.u32(ids::kInt).name("int").u32(kGadgetId).name("Gadget");
    table.classRecord(kThingId, "Thing", 7, 0, 2, 2);
    table.name("a").u32(0).type(ids::kInt);
    table.name("g").u32(1).type(kGadgetId);

    BuildRegistry current;
    StoredArchive archive(table.data, current.registry());
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(archive.stream().tell(), table.data.size()) << "the table is consumed exactly";

    ccReflectedTypeRegistry& stored = archive.stored();
    ASSERT_EQ(stored.getTypeCount(), 3u);
    const ccReflectedClassType* thing = stored.findType(kThingId);
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->name.c_str(), "Thing");
    EXPECT_EQ(thing->version, 7u);
    EXPECT_EQ(thing->parent, nullptr);
    EXPECT_EQ(thing->serializedFieldCount, 2u);
    EXPECT_EQ(thing->registry, &stored);
    EXPECT_EQ(thing->registryIndex, 2);
    ASSERT_EQ(thing->fields.size(), 2u);
    const ccReflectedField* g = thing->fields[1];
    EXPECT_STREQ(g->name.c_str(), "g");
    EXPECT_EQ(g->serializationIndex, 1);
    EXPECT_EQ(g->index, 1);
    EXPECT_EQ(g->ownerClass, thing);
    EXPECT_EQ(g->isSerialized, 1);
    EXPECT_EQ(g->type.type, stored.getType(kGadgetId));
    EXPECT_EQ(thing->findFieldBySerialIndex(0), thing->fields[0]);

    // The current build knows int but not Gadget: only int gets a codec, and Thing has no match.
    const auto* storedInt = static_cast<const ccReflectedFundamentalType*>(stored.getType(ids::kInt));
    const auto* gadget = static_cast<const ccReflectedFundamentalType*>(stored.getType(kGadgetId));
    EXPECT_EQ(storedInt->codec, static_cast<const ccReflectedFundamentalType*>(current.registry().getType(ids::kInt))->codec);
    EXPECT_NE(storedInt->codec, nullptr);
    EXPECT_EQ(gadget->codec, nullptr);
    EXPECT_EQ(archive.match(kThingId), nullptr);
}

using Limits = Korrin::ReflectionReadLimits;

struct MalformedCase
{
    const char* what;
    Bytes bytes;
    // The bound the table breaks, reported; null for a table that is malformed in other ways.
    const char* reason = nullptr;
};

Bytes tableOf(void (*fill)(Writer&))
{
    Writer writer;
    fill(writer);
    return writer.data;
}

std::vector<MalformedCase> malformedTables()
{
    std::vector<MalformedCase> cases;
    cases.push_back({"the same id twice", tableOf([](Writer& w) { w.u32(2).u32(0).u32(0).u32(5).name("a").u32(5).name("b"); })});
    cases.push_back({"a class reusing a fundamental id", tableOf([](Writer& w) {
                         w.u32(1).u32(1).u32(0).u32(5).name("five");
                         w.classRecord(5, "Five", 1, 0, 0, 0);
                     })});
    cases.push_back({"a type id of 0", tableOf([](Writer& w) { w.u32(1).u32(0).u32(0).u32(0).name("zero"); })});
    cases.push_back({"a parent missing from the table", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(0);
                         w.classRecord(100, "Child", 1, 200, 0, 0);
                     })});
    cases.push_back({"a parent that is not a class", tableOf([](Writer& w) {
                         w.u32(1).u32(1).u32(0).u32(5).name("five");
                         w.classRecord(100, "Child", 1, 5, 0, 0);
                     })});
    cases.push_back({"parents that loop", tableOf([](Writer& w) {
                         w.u32(0).u32(2).u32(0);
                         w.classRecord(100, "A", 1, 101, 0, 0);
                         w.classRecord(101, "B", 1, 100, 0, 0);
                     })});
    cases.push_back({"a class that is its own parent", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(0);
                         w.classRecord(100, "A", 1, 100, 0, 0);
                     })});
    cases.push_back({"a field type missing from the table", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(0);
                         w.classRecord(100, "A", 1, 0, 1, 1).name("f").u32(0).type(999);
                     })});
    cases.push_back({"a container without template arguments", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(1);
                         w.classRecord(100, "A", 1, 0, 1, 1).name("v").u32(0).type(ids::kVector);
                         w.u32(ids::kVector).name("ccVector");
                     })});
    cases.push_back({"a record count beyond the bytes", tableOf([](Writer& w) { w.u32(0xFFFFFFFFu).u32(0).u32(0).u32(5).name("a"); }), Limits::kCountBeyondBytes});
    cases.push_back({"a field count beyond the bytes", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(0);
                         w.classRecord(100, "A", 1, 0, 1, 1000000).name("f").u32(0).type(0);
                     }), Limits::kCountBeyondBytes});
    cases.push_back({"a template argument count beyond the bytes", tableOf([](Writer& w) {
                         w.u32(0).u32(1).u32(0);
                         w.classRecord(100, "A", 1, 0, 1, 1).name("f").u32(0).u32(0).u8(0).u8(0).u8(0).u32(0x10000000).u8(0).u8(0);
                     }), Limits::kCountBeyondBytes});
    cases.push_back({"a name longer than the bytes", tableOf([](Writer& w) { w.u32(1).u32(0).u32(0).u32(5).u32(100).u8('a').u8('b'); }), Limits::kCountBeyondBytes});
    cases.push_back({"a missing record", tableOf([](Writer& w) { w.u32(1).u32(0).u32(0); }), Limits::kCountBeyondBytes});
    // Serial indices number a class's own fields after its parent's, as every writer numbers them.
    cases.push_back({"serial indices that skip a number", tableOf([](Writer& w) {
                         w.u32(1).u32(1).u32(0).u32(ids::kInt).name("int");
                         w.classRecord(100, "A", 1, 0, 2, 2).name("a").u32(0).type(ids::kInt).name("b").u32(2).type(ids::kInt);
                     })});
    cases.push_back({"serial indices that restart below the parents", tableOf([](Writer& w) {
                         w.u32(1).u32(2).u32(0).u32(ids::kInt).name("int");
                         w.classRecord(100, "Base", 1, 0, 1, 1).name("a").u32(0).type(ids::kInt);
                         w.classRecord(101, "Derived", 1, 100, 2, 1).name("b").u32(0).type(ids::kInt);
                     })});
    cases.push_back({"a serialized field count that does not add up", tableOf([](Writer& w) {
                         w.u32(1).u32(1).u32(0).u32(ids::kInt).name("int");
                         w.classRecord(100, "A", 1, 0, 5, 1).name("a").u32(0).type(ids::kInt);
                     })});
    // Template arguments nested deeper than any reader follows.
    cases.push_back({"template arguments nested too deep", tableOf([](Writer& w) {
                         const int depth = int(Korrin::ReflectionArchiveFormat::kMaxNestingDepth) + 2;
                         w.u32(1).u32(1).u32(1).u32(ids::kInt).name("int");
                         w.classRecord(100, "A", 1, 0, 1, 1).name("f").u32(0);
                         for (int i = 0; i < depth; ++i)
                             w.u32(ids::kVector).u8(0).u8(0).u8(0).u32(1);
                         w.type(ids::kInt);
                         for (int i = 0; i < depth; ++i)
                             w.u8(0).u8(0);
                         w.u32(ids::kVector).name("ccVector");
                     }), Limits::kTooDeep});
    // A parent chain longer than any reader follows.
    cases.push_back({"a parent chain too deep", tableOf([](Writer& w) {
                         const uint32_t count = Korrin::ReflectionArchiveFormat::kMaxNestingDepth + 2;
                         w.u32(0).u32(count).u32(0);
                         for (uint32_t i = 0; i < count; ++i)
                             w.classRecord(1000 + i, "Link", 1, i == 0 ? 0 : 1000 + i - 1, 0, 0);
                     }), Limits::kTooDeep});
    return cases;
}

class MalformedTypeTable : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedTypeTable, FailsToRead)
{
    const MalformedCase& c = GetParam();
    Bytes bytes = c.bytes;
    DAZE::PMemoryStream stream(bytes.data(), bytes.size(), false, true);
    ccReflectedTypeRegistry stored;
    Korrin::ReflectionDeserializer deserializer(stream, stored);
    EXPECT_FALSE(deserializer.readTypes()) << c.what;
    if (c.reason == nullptr)
        EXPECT_EQ(deserializer.getLimits().getFailure(), nullptr) << c.what;
    else
        EXPECT_STREQ(deserializer.getLimits().getFailure(), c.reason) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedTypeTable, ::testing::ValuesIn(malformedTables()),
                         [](const ::testing::TestParamInfo<MalformedCase>& caseInfo) {
                             std::string name;
                             for (const char* at = caseInfo.param.what; *at != 0; ++at)
                                 name += (*at >= 'a' && *at <= 'z') || (*at >= '0' && *at <= '9') ? *at : '_';
                             return name;
                         });

TEST(ReflectionTypeTable, ParentChainsWithinTheNestingLimitRead)
{
    // A chain exactly as deep as the readers follow is accepted; the limit only stops what is deeper.
    Writer table;
    const uint32_t count = Korrin::ReflectionArchiveFormat::kMaxNestingDepth + 1;
    table.u32(0).u32(count).u32(0);
    for (uint32_t i = 0; i < count; ++i)
        table.classRecord(1000 + i, "Link", 1, i == 0 ? 0 : 1000 + i - 1, 0, 0);
    BuildRegistry current;
    StoredArchive archive(table.data, current.registry());
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(archive.storedClass(1000 + count - 1)->parent, archive.storedClass(1000 + count - 2));
}

TEST(ReflectionTypeTable, NestedTemplateArgumentCountsShareTheBudgetOfTheTablesBytes)
{
    // Each count fits in the bytes that remain, and its first argument holds the next count: reserved level by
    // level before any argument is read, 200 levels of 10,000 arguments took 140 MB for a 100 KB table. All the
    // arguments of a table together can be no more than its bytes hold records.
    const uint32_t levels = 200;
    Writer table;
    table.u32(0).u32(1).u32(1);
    table.classRecord(100, "A", 1, 0, 1, 1).name("f").u32(0);
    const size_t nestingStart = table.data.size();
    std::vector<size_t> countAt;
    for (uint32_t level = 0; level < levels; ++level)
    {
        table.u32(ids::kVector).u8(0).u8(0).u8(0);
        countAt.push_back(table.data.size());
        table.u32(0);
    }
    table.type(ids::kInt);
    for (uint32_t level = 0; level < levels; ++level)
        table.u8(0).u8(0);
    table.u32(ids::kVector).name("ccVector");
    table.data.resize(table.data.size() + 100000, 0);
    // Every count as large as the bytes after it allow.
    for (size_t at : countAt)
    {
        const uint64_t fits = (table.data.size() - at - 4) / Korrin::ReflectionArchiveFormat::kMinQualifiedTypeRecordSize;
        for (int shift = 0; shift < 32; shift += 8)
            table.data[at + size_t(shift / 8)] = uint8_t(fits >> shift);
    }

    DAZE::PMemoryStream stream(table.data.data(), table.data.size(), false, true);
    ccReflectedTypeRegistry stored;
    Korrin::ReflectionDeserializer deserializer(stream, stored);
    EXPECT_FALSE(deserializer.readTypes());
    EXPECT_STREQ(deserializer.getLimits().getFailure(), Korrin::ReflectionReadLimits::kTooManyElements);
    EXPECT_LT(stream.tell(), nestingStart + 100) << "refused at the second level";
}

TEST(ReflectionTypeTable, LargeTablesReadInTimeProportionalToTheirSize)
{
    // 20,000 fundamental records and a class with a field of each: filing every record and resolving every
    // field's type go by id, at constant cost, where searching the records each time took seconds.
    const uint32_t count = 20000;
    Writer table;
    table.u32(count).u32(1).u32(0);
    for (uint32_t i = 0; i < count; ++i)
        table.u32(0x10000 + i).name("t");
    table.classRecord(100, "Wide", 1, 0, count, count);
    for (uint32_t i = 0; i < count; ++i)
        table.name("f").u32(i).type(0x10000 + (i * 7919) % count);

    BuildRegistry current;
    StoredArchive archive(table.data, current.registry());
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(archive.stream().tell(), table.data.size());
    const ccReflectedClassType* wide = archive.storedClass(100);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->fields.size(), count);
    EXPECT_EQ(wide->fields[count - 1]->type.type, archive.stored().getType(0x10000 + ((count - 1) * 7919) % count));
    EXPECT_EQ(wide->findFieldBySerialIndex(int32_t(count - 1)), wide->fields[count - 1]);
}
} // namespace wcoReflectionDeserializer_test
