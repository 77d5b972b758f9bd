// Tests of library types and fields: registration across sources, lookups, the hierarchy, instances
// built and torn down field by field, the read, write, gather and after-load walks, version ranges.
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibAnnotations.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/tests/ccLibTestClasses.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ccLibTest
{
    namespace
    {
        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        const char* setPointYDefault(void* value)
        {
            *static_cast<int32_t*>(value) = 7;
            return nullptr;
        }
        bool isPointYDefault(const void* value) { return *static_cast<const int32_t*>(value) == 7; }

        const char* setWeightDefault(void* value)
        {
            *static_cast<int32_t*>(value) = 5;
            return nullptr;
        }
        bool isWeightDefault(const void* value) { return *static_cast<const int32_t*>(value) == 5; }

        const char* labelDefault(void*) { return "unlabelled"; }
        const char* emptyDefault(void*) { return ""; }
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    // Constructed before its owner: the owner's registration must keep it.
    ccLibField s_pointX(&s_pointType, "x", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestPoint, x), 1, kAnyVersion,
                        nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_pointType("TestPoint", "point", sizeof(TestPoint), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                          nullptr);
    ccLibField s_pointY(&s_pointType, "y", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestPoint, y), 0, kAnyVersion,
                        setPointYDefault, isPointYDefault, nullptr, nullptr, 0);
    // A second field at the offset of y: never linked, so never walked.
    ccLibField s_pointShadow(&s_pointType, "shadow", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestPoint, y), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    // Two fields at one offset, both constructed before their owner: the first constructed is linked.
    extern ccLibType s_earlyType;
    ccLibField s_earlyFirst(&s_earlyType, "first", &Int32FieldType::s_instance, nullptr, nullptr, 0, 1, kAnyVersion, nullptr, nullptr,
                            nullptr, nullptr, 0);
    ccLibField s_earlySecond(&s_earlyType, "second", &Int32FieldType::s_instance, nullptr, nullptr, 0, 1, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr, 0);
    ccLibField s_earlyLast(&s_earlyType, "last", &Int32FieldType::s_instance, nullptr, nullptr, 4, 1, kAnyVersion, nullptr, nullptr,
                           nullptr, nullptr, 0);
    ccLibType s_earlyType("TestEarly", "early", 8, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);

    ccLibType s_shapeType("TestShape", "shape", sizeof(TestShape), constructInPlace<TestShape>, nullptr, 1, kAnyVersion, nullptr,
                          nullptr, nullptr, nullptr);
    ccLibField s_shapeName(&s_shapeType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(TestShape, name), 1,
                           kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_shapeWeight(&s_shapeType, "weight", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestShape, weight), 0,
                             kAnyVersion, setWeightDefault, isWeightDefault, nullptr, nullptr, 0);
    ccLibField s_shapeLabel(&s_shapeType, "label", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(TestShape, label), 0,
                            kAnyVersion, labelDefault, nullptr, nullptr, nullptr, 0);

    ccLibType s_circleType("TestCircle", "circle", sizeof(TestCircle), constructInPlace<TestCircle>, &s_shapeType, 0, kAnyVersion,
                           nullptr, nullptr, nullptr, nullptr);
    ccLibField s_circleRadius(&s_circleType, "radius", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestCircle, radius), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_squareType("TestSquare", "square", sizeof(TestSquare), constructInPlace<TestSquare>, &s_shapeType, 0, kAnyVersion,
                           nullptr, nullptr, nullptr, nullptr);
    // Fields registered out of offset order: the list is kept sorted.
    ccLibField s_squareNote(&s_squareType, "note", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(TestSquare, note), 0,
                            kAnyVersion, emptyDefault, nullptr, nullptr, nullptr, ccLibField::kFlagNoFilteredCopy);
    ccLibField s_squareSide(&s_squareType, "side", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestSquare, side), 1,
                            kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

#pragma GCC diagnostic pop

    namespace
    {
        const std::string kLibFile = "Common/CommonCore/ccLibTypes";

        class ccLibTypesTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ccTestHost::reset();
                m_liveAtStart = ccTestHost::liveBlocks();
            }
            void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }

            int64_t m_liveAtStart = 0;
        };

        std::vector<std::string> fieldNames(const ccLibType& type)
        {
            std::vector<std::string> names;
            for (const ccLibField* field = type.getFields(); field != nullptr; field = field->getNext())
                names.push_back(field->getName());
            return names;
        }

        uint64_t vtableOf(const void* object)
        {
            uint64_t word;
            std::memcpy(&word, object, sizeof(word));
            return word;
        }

        TestCircle* newCircle() { return static_cast<TestCircle*>(s_circleType.createInstance("test", 1)); }
        TestSquare* newSquare() { return static_cast<TestSquare*>(s_squareType.createInstance("test", 1)); }

        // Where two reads of one field meet: the first read waits inside the field until the second has
        // come in, the second until the first is out again.
        struct Rendezvous
        {
            std::mutex lock;
            std::condition_variable changed;
            int inside = 0;
            bool firstOut = false;
        };
        Rendezvous* s_rendezvous = nullptr;

        // The test's integer kind, whose read first meets the other thread's read (when a rendezvous is set).
        class RendezvousFieldType final : public ccLibFieldType
        {
        public:
            constexpr RendezvousFieldType() : ccLibFieldType(2) {}

            bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override
            {
                if (s_rendezvous != nullptr)
                {
                    Rendezvous& meeting = *s_rendezvous;
                    std::unique_lock<std::mutex> held(meeting.lock);
                    int order = meeting.inside++;
                    meeting.changed.notify_all();
                    if (order == 0)
                        meeting.changed.wait_for(held, std::chrono::seconds(5), [&meeting] { return meeting.inside == 2; });
                    else
                        meeting.changed.wait_for(held, std::chrono::seconds(5), [&meeting] { return meeting.firstOut; });
                }
                return Int32FieldType::s_instance.read(value, fieldName, reader, field);
            }
            bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const override
            {
                return Int32FieldType::s_instance.write(value, fieldName, writer, field);
            }
            void gatherPointers(void*, ccLibGatherContext*, const ccLibField*) const override {}
            void afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const override {}
            void construct(void* value, const ccLibField* field) const override { Int32FieldType::s_instance.construct(value, field); }
            void reset(void* value, const ccLibField* field) const override { Int32FieldType::s_instance.reset(value, field); }
            void destroy(void*, const ccLibField*) const override {}
            void copy(const void* source, void* destination, const ccLibField* field) const override
            {
                Int32FieldType::s_instance.copy(source, destination, field);
            }
        };

        const RendezvousFieldType s_rendezvousKind;
    }

    // ---- Name hash and lookups ----

    TEST_F(ccLibTypesTest, NameHashIsTheExact1973By33Hash)
    {
        struct Case
        {
            const char* name;
            uint32_t hash;
        };
        const Case cases[] = {
            {"", 1973u},
            {"a", 65110u},
            {"A", 65110u},
            {"ccPropLibAnimation", 1780781107u},
            {"danAnimLibrary", 3586111106u},
            {"TestShape", 3272108454u},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ccHashedString::s_computeHash(c.name), c.hash) << c.name;
        EXPECT_EQ(s_shapeType.getNameHash(), 3272108454u);
        EXPECT_EQ(s_circleType.getNameHash(), ccHashedString::s_computeHash("TestCircle"));
    }

    TEST_F(ccLibTypesTest, TypesAreFoundByNameHashAndInstance)
    {
        EXPECT_EQ(ccLibType::s_findByName("TestCircle"), &s_circleType);
        EXPECT_EQ(ccLibType::s_findByName("TESTcircle"), &s_circleType) << "letter case is ignored";
        EXPECT_EQ(ccLibType::s_findByName("TestTriangle"), &s_triangleType) << "registered in the other source";
        EXPECT_EQ(ccLibType::s_findByName("TestPoint"), &s_pointType);
        EXPECT_EQ(ccLibType::s_findByName("NoSuchType"), nullptr);
        EXPECT_EQ(ccLibType::s_findByName(nullptr), nullptr);
        EXPECT_EQ(ccLibType::s_findByHash(3272108454u), &s_shapeType);
        EXPECT_EQ(ccLibType::s_findByHash(ccHashedString::s_computeHash("NoSuchType")), nullptr);

        TestCircle circle;
        TestSquare square;
        EXPECT_EQ(ccLibType::s_findByInstance(&circle), &s_circleType);
        EXPECT_EQ(ccLibType::s_findByInstance(&square), &s_squareType);
        EXPECT_EQ(ccLibType::s_findByInstance(nullptr), nullptr);
        uint64_t unknownHeader = 0x1234;
        EXPECT_EQ(ccLibType::s_findByInstance(&unknownHeader), nullptr);

        EXPECT_EQ(s_circleType.getTypeId(), vtableOf(&circle));
        EXPECT_EQ(s_pointType.getTypeId(), 0u) << "no construct callback, no type id";
        EXPECT_STREQ(s_circleType.getXmlName(), "circle");
        EXPECT_EQ(s_circleType.getSize(), sizeof(TestCircle));
        EXPECT_EQ(s_circleType.getParent(), &s_shapeType);
        EXPECT_TRUE(s_shapeType.isAbstract());
        EXPECT_EQ(s_shapeType.getLoadedData(), nullptr);
    }

    // The hash ignores bits 5 to 7 of every byte: "TestSh!pe" hashes as "TestShape" ('!' and 'a' share their
    // low five bits) and must not find it.
    TEST_F(ccLibTypesTest, ANameWithTheSameHashButOtherTextIsNotFound)
    {
        ASSERT_EQ(ccHashedString::s_computeHash("TestSh!pe"), s_shapeType.getNameHash());
        EXPECT_EQ(ccLibType::s_findByName("TestSh!pe"), nullptr);
        EXPECT_EQ(ccLibType::s_findByName("testshape"), &s_shapeType);
    }

    TEST_F(ccLibTypesTest, ASecondTypeWithATakenHashIsReportedAndLeftUnlinked)
    {
        static ccLibType s_clash("TestSh!pe", "clash", sizeof(TestPoint), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                                 nullptr);
        std::vector<ccTestHost::ErrorCall> errors = ccTestHost::errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].type, ccEErrorType_Warning);
        EXPECT_EQ(errors[0].category, ccEErrorCategory_Common);
        EXPECT_EQ(errors[0].file, kLibFile);
        EXPECT_NE(errors[0].message.find("TestSh!pe"), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find("TestShape"), std::string::npos) << errors[0].message;

        EXPECT_EQ(ccLibType::s_findByHash(s_clash.getNameHash()), &s_shapeType) << "the first registered keeps the hash";
        EXPECT_EQ(ccLibType::s_findByName("TestSh!pe"), nullptr);
        EXPECT_EQ(ccLibType::s_findByName("TestShape"), &s_shapeType);
    }

    // ---- Fields ----

    TEST_F(ccLibTypesTest, FieldsAreKeptInOffsetOrderAndADuplicateOffsetIsLeftOut)
    {
        EXPECT_EQ(fieldNames(s_pointType), (std::vector<std::string>{"x", "y"})) << "x was registered before its owner";
        EXPECT_EQ(fieldNames(s_earlyType), (std::vector<std::string>{"first", "last"}));
        EXPECT_EQ(fieldNames(s_squareType), (std::vector<std::string>{"side", "note"}));
        EXPECT_EQ(fieldNames(s_shapeType), (std::vector<std::string>{"name", "weight", "label"}));
        EXPECT_EQ(s_pointShadow.getOwner(), &s_pointType) << "the owner is recorded in either case";
        EXPECT_EQ(s_pointShadow.getNext(), nullptr);
        EXPECT_EQ(s_pointType.insertField(&s_pointShadow), &s_pointY) << "the field already at the offset is answered";

        // The shadow field is required and has no attribute: were it walked, this read would fail.
        ccLinearAllocator image;
        ccLibLoadState state{&image, nullptr, nullptr};
        Element document;
        document.child("point").attr("x", "3");
        Reader reader(document, &state);
        TestPoint point{0, 0};
        ASSERT_TRUE(s_pointType.readInstance(&point, &reader));
        EXPECT_EQ(point.x, 3);
        EXPECT_EQ(point.y, 7) << "optional y took its default";
    }

    TEST_F(ccLibTypesTest, FieldAddressesAndFlags)
    {
        TestSquare square;
        void* value = s_squareSide.getValueAddress(&square);
        EXPECT_EQ(value, &square.side);
        EXPECT_EQ(s_squareSide.getObjectAddress(value), &square);
        EXPECT_EQ(s_squareNote.getFlags(), 1u);
        EXPECT_EQ(s_squareSide.getFlags(), 0u);
        EXPECT_STREQ(s_squareSide.getElementName(&square, 0), "side") << "not an array: the field's name";
    }

    // ---- Hierarchy ----

    TEST_F(ccLibTypesTest, TypesOfBothSourcesFormOneHierarchy)
    {
        struct Case
        {
            const ccLibType* type;
            const ccLibType* other;
            bool kind;
        };
        const Case cases[] = {
            {&s_circleType, &s_circleType, true},   {&s_circleType, &s_shapeType, true},    {&s_triangleType, &s_shapeType, true},
            {&s_shapeType, &s_circleType, false},   {&s_circleType, &s_squareType, false},  {&s_shapeType, &s_shapeType, true},
            {&s_pointType, &s_shapeType, false},    {&s_shapeType, &s_pointType, false},    {&s_shapeType, nullptr, false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.type->isKindOf(c.other), c.kind) << c.type->getName() << " / " << (c.other ? c.other->getName() : "null");

        // Children in descending name-hash order.
        std::vector<const ccLibType*> children;
        for (const ccLibType* child = s_shapeType.getFirstChild(); child != nullptr; child = child->getNextSibling())
            children.push_back(child);
        std::vector<const ccLibType*> expected = {&s_circleType, &s_squareType, &s_triangleType};
        std::sort(expected.begin(), expected.end(),
                  [](const ccLibType* a, const ccLibType* b) { return a->getNameHash() > b->getNameHash(); });
        EXPECT_EQ(children, expected);
        EXPECT_EQ(s_circleType.getFirstChild(), nullptr);
    }

    TEST_F(ccLibTypesTest, FindDerivedByXmlNameIgnoresCase)
    {
        EXPECT_EQ(s_shapeType.findDerivedByXmlName("CIRCLE"), &s_circleType);
        EXPECT_EQ(s_shapeType.findDerivedByXmlName("Triangle"), &s_triangleType);
        EXPECT_EQ(s_shapeType.findDerivedByXmlName("shape"), &s_shapeType) << "the type itself comes first";
        EXPECT_EQ(s_circleType.findDerivedByXmlName("square"), nullptr) << "a sibling is not a descendant";
        EXPECT_EQ(s_shapeType.findDerivedByXmlName("point"), nullptr);
    }

    // ---- Instances ----

    TEST_F(ccLibTypesTest, CreateInstanceOfAnAbstractTypeAllocatesNothing)
    {
        EXPECT_EQ(s_shapeType.createInstance("test", 1), nullptr);
        EXPECT_TRUE(ccTestHost::allocations().empty());
    }

    TEST_F(ccLibTypesTest, CreateInstanceSetsTheHeaderAndConstructsEveryField)
    {
        TestCircle* circle = newCircle();
        ASSERT_NE(circle, nullptr);
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 2u) << "the instance, then the copy of the label's default";
        EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::Library);
        EXPECT_EQ(allocations[0].size, sizeof(TestCircle));
        EXPECT_EQ(allocations[0].file, "test");
        EXPECT_EQ(allocations[0].line, 1u);
        EXPECT_EQ(allocations[0].tag, "");
        EXPECT_EQ(allocations[1].file, kLibFile);
        EXPECT_EQ(allocations[1].size, sizeof("unlabelled"));

        EXPECT_EQ(vtableOf(circle), s_circleType.getTypeId());
        EXPECT_EQ(ccLibType::s_findByInstance(circle), &s_circleType);
        EXPECT_EQ(circle->name.m_text, nullptr);
        EXPECT_FALSE(circle->name.isLinked());
        EXPECT_EQ(circle->weight, 5);
        EXPECT_STREQ(circle->label.c_str(), "unlabelled");
        EXPECT_EQ(circle->radius, 0);

        s_circleType.destroyInstance(circle, "test", 2);
        std::vector<ccTestHost::Free> frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 2u);
        EXPECT_EQ(frees[1].block, allocations[0].block) << "the fields first, then the object";
        EXPECT_EQ(frees[1].file, "test");
        EXPECT_EQ(frees[1].line, 2u);
    }

    TEST_F(ccLibTypesTest, DestroyThroughTheBaseTypeDestroysTheDerivedFields)
    {
        TestSquare* square = newSquare();
        ccLibTypes::s_setString(&square->note, "derived text");
        s_shapeType.destroyInstance(square, "test", 3);
        // The fixture checks that the note's text was freed as well.
    }

    TEST_F(ccLibTypesTest, ResetThroughTheBaseTypeResetsTheDerivedFieldsRootFirst)
    {
        TestSquare* square = newSquare();
        square->side = 9;
        square->weight = 1;
        ccLibTypes::s_setString(&square->label, "changed");
        ccLibTypes::s_setString(&square->note, "note");
        s_shapeType.resetInstance(square, "test", 4);
        EXPECT_EQ(square->side, 0);
        EXPECT_EQ(square->weight, 5);
        EXPECT_STREQ(square->label.c_str(), "unlabelled");
        EXPECT_STREQ(square->note.c_str(), "");
        s_squareType.destroyInstance(square, "test", 5);
    }

    TEST_F(ccLibTypesTest, FilteredCopySkipsOwnFlaggedFieldsButCopiesInheritedOnes)
    {
        TestSquare* source = newSquare();
        source->side = 4;
        source->weight = 8;
        ccLibTypes::s_setString(&source->label, "source label");
        ccLibTypes::s_setString(&source->note, "source note");
        source->name.set("first");

        for (bool filtered : {true, false})
        {
            TestSquare* destination = newSquare();
            s_squareType.copyInstance(source, destination, filtered);
            EXPECT_EQ(destination->side, 4);
            EXPECT_EQ(destination->weight, 8);
            EXPECT_STREQ(destination->label.c_str(), "source label");
            EXPECT_NE(destination->label.c_str(), source->label.c_str()) << "a copy of the text";
            EXPECT_STREQ(destination->name.c_str(), "first");
            EXPECT_EQ(destination->name.m_hash, ccHashedString::s_computeHash("first"));
            if (filtered)
            {
                EXPECT_STREQ(destination->note.c_str(), "") << "the constructed default stays";
            }
            else
            {
                EXPECT_STREQ(destination->note.c_str(), "source note");
            }
            s_squareType.destroyInstance(destination, "test", 6);
        }
        s_squareType.destroyInstance(source, "test", 7);
    }

    // A constructible class larger than the 2048-byte stack area gets its type id without overflowing it.
    struct TestLarge
    {
        virtual ~TestLarge() = default;
        uint8_t payload[4096] = {};
    };

    TEST_F(ccLibTypesTest, ALargeClassIsBuiltInABlockOfItsOwnSize)
    {
        static ccLibType s_largeType("TestLarge", "large", sizeof(TestLarge), constructInPlace<TestLarge>, nullptr, 0, kAnyVersion,
                                     nullptr, nullptr, nullptr, nullptr);
        TestLarge large;
        EXPECT_EQ(s_largeType.getTypeId(), vtableOf(&large));
        EXPECT_EQ(ccLibType::s_findByInstance(&large), &s_largeType);
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, sizeof(TestLarge));
        EXPECT_EQ(allocations[0].file, kLibFile);
        EXPECT_EQ(ccTestHost::frees().size(), 1u);
        EXPECT_TRUE(ccTestHost::errors().empty());
    }

    // ---- Reading and writing ----

    TEST_F(ccLibTypesTest, ReadInstanceReadsInheritedFieldsAndStopsAtTheFirstFailure)
    {
        ccLinearAllocator image;
        ccLibLoadState state{&image, nullptr, nullptr};
        TestCircle circle;
        {
            Element document;
            document.child("circle").attr("radius", "12").attr("name", "wheel");
            Reader reader(document, &state);
            ASSERT_TRUE(s_circleType.readInstance(&circle, &reader));
            EXPECT_TRUE(reader.leaveElement(true));
            EXPECT_EQ(circle.radius, 12);
            EXPECT_STREQ(circle.name.c_str(), "wheel");
            EXPECT_EQ(circle.name.m_hash, ccHashedString::s_computeHash("wheel"));
            EXPECT_EQ(circle.weight, 5);
            EXPECT_STREQ(circle.label.c_str(), "unlabelled");
        }
        {
            Element document;
            document.child("circle").attr("name", "wheel");
            Reader reader(document, &state);
            EXPECT_FALSE(s_circleType.readInstance(&circle, &reader)) << "radius is required";
        }
        {
            Element document;
            document.child("circle").attr("radius", "2");
            Reader reader(document, &state);
            circle.radius = -1;
            EXPECT_FALSE(s_circleType.readInstance(&circle, &reader)) << "the inherited required name is missing";
            EXPECT_EQ(circle.radius, -1) << "the parent's fields are read first";
        }
        circle.name.m_text = nullptr;
        circle.label.m_text = nullptr;
    }

    TEST_F(ccLibTypesTest, WriteInstanceLeavesOutOptionalFieldsAtTheirDefault)
    {
        TestCircle* circle = newCircle();
        circle->name.set("wheel");
        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_circleType.writeInstance(circle, &context, true));
        ASSERT_EQ(writer.document().children.size(), 1u);
        const Element& element = *writer.document().children[0];
        EXPECT_EQ(element.name, "circle");
        std::vector<std::pair<std::string, std::string>> expected = {{"name", "wheel"}, {"label", "unlabelled"}, {"radius", "0"}};
        EXPECT_EQ(element.attributes, expected) << "weight at its default is left out; the required radius at 0 is written";
        EXPECT_EQ(writer.begun(), 1);
        EXPECT_EQ(writer.ended(), 1);

        Writer fieldsOnly;
        ccLibWriteContext fieldsContext{&fieldsOnly, 0};
        circle->weight = 6;
        ASSERT_TRUE(s_circleType.writeInstance(circle, &fieldsContext, false));
        EXPECT_TRUE(fieldsOnly.document().children.empty());
        EXPECT_NE(fieldsOnly.document().findAttribute("weight"), nullptr);
        s_circleType.destroyInstance(circle, "test", 8);
    }

    TEST_F(ccLibTypesTest, WrittenInstanceReadsBackEqual)
    {
        TestSquare* square = newSquare();
        square->name.set("box");
        square->side = 3;
        square->weight = 11;
        ccLibTypes::s_setString(&square->note, "hello");
        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_squareType.writeInstance(square, &context, true));

        ccLinearAllocator image;
        ccLibLoadState state{&image, nullptr, nullptr};
        Reader reader(writer.document(), &state);
        ccLibType* type = s_shapeType.findDerivedByXmlName(reader.getElementName());
        ASSERT_EQ(type, &s_squareType);
        TestSquare* copy = static_cast<TestSquare*>(image.alloc(type->getSize(), true));
        type->setTypeHeader(copy);
        ASSERT_TRUE(type->readInstance(copy, &reader));
        EXPECT_TRUE(reader.leaveElement(true)) << "every attribute was read";
        EXPECT_EQ(copy->side, 3);
        EXPECT_EQ(copy->weight, 11);
        EXPECT_STREQ(copy->note.c_str(), "hello");
        EXPECT_STREQ(copy->name.c_str(), "box");
        s_squareType.destroyInstance(square, "test", 9);
    }

    // ---- Versions ----

    TEST_F(ccLibTypesTest, VersionRangeAcceptance)
    {
        struct Case
        {
            ccLibVersionRange range;
            int32_t version;
            bool accepted;
        };
        const Case cases[] = {
            {{0, 0, 0}, 0, true},  {{0, 0, 0}, 77, true}, {{3, 0, 0}, 3, true},  {{3, 0, 0}, 4, false},
            {{0, 2, 0}, 2, true},  {{0, 2, 0}, 1, false}, {{5, 2, 0}, 4, true},  {{0, 0, 6}, 2, true},
            {{0, 0, 6}, 6, true},  {{0, 0, 6}, 1, false}, {{0, 0, 6}, 3, false}, {{0, 0, 6}, 0, true},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.range.isAccepted(c.version), c.accepted)
                << c.range.m_maxVersion << "/" << c.range.m_minVersion << "/" << c.range.m_versionMask << " v" << c.version;
        }
    }

    TEST_F(ccLibTypesTest, AFieldOutOfRangeMayBeMissingButNotPresent)
    {
        // Required, accepted up to version 1.
        static ccLibField s_versioned(nullptr, "level", &Int32FieldType::s_instance, nullptr, nullptr, 0, 1, {1, 0, 0},
                                      setWeightDefault, nullptr, nullptr, nullptr, 0);
        int32_t value = 0;
        Element missing;
        missing.child("object");
        Element present;
        present.child("object").attr("level", "3");

        Reader inRange(missing, nullptr, 1);
        EXPECT_FALSE(s_versioned.read(&value, &inRange)) << "in range, a required field must be present";
        Reader outOfRange(missing, nullptr, 2);
        EXPECT_TRUE(s_versioned.read(&value, &outOfRange));
        EXPECT_EQ(value, 5) << "the default applies";
        EXPECT_TRUE(s_versioned.isRequired()) << "the field record keeps its required byte";
        Reader presentOutOfRange(present, nullptr, 2);
        EXPECT_FALSE(s_versioned.read(&value, &presentOutOfRange));
        Reader presentInRange(present, nullptr, 1);
        EXPECT_TRUE(s_versioned.read(&value, &presentInRange));
        EXPECT_EQ(value, 3);

        Writer writer;
        ccLibWriteContext context{&writer, 2};
        EXPECT_TRUE(s_versioned.write(&value, &context));
        EXPECT_TRUE(writer.document().attributes.empty()) << "out of range: not written";
        context.m_version = 1;
        EXPECT_TRUE(s_versioned.write(&value, &context));
        EXPECT_EQ(writer.document().attributes.size(), 1u);
    }

    // Two readers inside the same out-of-range field at once, one on each thread: each takes the field as
    // optional for itself, and the shared field record stays required for everyone else.
    TEST_F(ccLibTypesTest, ConcurrentReadsOfAFieldOutOfRangeTakeItAsOptionalEachForItself)
    {
        // Required, accepted up to version 1; the default is 5.
        static ccLibField s_shared(nullptr, "level", &s_rendezvousKind, nullptr, nullptr, 0, 1, {1, 0, 0}, setWeightDefault, nullptr,
                                   nullptr, nullptr, 0);
        Rendezvous meeting;
        s_rendezvous = &meeting;
        bool results[2] = {false, false};
        int32_t values[2] = {0, 0};
        // Each reader has its own document, at version 2, without the field.
        auto readOutOfRange = [&results, &values](int index)
        {
            Element missing;
            missing.child("object");
            Reader reader(missing, nullptr, 2);
            results[index] = s_shared.read(&values[index], &reader);
        };
        std::thread first(
            [&readOutOfRange, &meeting]
            {
                readOutOfRange(0);
                std::lock_guard<std::mutex> held(meeting.lock);
                meeting.firstOut = true;
                meeting.changed.notify_all();
            });
        {
            // The second reader starts once the first is inside the field.
            std::unique_lock<std::mutex> held(meeting.lock);
            meeting.changed.wait_for(held, std::chrono::seconds(5), [&meeting] { return meeting.inside == 1; });
        }
        std::thread second(readOutOfRange, 1);
        first.join();
        second.join();
        s_rendezvous = nullptr;

        EXPECT_EQ(meeting.inside, 2) << "both reads were inside the field";
        EXPECT_TRUE(results[0]);
        EXPECT_TRUE(results[1]) << "the second reader still takes the field as optional after the first left";
        EXPECT_EQ(values[0], 5);
        EXPECT_EQ(values[1], 5);
        EXPECT_TRUE(s_shared.isRequired());
        Element missing;
        missing.child("object");
        Reader inRange(missing, nullptr, 1);
        int32_t value = 0;
        EXPECT_FALSE(s_shared.read(&value, &inRange)) << "in range the field is still required";
    }

    TEST_F(ccLibTypesTest, ATypeOutOfRangeIsNotRead)
    {
        static ccLibType s_newType("TestFromVersion3", "fromThree", sizeof(TestPoint), nullptr, nullptr, 0, {0, 3, 0}, nullptr, nullptr,
                                   nullptr, nullptr);
        Element document;
        document.child("fromThree");
        TestPoint point{};
        Reader old(document, nullptr, 2);
        EXPECT_FALSE(s_newType.readInstance(&point, &old));
        Reader current(document, nullptr, 3);
        EXPECT_TRUE(s_newType.readInstance(&point, &current));
        EXPECT_FALSE(s_newType.isVersionAccepted(2));
    }

    // ---- Gathering and the after-load pass ----

    TEST_F(ccLibTypesTest, GatherRecordsTypedObjectsAndPointerSlots)
    {
        TestCircle* circle = newCircle();
        {
            ccLibGatherContext context;
            s_circleType.gatherInstancePointers(circle, &context, true);
            ASSERT_EQ(context.m_objectTypes.size(), 1u);
            EXPECT_EQ(context.m_objectTypes.begin()->first, circle);
            EXPECT_EQ(context.m_objectTypes.begin()->second, &s_circleType);
            std::set<void*> slots(context.m_pointerSlots.begin(), context.m_pointerSlots.end());
            EXPECT_EQ(slots, (std::set<void*>{&circle->name.m_text, &circle->label.m_text}));

            ccLibGatherContext unrecorded;
            s_circleType.gatherInstancePointers(circle, &unrecorded, false);
            EXPECT_TRUE(unrecorded.m_objectTypes.empty());
            EXPECT_EQ(unrecorded.m_pointerSlots.size(), 2u);
        }
        s_circleType.destroyInstance(circle, "test", 10);
    }

    TEST_F(ccLibTypesTest, AfterLoadWalksParentFieldsThenOwnFields)
    {
        TestCircle* circle = newCircle();
        s_circleType.afterLoadInstance(circle, nullptr, nullptr);
        EXPECT_EQ(circle->weight, 6);
        EXPECT_EQ(circle->radius, 1);
        s_circleType.destroyInstance(circle, "test", 11);
    }

    TEST_F(ccLibTypesTest, FieldWalksWithoutAllocation)
    {
        alignas(16) uint8_t storage[sizeof(TestCircle)];
        s_circleType.setTypeHeader(storage);
        s_circleType.constructFields(storage);
        TestCircle* circle = reinterpret_cast<TestCircle*>(storage);
        EXPECT_EQ(ccLibType::s_findByInstance(storage), &s_circleType);
        EXPECT_STREQ(circle->label.c_str(), "unlabelled");
        ccLibTypes::s_setString(&circle->label, "other");
        s_circleType.resetFields(storage);
        EXPECT_STREQ(circle->label.c_str(), "unlabelled");
        s_circleType.destroyFields(storage);
        EXPECT_EQ(circle->label.c_str(), nullptr);
    }
}
