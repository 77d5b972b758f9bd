// Tests of library values: every memory form with its reads, writes, copies, resets and destruction, the
// run-time editing of texts, arrays and collections, and who owns which memory (nothing may leak).
#include "Common/CommonCore/ccCRC.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibAnnotations.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccStringPool.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/tests/ccLibTestClasses.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace ccLibTest
{
    // ---- Classes of this source ----

    struct TestItem
    {
        ccLibName id;
        int32_t value = 0;
        ccLibString text;
    };

    struct TestKeyValue
    {
        int32_t key;
    };

    struct TestKeyed
    {
        ccLibKey key;
        ccLibString text;
    };

    struct TestKeyedObject
    {
        virtual ~TestKeyedObject() = default;
        ccLibKey key;
        int32_t payload = 0;
    };

    struct TestHolder
    {
        virtual ~TestHolder() = default;
        ccLibString title;
        ccLibFileName file;
        ccLibTag tag;
        TestPoint origin;
        ccLibPtr<TestPoint> point;
        ccLibPolyPtr<TestShape> shape;
        ccLibLinkOrPtr<TestPoint> linkPoint;
        ccLibLinkOrPolyPtr<TestShape> linkShape;
        ccLibArray<TestPoint> points;
        ccLibPointerArray<TestShape> shapes;
        ccLibLinkOrPolyArray<TestShape> entries;
        ccLibCollection<TestItem> items;
        ccLibPointerCollection<TestShape> named;
        ccLibKeyedCollection<TestKeyed> keyed;
        ccLibKeyedPointerCollection<TestKeyedObject> keyedObjects;
        ccLibIndex index;
        ccLibRawPointerArray<void> raw;
        ccLibRuntimePtr<void> runtime;
        ccLibResolvedPtr<TestShape> resolved;
    };

    namespace
    {
        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        ccAVLTreeNode* itemNameAccessor(void* item) { return &static_cast<TestItem*>(item)->id; }
        ccAVLTreeNode* keyedAccessor(void* item) { return &static_cast<TestKeyed*>(item)->key; }
        ccAVLTreeNode* keyedObjectAccessor(void* item) { return &static_cast<TestKeyedObject*>(item)->key; }
        const ccLibNameAccessor kItemNameAccessor = itemNameAccessor;
        const ccLibNameAccessor kShapeNameAccessor = shapeNameAccessor;
        const ccLibNameAccessor kKeyedAccessor = keyedAccessor;
        const ccLibNameAccessor kKeyedObjectAccessor = keyedObjectAccessor;

        const char* titleDefault(void*) { return "untitled"; }
        const char* emptyDefault(void*) { return ""; }

        // Texts "circle:<radius>" become circles; anything else is refused.
        void* resolveCircle(const char* text, ccLibLoadState*)
        {
            if (std::strncmp(text, "circle:", 7) != 0)
                return nullptr;
            TestCircle* circle = static_cast<TestCircle*>(s_circleType.createInstance("resolver", 1));
            circle->radius = std::atoi(text + 7);
            return circle;
        }

        ccLibLoadState* s_stateSeenByDefault = nullptr;
        const char* resolvedDefault(void* value)
        {
            s_stateSeenByDefault = static_cast<ccLibResolvedPtrBase*>(value)->m_loadState;
            return nullptr;
        }

        const char* shapeElementName(const void*, const ccLibField*, uint32_t index)
        {
            static const char* const kNames[] = {"first", "second", "third"};
            return kNames[index < 3 ? index : 2];
        }
        const char* const kAllowedShapes[] = {"TestCircle", "TestSquare"};
        const ccLibFieldAttributesList kShapesAttributes(0, 0, 0, 2, kAllowedShapes, shapeElementName);
    }

    const ccLibFieldTypeResolvedPtr s_resolvedKind(resolveCircle);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    ccLibType s_triangleType("TestTriangle", "triangle", sizeof(TestTriangle), constructInPlace<TestTriangle>, &s_shapeType, 0,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_triangleCorners(&s_triangleType, "corners", &Int32FieldType::s_instance, nullptr, nullptr,
                                 offsetof(TestTriangle, corners), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_itemType("TestItem", "item", sizeof(TestItem), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_itemId(&s_itemType, "id", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(TestItem, id), 1, kAnyVersion,
                        nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_itemValue(&s_itemType, "value", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestItem, value), 0,
                           kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_itemText(&s_itemType, "text", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(TestItem, text), 0,
                          kAnyVersion, emptyDefault, nullptr, nullptr, nullptr, 0);

    ccLibType s_keyValueType("TestKeyValue", "keyValue", sizeof(TestKeyValue), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr);
    ccLibField s_keyValueKey(&s_keyValueType, "key", &Int32FieldType::s_instance, nullptr, nullptr, offsetof(TestKeyValue, key), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_keyedType("TestKeyed", "keyed", sizeof(TestKeyed), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                          nullptr);
    ccLibField s_keyedKey(&s_keyedType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr, offsetof(TestKeyed, key), 1,
                          kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_keyedText(&s_keyedType, "text", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(TestKeyed, text), 0,
                           kAnyVersion, emptyDefault, nullptr, nullptr, nullptr, 0);

    ccLibType s_keyedObjectType("TestKeyedObject", "keyedObject", sizeof(TestKeyedObject), constructInPlace<TestKeyedObject>, nullptr, 0,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_keyedObjectKey(&s_keyedObjectType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr,
                                offsetof(TestKeyedObject, key), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_keyedObjectPayload(&s_keyedObjectType, "payload", &Int32FieldType::s_instance, nullptr, nullptr,
                                    offsetof(TestKeyedObject, payload), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_holderType("TestHolder", "holder", sizeof(TestHolder), constructInPlace<TestHolder>, nullptr, 0, kAnyVersion, nullptr,
                           nullptr, nullptr, nullptr);

#define HOLDER_FIELD(NAME, KIND, SUBTYPE, KEYFIELD, ACCESSOR, ATTRIBUTES)                                                          \
    ccLibField s_holder_##NAME(&s_holderType, #NAME, &KIND::s_instance, SUBTYPE, KEYFIELD, offsetof(TestHolder, NAME), 0, kAnyVersion, \
                               nullptr, nullptr, ACCESSOR, ATTRIBUTES, 0);

    ccLibField s_holder_title(&s_holderType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(TestHolder, title), 0,
                              kAnyVersion, titleDefault, nullptr, nullptr, nullptr, 0);
    HOLDER_FIELD(file, ccLibFieldTypeFileName, nullptr, nullptr, nullptr, nullptr)
    HOLDER_FIELD(tag, ccLibFieldTypeTag, nullptr, nullptr, nullptr, nullptr)
    HOLDER_FIELD(origin, ccLibFieldTypeObject, &s_pointType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(point, ccLibFieldTypePtr, &s_pointType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(shape, ccLibFieldTypePolyPtr, &s_shapeType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(linkPoint, ccLibFieldTypeLinkOrPtr, &s_pointType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(linkShape, ccLibFieldTypeLinkOrPolyPtr, &s_shapeType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(points, ccLibFieldTypeArray, &s_pointType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(shapes, ccLibFieldTypePointerArray, &s_shapeType, nullptr, nullptr, &kShapesAttributes)
    HOLDER_FIELD(entries, ccLibFieldTypeLinkOrPolyArray, &s_shapeType, nullptr, nullptr, nullptr)
    HOLDER_FIELD(items, ccLibFieldTypeCollection, &s_itemType, &s_itemId, &kItemNameAccessor, nullptr)
    HOLDER_FIELD(named, ccLibFieldTypePointerCollection, &s_shapeType, &s_shapeName, &kShapeNameAccessor, nullptr)
    HOLDER_FIELD(keyed, ccLibFieldTypeKeyedCollection, &s_keyedType, &s_keyedKey, &kKeyedAccessor, nullptr)
    HOLDER_FIELD(keyedObjects, ccLibFieldTypeKeyedPointerCollection, &s_keyedObjectType, &s_keyedObjectKey, &kKeyedObjectAccessor,
                 nullptr)
    HOLDER_FIELD(index, ccLibFieldTypeIndex, nullptr, nullptr, nullptr, nullptr)
    HOLDER_FIELD(raw, ccLibFieldTypeRawPointerArray, nullptr, nullptr, nullptr, nullptr)
    HOLDER_FIELD(runtime, ccLibFieldTypeRuntimePtr, nullptr, nullptr, nullptr, nullptr)
    ccLibField s_holder_resolved(&s_holderType, "resolved", &s_resolvedKind, &s_shapeType, nullptr, offsetof(TestHolder, resolved), 0,
                                 kAnyVersion, resolvedDefault, nullptr, nullptr, nullptr, 0);

#undef HOLDER_FIELD
#pragma GCC diagnostic pop

    namespace
    {
        const std::string kLibFile = "Common/CommonCore/ccLibTypes";

        class ccLibValuesTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ccTestHost::reset();
                m_liveAtStart = ccTestHost::liveBlocks();
            }
            void TearDown() override
            {
                // The image's string pool keeps its entry blocks on the general heap until it is cleared.
                m_image.clear();
                EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            }

            // A reader over a document whose root element is "holder", built by the test.
            Reader& reader(int32_t version = 0)
            {
                m_reader = std::make_unique<Reader>(m_document, &m_state, version);
                return *m_reader;
            }
            Element& holderElement()
            {
                if (m_document.children.empty())
                    m_document.child("holder");
                return *m_document.children[0];
            }
            // A fresh standalone field of the holder's layout (not linked into the holder type), so that the
            // required byte and callbacks can vary per test.
            static ccLibField makeField(const ccLibField& like, uint8_t required, ccLibSetDefaultFunc setDefault = nullptr,
                                        ccLibVersionRange range = kAnyVersion)
            {
                return ccLibField(nullptr, like.getName(), like.getFieldType(), like.getSubType(), like.getKeyField(), like.getOffset(),
                                  required, range, setDefault, like.getIsDefault(), like.getNameAccessor(), like.getAttributes(),
                                  like.getFlags());
            }

            TestHolder* newHolder() { return static_cast<TestHolder*>(s_holderType.createInstance("test", 1)); }
            void deleteHolder(TestHolder* holder) { s_holderType.destroyInstance(holder, "test", 2); }

            ccLinearAllocator m_image;
            ccLibLoadState m_state{&m_image, nullptr, nullptr};
            Element m_document;
            std::unique_ptr<Reader> m_reader;
            int64_t m_liveAtStart = 0;
        };

        bool inImage(const ccLinearAllocator& image, const void* address)
        {
            const uint8_t* base = static_cast<const uint8_t*>(image.getBase());
            const uint8_t* at = static_cast<const uint8_t*>(address);
            return at >= base && at < base + image.getUsedSize();
        }

        std::vector<std::string> indexNames(const ccLibNameIndex& index)
        {
            std::vector<std::string> names;
            for (const ccLibName& name : index)
                names.push_back(name.m_text);
            return names;
        }
    }

    // ---- Kind records ----

    TEST_F(ccLibValuesTest, KindCodesAndArrayQueries)
    {
        struct Case
        {
            const ccLibField* field;
            uint32_t kind;
            bool isArray;
        };
        const Case cases[] = {
            {&s_holder_title, 0, false},   {&s_holder_file, 0, false},    {&s_holder_tag, 0, false},      {&s_shapeName, 0, false},
            {&s_keyedKey, 2, false},       {&s_holder_origin, 13, false}, {&s_holder_point, 13, false},   {&s_holder_shape, 13, false},
            {&s_holder_linkPoint, 13, false}, {&s_holder_linkShape, 13, false}, {&s_holder_points, 13, true}, {&s_holder_shapes, 13, true},
            {&s_holder_entries, 13, true}, {&s_holder_items, 13, true},   {&s_holder_named, 13, true},    {&s_holder_keyed, 13, true},
            {&s_holder_keyedObjects, 13, true}, {&s_holder_index, 13, false}, {&s_holder_raw, 13, false}, {&s_holder_runtime, 13, false},
            {&s_holder_resolved, 13, false},
        };
        TestHolder holder;
        holder.points.m_count = 3;
        for (const Case& c : cases)
        {
            const ccLibFieldType* type = c.field->getFieldType();
            EXPECT_EQ(type->getKind(), c.kind) << c.field->getName();
            EXPECT_EQ(type->isArray(c.field), c.isArray) << c.field->getName();
            EXPECT_FALSE(type->isFlagSet(c.field));
            EXPECT_EQ(type->getTokenDictionary(c.field), nullptr);
        }
        EXPECT_EQ(s_holder_points.getFieldType()->getCount(&holder.points, &s_holder_points), 3u);
        EXPECT_EQ(s_holder_title.getFieldType()->getCount(&holder.title, &s_holder_title), 0u);
        holder.points.m_count = 0;
    }

    // ---- Text setters ----

    TEST_F(ccLibValuesTest, SetStringCopiesAndFreesTheOldText)
    {
        ccLibString value;
        ccLibTypes::s_setString(&value, "first");
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::Library);
        EXPECT_EQ(allocations[0].size, 6u);
        EXPECT_EQ(allocations[0].file, kLibFile);
        const char* source = "second";
        ccLibTypes::s_setString(&value, source);
        EXPECT_STREQ(value.c_str(), "second");
        EXPECT_NE(value.c_str(), source);
        ASSERT_EQ(ccTestHost::frees().size(), 1u);
        EXPECT_EQ(ccTestHost::frees()[0].block, allocations[0].block);
        ccLibTypes::s_setString(&value, nullptr);
        EXPECT_EQ(value.c_str(), nullptr);
    }

    TEST_F(ccLibValuesTest, FileNamesAreLowerCasedAndRefuseSeparators)
    {
        ccLibFileName value;
        EXPECT_TRUE(ccLibTypes::s_setFileName(&value, "Default_White.PGZ"));
        EXPECT_STREQ(value.c_str(), "default_white.pgz");
        EXPECT_FALSE(ccLibTypes::s_setFileName(&value, "Data/Sub.pgz"));
        EXPECT_TRUE(ccLibTypes::s_setFileName(&value, nullptr));
        EXPECT_EQ(value.c_str(), nullptr);
    }

    TEST_F(ccLibValuesTest, PooledTextsAreInternedAndASharedPooledTextIsNeverChangedInPlace)
    {
        ccStringPool pool;
        ccLibString shared;
        ccLibTypes::s_setPooledString(&shared, &pool, "Foo.PGZ");
        ccLibString again;
        ccLibTypes::s_setPooledString(&again, &pool, "Foo.PGZ");
        EXPECT_EQ(shared.c_str(), again.c_str()) << "one stored copy";

        ccLibFileName file;
        EXPECT_TRUE(ccLibTypes::s_setPooledFileName(&file, &pool, "Foo.PGZ"));
        EXPECT_STREQ(file.c_str(), "foo.pgz");
        EXPECT_STREQ(shared.c_str(), "Foo.PGZ") << "the string sharing the pooled text is untouched";
        EXPECT_EQ(pool.intern("Foo.PGZ"), shared.c_str()) << "the pool still finds the original text";
        EXPECT_EQ(file.c_str(), pool.intern("foo.pgz"));
        // The pool owns these texts.
        shared.m_text = nullptr;
        again.m_text = nullptr;
        file.m_text = nullptr;
        pool.clear();
    }

    TEST_F(ccLibValuesTest, TagsKeepTheCRCOfTheirText)
    {
        ccLibTag tag;
        ccLibTypes::s_setTag(&tag, "abc");
        EXPECT_EQ(tag.m_crc, 0x648CBB73u);
        tag.m_text[0] = '1';
        ccLibTypes::s_updateTagCRC(&tag);
        EXPECT_EQ(tag.m_crc, computeCRC32("1bc", 3));
        ccLibTypes::s_setTag(&tag, nullptr);
        EXPECT_EQ(tag.m_crc, 0u);
        EXPECT_EQ(tag.c_str(), nullptr);
    }

    TEST_F(ccLibValuesTest, MoveStringTakesTheTextAndOptionallyFreesTheOld)
    {
        ccLibString source;
        ccLibString destination;
        ccLibTypes::s_setString(&source, "moved");
        char* text = source.m_text;
        ccLibTypes::s_moveString(&destination, &source);
        EXPECT_EQ(destination.m_text, text);
        EXPECT_EQ(source.m_text, nullptr);

        ccLibTypes::s_setString(&source, "next");
        ccLibTypes::s_moveString(&destination, &source, true);
        EXPECT_STREQ(destination.c_str(), "next");
        EXPECT_EQ(source.m_text, nullptr);
        ASSERT_EQ(ccTestHost::frees().size(), 1u);
        EXPECT_EQ(ccTestHost::frees()[0].block, text);
        ccLibTypes::s_setString(&destination, nullptr);
    }

    TEST_F(ccLibValuesTest, LibraryNamesCopyTheirTextAndHashIt)
    {
        ccLibName name;
        EXPECT_FALSE(name.isValid());
        name.set("Wheel");
        EXPECT_TRUE(name.isValid());
        EXPECT_EQ(name.m_hash, ccHashedString::s_computeHash("Wheel"));
        name.set("");
        EXPECT_FALSE(name.isValid());
        name.set(nullptr);
        EXPECT_EQ(name.m_hash, 0u);
    }

    // ---- Text kinds ----

    TEST_F(ccLibValuesTest, AMissingOptionalTextTakesTheInternedDefault)
    {
        holderElement();
        ccLibString value;
        ASSERT_TRUE(s_holder_title.read(&value, &reader()));
        EXPECT_STREQ(value.c_str(), "untitled");
        EXPECT_TRUE(inImage(m_image, value.c_str()));
        EXPECT_EQ(m_image.intern("untitled"), value.c_str());

        ccLibField noDefault = makeField(s_holder_title, 0);
        EXPECT_FALSE(noDefault.read(&value, &reader())) << "no set-default callback";
        ccLibField required = makeField(s_holder_title, 1, titleDefault);
        EXPECT_FALSE(required.read(&value, &reader()));
        ccLibField nullDefault = makeField(s_holder_title, 0, [](void*) -> const char* { return nullptr; });
        EXPECT_FALSE(nullDefault.read(&value, &reader()));
    }

    TEST_F(ccLibValuesTest, ARequiredTextOutOfVersionRangeMayBeMissing)
    {
        holderElement();
        ccLibField field = makeField(s_holder_title, 1, titleDefault, {1, 0, 0});
        ccLibString value;
        EXPECT_FALSE(field.read(&value, &reader(1)));
        ASSERT_TRUE(field.read(&value, &reader(2)));
        EXPECT_STREQ(value.c_str(), "untitled");

        holderElement().attr("title", "present");
        EXPECT_FALSE(field.read(&value, &reader(2))) << "present out of range";
        ASSERT_TRUE(field.read(&value, &reader(1)));
        EXPECT_STREQ(value.c_str(), "present");
    }

    TEST_F(ccLibValuesTest, TextKindsReadTheirAttribute)
    {
        holderElement().attr("file", "Sky_Box.PGZ").attr("tag", "abc").attr("name", "Wheel").attr("title", "Hello");
        Reader& in = reader();
        TestHolder holder;
        ASSERT_TRUE(s_holder_title.read(&holder.title, &in));
        EXPECT_STREQ(holder.title.c_str(), "Hello");
        ASSERT_TRUE(s_holder_file.read(&holder.file, &in));
        EXPECT_STREQ(holder.file.c_str(), "sky_box.pgz");
        ASSERT_TRUE(s_holder_tag.read(&holder.tag, &in));
        EXPECT_EQ(holder.tag.m_crc, 0x648CBB73u);
        ccLibName name;
        name.m_left = nullptr;
        ASSERT_TRUE(s_shapeName.read(&name, &in));
        EXPECT_STREQ(name.c_str(), "Wheel");
        EXPECT_EQ(name.m_hash, ccHashedString::s_computeHash("Wheel"));
        EXPECT_FALSE(name.isLinked());
        EXPECT_TRUE(in.leaveElement(true)) << "all four attributes were read";
        for (const char* text : {holder.title.c_str(), holder.file.c_str(), holder.tag.c_str(), name.c_str()})
            EXPECT_TRUE(inImage(m_image, text));

        m_document.children.clear();
        holderElement().attr("file", "dir/name.pgz");
        EXPECT_FALSE(s_holder_file.read(&holder.file, &reader())) << "a file name holds no separator";
        holder.title.m_text = nullptr;
        holder.file.m_text = nullptr;
        holder.tag.m_text = nullptr;
        name.m_text = nullptr;
    }

    TEST_F(ccLibValuesTest, TextKindsConstructResetCopyAndDestroy)
    {
        TestHolder* holder = newHolder();
        EXPECT_STREQ(holder->title.c_str(), "untitled") << "constructed from the set-default callback";
        EXPECT_EQ(holder->file.c_str(), nullptr);
        EXPECT_EQ(holder->tag.m_crc, 0u);
        ccLibTypes::s_setTag(&holder->tag, "abc");
        ccLibTypes::s_setString(&holder->title, "changed");

        TestHolder* copy = newHolder();
        s_holder_tag.copy(&holder->tag, &copy->tag);
        s_holder_title.copy(&holder->title, &copy->title);
        EXPECT_STREQ(copy->tag.c_str(), "abc");
        EXPECT_EQ(copy->tag.m_crc, 0x648CBB73u);
        EXPECT_NE(copy->tag.c_str(), holder->tag.c_str());
        EXPECT_STREQ(copy->title.c_str(), "changed");

        s_holder_title.reset(&holder->title);
        EXPECT_STREQ(holder->title.c_str(), "untitled");
        s_holder_tag.reset(&holder->tag);
        EXPECT_EQ(holder->tag.c_str(), nullptr);
        EXPECT_EQ(holder->tag.m_crc, 0u);

        ccLibName source;
        source.set("named");
        ccLibName target;
        s_shapeName.copy(&source, &target);
        EXPECT_STREQ(target.c_str(), "named");
        EXPECT_EQ(target.m_hash, source.m_hash);
        s_shapeName.destroy(&source);
        s_shapeName.destroy(&target);
        EXPECT_EQ(source.m_text, nullptr);

        deleteHolder(holder);
        deleteHolder(copy);
    }

    TEST_F(ccLibValuesTest, TextKindsWriteTheirAttribute)
    {
        TestHolder* holder = newHolder();
        ccLibTypes::s_setTag(&holder->tag, "t");
        Writer writer;
        ccLibWriteContext context{&writer, 0};
        EXPECT_TRUE(s_holder_title.write(&holder->title, &context));
        EXPECT_TRUE(s_holder_tag.write(&holder->tag, &context));
        EXPECT_TRUE(s_holder_file.write(&holder->file, &context));
        std::vector<std::pair<std::string, std::string>> expected = {{"title", "untitled"}, {"tag", "t"}, {"file", ""}};
        EXPECT_EQ(writer.document().attributes, expected);
        deleteHolder(holder);
    }

    // ---- Key nodes ----

    TEST_F(ccLibValuesTest, KeyNodesReadAndWriteTheKeyClassOnTheOwnersElement)
    {
        holderElement().attr("key", "-42");
        TestKeyed keyed;
        ASSERT_TRUE(s_keyedKey.read(&keyed.key, &reader()));
        EXPECT_EQ(int32_t(keyed.key.m_key), -42);
        EXPECT_FALSE(keyed.key.isLinked());
        EXPECT_TRUE(m_reader->leaveElement(true));

        m_document.children.clear();
        holderElement();
        EXPECT_FALSE(s_keyedKey.read(&keyed.key, &reader())) << "the key class's key is required";

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        keyed.key.m_key = 17;
        ASSERT_TRUE(s_keyedKey.write(&keyed.key, &context));
        ASSERT_NE(writer.document().findAttribute("key"), nullptr);
        EXPECT_EQ(writer.document().attributeText("key"), "17");

        TestKeyed copy;
        s_keyedKey.copy(&keyed.key, &copy.key);
        EXPECT_EQ(copy.key.m_key, 17u);
    }

    // ---- Embedded objects ----

    TEST_F(ccLibValuesTest, AnEmbeddedObjectMustBePresentEvenWhenOptional)
    {
        holderElement();
        TestPoint point{1, 2};
        EXPECT_FALSE(s_holder_origin.read(&point, &reader()));

        holderElement().child("ORIGIN").attr("x", "4");
        ASSERT_TRUE(s_holder_origin.read(&point, &reader()));
        EXPECT_EQ(point.x, 4);
        EXPECT_EQ(point.y, 7);
        EXPECT_TRUE(m_reader->leaveElement(true));

        holderElement().children[0]->attr("z", "1");
        EXPECT_FALSE(s_holder_origin.read(&point, &reader())) << "an unread attribute fails the element";

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        point = {3, 7};
        ASSERT_TRUE(s_holder_origin.write(&point, &context));
        ASSERT_EQ(writer.document().children.size(), 1u);
        EXPECT_EQ(writer.document().children[0]->name, "origin");
        EXPECT_EQ(writer.document().children[0]->attributes, (std::vector<std::pair<std::string, std::string>>{{"x", "3"}}));
    }

    // ---- Owned objects ----

    TEST_F(ccLibValuesTest, OwnedObjectsAreReadIntoTheImage)
    {
        holderElement().child("point").attr("x", "5").attr("y", "6");
        ccLibPtr<TestPoint> point;
        ASSERT_TRUE(s_holder_point.read(&point, &reader()));
        ASSERT_NE(point.get(), nullptr);
        EXPECT_TRUE(inImage(m_image, point.get()));
        EXPECT_EQ(point->x, 5);
        EXPECT_EQ(point->y, 6);

        m_document.children.clear();
        holderElement();
        point.m_object = &point;
        ASSERT_TRUE(s_holder_point.read(&point, &reader()));
        EXPECT_EQ(point.get(), nullptr) << "absent and optional: null";
        EXPECT_FALSE(makeField(s_holder_point, 1).read(&point, &reader()));
    }

    TEST_F(ccLibValuesTest, PolymorphicObjectsNameTheirClassInOneChildElement)
    {
        struct Case
        {
            std::vector<std::string> children;
            bool readOptional;
            bool readRequired;
            const ccLibType* type;
        };
        const Case cases[] = {
            {{"Circle"}, true, true, &s_circleType},
            {{"triangle"}, true, true, &s_triangleType},
            {{}, true, false, nullptr},
            {{"circle", "square"}, false, false, nullptr},
            {{"shape"}, false, false, nullptr},
            {{"hexagon"}, false, false, nullptr},
        };
        for (const Case& c : cases)
        {
            m_document.children.clear();
            Element& element = holderElement().child("shape");
            for (const std::string& child : c.children)
            {
                Element& item = element.child(child).attr("name", "n");
                if (ccStringUtil::isEqualI(child.c_str(), "circle"))
                    item.attr("radius", "1");
            }
            for (uint8_t required : {0, 1})
            {
                ccLibField field = makeField(s_holder_shape, required);
                ccLibPolyPtr<TestShape> value;
                bool read = field.read(&value, &reader());
                EXPECT_EQ(read, required ? c.readRequired : c.readOptional) << c.children.size() << " " << int(required);
                if (read)
                {
                    EXPECT_EQ(value.get() != nullptr ? ccLibType::s_findByInstance(value.get()) : nullptr, c.type);
                }
            }
        }
    }

    TEST_F(ccLibValuesTest, OwnedObjectsAreWrittenCopiedAndDestroyed)
    {
        TestHolder* holder = newHolder();
        EXPECT_EQ(holder->point.get(), nullptr);
        EXPECT_EQ(holder->shape.get(), nullptr);

        Writer empty;
        ccLibWriteContext emptyContext{&empty, 0};
        EXPECT_TRUE(s_holder_shape.write(&holder->shape, &emptyContext));
        EXPECT_TRUE(empty.document().children.empty()) << "null writes nothing";

        TestCircle* circle = static_cast<TestCircle*>(s_circleType.createInstance("test", 3));
        circle->name.set("wheel");
        circle->radius = 9;
        holder->shape.m_object = static_cast<TestShape*>(circle);
        holder->point.m_object = s_pointType.createInstance("test", 4);
        holder->point->x = 2;

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holder_shape.write(&holder->shape, &context));
        ASSERT_TRUE(s_holder_point.write(&holder->point, &context));
        ASSERT_EQ(writer.document().children.size(), 2u);
        const Element& shape = *writer.document().children[0];
        EXPECT_EQ(shape.name, "shape");
        ASSERT_EQ(shape.children.size(), 1u);
        EXPECT_EQ(shape.children[0]->name, "circle");
        EXPECT_NE(shape.children[0]->findAttribute("radius"), nullptr);
        const Element& point = *writer.document().children[1];
        EXPECT_EQ(point.name, "point");
        EXPECT_TRUE(point.children.empty()) << "a fixed class writes its fields directly";
        EXPECT_NE(point.findAttribute("x"), nullptr);

        TestHolder* copy = newHolder();
        s_holderType.copyInstance(holder, copy, false);
        ASSERT_NE(copy->shape.get(), nullptr);
        EXPECT_NE(copy->shape.get(), holder->shape.get());
        EXPECT_EQ(ccLibType::s_findByInstance(copy->shape.get()), &s_circleType);
        EXPECT_EQ(static_cast<TestCircle*>(copy->shape.get())->radius, 9);
        EXPECT_STREQ(copy->shape->name.c_str(), "wheel");
        EXPECT_EQ(copy->point->x, 2);

        // Copying again replaces the destination's objects without leaking them.
        s_holderType.copyInstance(holder, copy, false);
        s_holder_shape.reset(&copy->shape);
        EXPECT_EQ(static_cast<TestCircle*>(copy->shape.get())->radius, 0);
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // ---- Links or objects ----

    TEST_F(ccLibValuesTest, ALinkElementReadsAsAnInternedName)
    {
        holderElement().child("linkPoint").attr("libraryLink", "other_point");
        ccLibLinkOrPtr<TestPoint> value;
        ASSERT_TRUE(s_holder_linkPoint.read(&value, &reader()));
        EXPECT_TRUE(value.isLink());
        EXPECT_STREQ(value.getLink(), "other_point");
        EXPECT_EQ(value.getLink(), m_image.intern("other_point"));
        EXPECT_EQ(value.getObject(), nullptr);

        holderElement().children[0]->attr("x", "1");
        EXPECT_FALSE(s_holder_linkPoint.read(&value, &reader())) << "the extra attribute stays unread";

        m_document.children.clear();
        holderElement().child("linkShape").child("square").attr("name", "s").attr("side", "2");
        ccLibLinkOrPolyPtr<TestShape> shape;
        ASSERT_TRUE(s_holder_linkShape.read(&shape, &reader()));
        EXPECT_FALSE(shape.isLink());
        ASSERT_NE(shape.getObject(), nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(shape.getObject()), &s_squareType);

        m_document.children.clear();
        holderElement();
        ASSERT_TRUE(s_holder_linkShape.read(&shape, &reader()));
        EXPECT_EQ(shape.m_pointer, nullptr);
        EXPECT_EQ(shape.m_isLink, 0u);
        EXPECT_FALSE(makeField(s_holder_linkShape, 1).read(&shape, &reader()));
    }

    TEST_F(ccLibValuesTest, CopyingALinkCopiesTheNameNotAnObject)
    {
        TestHolder* holder = newHolder();
        static const char kLinked[] = "linked_name";
        holder->linkShape.m_pointer = const_cast<char*>(kLinked);
        holder->linkShape.m_isLink = 1;
        holder->linkPoint.m_pointer = s_pointType.createInstance("test", 5);
        TestHolder* copy = newHolder();
        uint64_t allocationsBefore = ccTestHost::allocations().size();
        s_holder_linkShape.copy(&holder->linkShape, &copy->linkShape);
        EXPECT_EQ(ccTestHost::allocations().size(), allocationsBefore) << "nothing is created for a link";
        EXPECT_EQ(copy->linkShape.m_pointer, kLinked);
        EXPECT_EQ(copy->linkShape.m_isLink, 1u);
        s_holder_linkPoint.copy(&holder->linkPoint, &copy->linkPoint);
        EXPECT_NE(copy->linkPoint.getObject(), nullptr);
        EXPECT_NE(copy->linkPoint.getObject(), holder->linkPoint.getObject());
        // Destroying a link frees nothing: the name belongs to the library it was read from.
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // The writer has no form for a link; it is written the way the reader takes a link back.
    TEST_F(ccLibValuesTest, ALinkIsWrittenAsALibraryLinkElement)
    {
        ccLibLinkOrPolyPtr<TestShape> value;
        static const char kLinked[] = "elsewhere";
        value.m_pointer = const_cast<char*>(kLinked);
        value.m_isLink = 1;
        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holder_linkShape.write(&value, &context));
        ASSERT_EQ(writer.document().children.size(), 1u);
        const Element& element = *writer.document().children[0];
        EXPECT_EQ(element.name, "linkShape");
        EXPECT_EQ(element.attributes, (std::vector<std::pair<std::string, std::string>>{{"libraryLink", "elsewhere"}}));
        EXPECT_TRUE(element.children.empty());

        Element document;
        document.child("holder").children.push_back(std::move(writer.document().children[0]));
        document.children[0]->children[0]->parent = document.children[0].get();
        Reader in(document, &m_state);
        ccLibLinkOrPolyPtr<TestShape> back;
        ASSERT_TRUE(s_holder_linkShape.read(&back, &in));
        EXPECT_STREQ(back.getLink(), "elsewhere");
    }

    // ---- Resolved objects ----

    TEST_F(ccLibValuesTest, ResolvedObjectsComeFromATextOrAnElement)
    {
        holderElement().attr("resolved", "circle:4");
        ccLibResolvedPtr<TestShape> value;
        ASSERT_TRUE(s_holder_resolved.read(&value, &reader()));
        ASSERT_NE(value.get(), nullptr);
        EXPECT_EQ(static_cast<TestCircle*>(value.get())->radius, 4);
        EXPECT_TRUE(m_reader->leaveElement(true));
        s_holder_resolved.destroy(&value);
        EXPECT_EQ(value.get(), nullptr);

        m_document.children.clear();
        holderElement().attr("resolved", "nothing");
        EXPECT_FALSE(s_holder_resolved.read(&value, &reader())) << "the resolver refused the text";

        m_document.children.clear();
        holderElement().child("resolved").child("triangle").attr("name", "t");
        ASSERT_TRUE(s_holder_resolved.read(&value, &reader()));
        EXPECT_EQ(ccLibType::s_findByInstance(value.get()), &s_triangleType);
        EXPECT_TRUE(inImage(m_image, value.get()));

        holderElement().attr("resolved", "circle:1");
        EXPECT_FALSE(s_holder_resolved.read(&value, &reader())) << "attribute and element together";

        m_document.children.clear();
        holderElement();
        s_stateSeenByDefault = nullptr;
        value.m_object = &value;
        ASSERT_TRUE(s_holder_resolved.read(&value, &reader()));
        EXPECT_EQ(value.get(), nullptr);
        EXPECT_EQ(s_stateSeenByDefault, &m_state) << "the default sees the load state";
        EXPECT_EQ(value.m_loadState, nullptr) << "and it is cleared afterwards";
        EXPECT_FALSE(makeField(s_holder_resolved, 1).read(&value, &reader()));
    }

    // ---- Arrays ----

    TEST_F(ccLibValuesTest, AnArrayWhoseElementIsMissingIsEmptyEvenWhenRequired)
    {
        holderElement();
        ccLibArray<TestPoint> value;
        value.m_count = 5;
        ccLibField required = makeField(s_holder_points, 1);
        ASSERT_TRUE(required.read(&value, &reader()));
        EXPECT_EQ(value.m_count, 0u);
        EXPECT_EQ(value.m_items, nullptr);

        holderElement().child("points");
        ASSERT_TRUE(required.read(&value, &reader()));
        EXPECT_EQ(value.m_count, 0u);
    }

    TEST_F(ccLibValuesTest, ArrayItemsMustBeNamedWithTheItemClassIgnoringCase)
    {
        Element& points = holderElement().child("points");
        points.child("point").attr("x", "1");
        points.child("POINT").attr("x", "2").attr("y", "3");
        ccLibArray<TestPoint> value;
        ASSERT_TRUE(s_holder_points.read(&value, &reader()));
        ASSERT_EQ(value.size(), 2u);
        EXPECT_TRUE(inImage(m_image, value.data()));
        EXPECT_EQ(value[0].x, 1);
        EXPECT_EQ(value[0].y, 7);
        EXPECT_EQ(value[1].x, 2);
        EXPECT_EQ(value[1].y, 3);
        EXPECT_TRUE(m_reader->leaveElement(true));

        points.child("pointe").attr("x", "4");
        EXPECT_FALSE(s_holder_points.read(&value, &reader()));
        points.children.pop_back();
        points.children[1]->attr("w", "1");
        EXPECT_FALSE(s_holder_points.read(&value, &reader())) << "an unread attribute inside an item fails the field";
    }

    TEST_F(ccLibValuesTest, ArrayEditingConstructsAndDestroysItems)
    {
        ccLibArray<TestItem> items;
        items.resize(3, &s_itemType);
        ASSERT_EQ(items.size(), 3u);
        std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 4u) << "the buffer, then each item's default text";
        EXPECT_EQ(allocations[0].size, 3 * sizeof(TestItem));
        EXPECT_EQ(allocations[0].tag, "TestItem");
        EXPECT_EQ(allocations[0].file, kLibFile);
        EXPECT_EQ(allocations[0].block, items.data());
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(items[i].id.isLinked());
            EXPECT_STREQ(items[i].text.c_str(), "") << "constructed from the default";
            items[i].value = int32_t(i);
            ccLibTypes::s_setString(&items[i].text, std::to_string(i).c_str());
        }
        size_t allocationCount = ccTestHost::allocations().size();
        items.resize(3, &s_itemType);
        EXPECT_EQ(ccTestHost::allocations().size(), allocationCount) << "an unchanged count does nothing";

        items.resize(2, &s_itemType);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_STREQ(items[1].text.c_str(), "1");

        ASSERT_TRUE(items.insertAt(1, &s_itemType));
        ASSERT_TRUE(items.insertAt(99, &s_itemType)) << "the index is clamped";
        ASSERT_EQ(items.size(), 4u);
        EXPECT_STREQ(items[0].text.c_str(), "0");
        EXPECT_STREQ(items[1].text.c_str(), "");
        EXPECT_STREQ(items[2].text.c_str(), "1");
        EXPECT_STREQ(items[3].text.c_str(), "");

        ASSERT_TRUE(items.move(0, 2, &s_itemType));
        EXPECT_STREQ(items[2].text.c_str(), "0");
        EXPECT_STREQ(items[0].text.c_str(), "1");
        const void* before = items.data();
        EXPECT_FALSE(items.move(2, 2, &s_itemType));
        EXPECT_FALSE(items.move(0, -1, &s_itemType));
        EXPECT_FALSE(items.move(4, 0, &s_itemType));
        EXPECT_EQ(items.data(), before);
        EXPECT_STREQ(items[2].text.c_str(), "0") << "a refused move changes nothing";

        items.removeAt(0, &s_itemType);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_STREQ(items[0].text.c_str(), "");
        EXPECT_STREQ(items[1].text.c_str(), "0");
        items.removeAt(7, &s_itemType);
        EXPECT_EQ(items.size(), 3u);
        items.resize(1, &s_itemType);
        items.removeAt(0, &s_itemType);
        EXPECT_EQ(items.size(), 0u);
        EXPECT_EQ(items.data(), nullptr) << "removing the last item leaves no buffer";
    }

    TEST_F(ccLibValuesTest, ArraysAreCopiedItemByItemAndWrittenInItemOrder)
    {
        TestHolder* holder = newHolder();
        holder->points.resize(2, &s_pointType);
        EXPECT_EQ(holder->points[0].y, 7) << "new items are constructed";
        holder->points[0] = {1, 2};
        holder->points[1] = {3, 4};
        TestHolder* copy = newHolder();
        copy->points.resize(5, &s_pointType);
        s_holder_points.copy(&holder->points, &copy->points);
        ASSERT_EQ(copy->points.size(), 2u);
        EXPECT_NE(copy->points.data(), holder->points.data());
        EXPECT_EQ(copy->points[1].x, 3);

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holder_points.write(&holder->points, &context));
        ASSERT_EQ(writer.document().children.size(), 1u);
        const Element& points = *writer.document().children[0];
        EXPECT_EQ(points.name, "points");
        ASSERT_EQ(points.children.size(), 2u);
        EXPECT_EQ(points.children[0]->name, "point");
        EXPECT_EQ(points.children[1]->attributeText("x"), "3");

        Writer empty;
        ccLibWriteContext emptyContext{&empty, 0};
        s_holder_points.destroy(&copy->points);
        EXPECT_EQ(copy->points.size(), 0u);
        ASSERT_TRUE(s_holder_points.write(&copy->points, &emptyContext));
        EXPECT_TRUE(empty.document().children.empty()) << "an empty array writes nothing";
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // ---- Pointer arrays ----

    TEST_F(ccLibValuesTest, PointerArraysReadObjectsOfDerivedClasses)
    {
        Element& shapes = holderElement().child("shapes");
        shapes.child("circle").attr("name", "c").attr("radius", "2");
        shapes.child("Square").attr("name", "s").attr("side", "3");
        ccLibPointerArray<TestShape> value;
        ASSERT_TRUE(s_holder_shapes.read(&value, &reader()));
        ASSERT_EQ(value.size(), 2u);
        EXPECT_EQ(ccLibType::s_findByInstance(value[0]), &s_circleType);
        EXPECT_EQ(ccLibType::s_findByInstance(value[1]), &s_squareType);
        EXPECT_EQ(static_cast<TestSquare*>(value[1])->side, 3);
        EXPECT_TRUE(inImage(m_image, value.m_items));
        EXPECT_TRUE(inImage(m_image, value[0]));

        shapes.child("shape").attr("name", "abstract");
        EXPECT_FALSE(s_holder_shapes.read(&value, &reader())) << "an abstract class is refused";
    }

    TEST_F(ccLibValuesTest, PointerArrayEditingOwnsItsObjects)
    {
        ccLibPointerArray<TestShape> shapes;
        ASSERT_TRUE(shapes.insertNew(0, &s_circleType));
        shapes.push_back(s_squareType.createInstance("test", 6), &s_shapeType);
        shapes.push_back(nullptr, &s_shapeType);
        ASSERT_TRUE(shapes.insertNew(1, &s_triangleType));
        EXPECT_FALSE(shapes.insertNew(0, &s_shapeType)) << "no instance of an abstract class";
        ASSERT_EQ(shapes.size(), 4u);
        EXPECT_EQ(ccLibType::s_findByInstance(shapes[1]), &s_triangleType);
        EXPECT_EQ(shapes[3], nullptr);

        ASSERT_TRUE(shapes.move(3, -3));
        EXPECT_EQ(shapes[0], nullptr);
        EXPECT_FALSE(shapes.move(0, 4));
        shapes.compact(&s_shapeType);
        ASSERT_EQ(shapes.size(), 3u);
        EXPECT_EQ(ccLibType::s_findByInstance(shapes[0]), &s_triangleType);

        // Cut objects are destroyed through their own class.
        ccLibTypes::s_setString(&static_cast<TestSquare*>(shapes[1])->note, "owned text");
        EXPECT_EQ(ccLibType::s_findByInstance(shapes[1]), &s_squareType);
        shapes.resize(1, &s_shapeType);
        ASSERT_EQ(shapes.size(), 1u);
        shapes.resize(2, &s_shapeType);
        EXPECT_EQ(shapes[1], nullptr);
        shapes.resize(0, &s_shapeType);
        EXPECT_EQ(shapes.m_items, nullptr);
    }

    TEST_F(ccLibValuesTest, PointerArraysCopyDeepAndWriteEachObjectInItsOwnElement)
    {
        TestHolder* holder = newHolder();
        holder->shapes.insertNew(0, &s_circleType);
        holder->shapes.push_back(nullptr, &s_shapeType);
        holder->shapes.insertNew(2, &s_squareType);
        static_cast<TestCircle*>(holder->shapes[0])->radius = 6;

        TestHolder* copy = newHolder();
        copy->shapes.insertNew(0, &s_triangleType);
        s_holder_shapes.copy(&holder->shapes, &copy->shapes);
        ASSERT_EQ(copy->shapes.size(), 3u);
        EXPECT_EQ(copy->shapes[1], nullptr);
        EXPECT_NE(copy->shapes[0], holder->shapes[0]);
        EXPECT_EQ(static_cast<TestCircle*>(copy->shapes[0])->radius, 6);
        EXPECT_EQ(ccLibType::s_findByInstance(copy->shapes[2]), &s_squareType);

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holder_shapes.write(&holder->shapes, &context));
        const Element& shapes = *writer.document().children[0];
        ASSERT_EQ(shapes.children.size(), 2u) << "the null entry is skipped";
        EXPECT_EQ(shapes.children[0]->name, "circle");
        EXPECT_EQ(shapes.children[1]->name, "square");

        s_holder_shapes.reset(&holder->shapes);
        EXPECT_EQ(static_cast<TestCircle*>(holder->shapes[0])->radius, 0);
        deleteHolder(holder);
        deleteHolder(copy);
    }

    TEST_F(ccLibValuesTest, ElementNamesAndAllowedLinkTypesComeFromTheAttributeRecord)
    {
        TestHolder holder;
        EXPECT_STREQ(s_holder_shapes.getElementName(&holder, 1), "second");
        EXPECT_STREQ(s_holder_points.getElementName(&holder, 1), "points");
        EXPECT_TRUE(s_holder_shapes.checkAllowedLinkTypes());
        EXPECT_TRUE(s_holderType.checkAllowedLinkTypes());
        EXPECT_TRUE(s_holder_shapes.isAllowedLinkType("TestCircle"));
        EXPECT_FALSE(s_holder_shapes.isAllowedLinkType("TestPoint"));
        EXPECT_FALSE(s_holder_shapes.isAllowedLinkType("NoSuchType"));

        static const char* const kWrong[] = {"TestCircle", "TestItem"};
        static const ccLibFieldAttributesList kWrongAttributes(0, 0, 0, 2, kWrong, nullptr);
        static ccLibField s_wrong(nullptr, "wrong", &ccLibFieldTypePointerArray::s_instance, &s_shapeType, nullptr, 0, 0, kAnyVersion,
                                  nullptr, nullptr, nullptr, &kWrongAttributes, 0);
        EXPECT_FALSE(s_wrong.checkAllowedLinkTypes());
        EXPECT_STREQ(s_wrong.getElementName(&holder, 0), "wrong") << "no element-name function";
        EXPECT_TRUE(ccLibType::s_checkAllTypes()) << "every registered field lists acceptable types";

        EXPECT_EQ(s_holderType.getAttributedFieldCount(), 1u);
        EXPECT_EQ(s_holderType.getAttributedField(0), &s_holder_shapes);
        EXPECT_EQ(s_holderType.getAttributedField(1), nullptr);
        EXPECT_EQ(s_holderType.findAttributedField("shapes"), &s_holder_shapes);
        EXPECT_EQ(s_holderType.findAttributedField("points"), nullptr);
    }

    TEST_F(ccLibValuesTest, EmbeddedSubTypesMustBeInstantiable)
    {
        static ccLibField s_fixedAbstract(nullptr, "fixed", &ccLibFieldTypePtr::s_instance, &s_shapeType, nullptr, 0, 0, kAnyVersion,
                                          nullptr, nullptr, nullptr, nullptr, 0);
        EXPECT_FALSE(s_fixedAbstract.isEmbeddedSubTypeInstantiable());
        EXPECT_TRUE(s_holder_shape.isEmbeddedSubTypeInstantiable()) << "polymorphic: any derived class";
        EXPECT_TRUE(s_holder_points.isEmbeddedSubTypeInstantiable());
        EXPECT_TRUE(s_holderType.canInstantiateEmbedded());

        static ccLibType s_badType("TestBadEmbedding", "bad", sizeof(TestHolder), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                                   nullptr, nullptr);
        static ccLibField s_badField(&s_badType, "shapes", &ccLibFieldTypeArray::s_instance, &s_shapeType, nullptr, 0, 0, kAnyVersion,
                                     nullptr, nullptr, nullptr, nullptr, 0);
        EXPECT_FALSE(s_badType.canInstantiateEmbedded());
    }

    // ---- Link-or-polymorphic arrays ----

    TEST_F(ccLibValuesTest, LinkArraysMixLinksAndOwnedObjects)
    {
        Element& entries = holderElement().child("entries");
        entries.child("circle").attr("libraryLink", "far_circle");
        entries.child("triangle").attr("name", "t").attr("corners", "3");
        ccLibLinkOrPolyArray<TestShape> value;
        ASSERT_TRUE(s_holder_entries.read(&value, &reader()));
        ASSERT_EQ(value.size(), 2u);
        EXPECT_TRUE(value[0].isLink());
        EXPECT_STREQ(value[0].getLink(), "far_circle");
        EXPECT_FALSE(value[1].isLink());
        EXPECT_EQ(static_cast<TestTriangle*>(value.getObject(1))->corners, 3);

        entries.child("shape").attr("libraryLink", "x");
        EXPECT_FALSE(s_holder_entries.read(&value, &reader())) << "a link's element must still name a concrete class";

        static ccLibField s_plain(nullptr, "entries", &ccLibFieldTypeLinkOrPolyArray::s_instance, &s_pointType, nullptr, 0, 0,
                                  kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        EXPECT_FALSE(s_plain.read(&value, &reader())) << "the item class needs a construct callback";
    }

    TEST_F(ccLibValuesTest, LinkArraysEditCopyAndWrite)
    {
        TestHolder* holder = newHolder();
        static const char kFar[] = "far_away";
        holder->entries.push_back(s_circleType.createInstance("test", 7), &s_shapeType);
        holder->entries.push_back(nullptr, &s_shapeType);
        holder->entries.push_back(nullptr, &s_shapeType);
        holder->entries.m_entries[2].m_pointer = const_cast<char*>(kFar);
        holder->entries.m_entries[2].m_isLink = 1;
        holder->entries.compact(&s_shapeType);
        ASSERT_EQ(holder->entries.size(), 2u);
        EXPECT_TRUE(holder->entries[1].isLink());

        TestHolder* copy = newHolder();
        s_holder_entries.copy(&holder->entries, &copy->entries);
        ASSERT_EQ(copy->entries.size(), 2u);
        EXPECT_NE(copy->entries.getObject(0), holder->entries.getObject(0));
        EXPECT_EQ(copy->entries[1].m_pointer, kFar);

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holder_entries.write(&holder->entries, &context));
        const Element& entries = *writer.document().children[0];
        ASSERT_EQ(entries.children.size(), 2u);
        EXPECT_EQ(entries.children[0]->name, "circle");
        EXPECT_EQ(entries.children[1]->name, s_shapeType.getFirstChild()->getXmlName())
            << "a link is written under the first concrete class";
        EXPECT_EQ(entries.children[1]->attributeText("libraryLink"), "far_away");

        // Cutting a link frees nothing; cutting an owned object destroys it.
        copy->entries.resize(0, &s_shapeType);
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // ---- Collections ----

    TEST_F(ccLibValuesTest, CollectionsReadTheirItemsAndIndexThem)
    {
        Element& items = holderElement().child("items");
        for (const char* name : {"delta", "alpha", "Charlie", "bravo"})
            items.child("item").attr("id", name).attr("value", "1");
        ccLibCollection<TestItem> value;
        ASSERT_TRUE(s_holder_items.read(&value, &reader()));
        ASSERT_EQ(value.size(), 4u);
        EXPECT_EQ(value.findByName("alpha", &s_itemType, itemNameAccessor), &value[1]);
        EXPECT_EQ(value.findByName("Charlie", &s_itemType, itemNameAccessor), &value[2]);
        EXPECT_EQ(value.findByName("charlie", &s_itemType, itemNameAccessor), nullptr) << "texts are compared exactly";
        EXPECT_EQ(value.findByName("bravoXYZ", 5, &s_itemType, itemNameAccessor), &value[3]) << "compared over the given length";
        EXPECT_EQ(indexNames(value.m_index).size(), 4u);
    }

    TEST_F(ccLibValuesTest, CollectionsRefuseDuplicateAndMissingNames)
    {
        struct Case
        {
            std::vector<std::string> names;
            bool read;
        };
        const Case cases[] = {
            {{"a", "b"}, true},
            {{"a", "a"}, false},
            {{"a", ""}, false},
        };
        for (const Case& c : cases)
        {
            m_document.children.clear();
            Element& items = holderElement().child("items");
            for (const std::string& name : c.names)
                items.child("item").attr("id", name);
            ccLibCollection<TestItem> value;
            EXPECT_EQ(s_holder_items.read(&value, &reader()), c.read) << c.names[0] << "," << c.names[1];
        }
        m_document.children.clear();
        Element& named = holderElement().child("named");
        named.child("circle").attr("name", "same").attr("radius", "1");
        named.child("square").attr("name", "same").attr("side", "1");
        ccLibPointerCollection<TestShape> pointers;
        EXPECT_FALSE(s_holder_named.read(&pointers, &reader()));
        named.children[1]->attributes[0].second = "other";
        ASSERT_TRUE(s_holder_named.read(&pointers, &reader()));
        EXPECT_EQ(pointers.findByName("other", shapeNameAccessor), pointers[1]);
    }

    TEST_F(ccLibValuesTest, KeyedCollectionsOrderTheirKeysAsSignedNumbers)
    {
        Element& keyed = holderElement().child("keyed");
        for (const char* key : {"5", "-3", "2147483647", "0"})
            keyed.child("keyed").attr("key", key);
        ccLibKeyedCollection<TestKeyed> value;
        ASSERT_TRUE(s_holder_keyed.read(&value, &reader()));
        std::vector<int32_t> keys;
        for (const ccLibKey& key : value.m_index)
            keys.push_back(int32_t(key.m_key));
        EXPECT_EQ(keys, (std::vector<int32_t>{-3, 0, 5, 2147483647}));
        ASSERT_NE(value.m_index.find(int32_t(-3)), nullptr);
        EXPECT_EQ(value.m_index.find(int32_t(-3)), &value[1].key);

        keyed.child("keyed").attr("key", "5");
        EXPECT_FALSE(s_holder_keyed.read(&value, &reader())) << "a second item with the same key";

        m_document.children.clear();
        Element& objects = holderElement().child("keyedObjects");
        objects.child("keyedObject").attr("key", "9").attr("payload", "1");
        objects.child("keyedObject").attr("key", "8");
        ccLibKeyedPointerCollection<TestKeyedObject> pointers;
        ASSERT_TRUE(s_holder_keyedObjects.read(&pointers, &reader()));
        EXPECT_EQ(pointers.m_index.firstNode(), &pointers[1]->key);
    }

    TEST_F(ccLibValuesTest, AddNamedRefusesAPresentNameAndChangesNothing)
    {
        ccLibCollection<TestItem> items;
        TestItem* first = static_cast<TestItem*>(items.addNamed("first", &s_itemType, itemNameAccessor));
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->id.c_str(), "first");
        TestItem* second = static_cast<TestItem*>(items.addNamed("second", &s_itemType, itemNameAccessor));
        ASSERT_NE(second, nullptr);
        first = &items[0];
        const void* buffer = items.data();
        size_t allocations = ccTestHost::allocations().size();
        EXPECT_EQ(items.addNamed("first", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_EQ(items.size(), 2u);
        EXPECT_EQ(items.data(), buffer);
        EXPECT_EQ(ccTestHost::allocations().size(), allocations);
        EXPECT_EQ(items.findByName("second", &s_itemType, itemNameAccessor), &items[1]) << "the index followed the moved items";
        EXPECT_EQ(items.findByName("first", &s_itemType, itemNameAccessor), &items[0]);

        s_holder_items.destroy(&items);
    }

    TEST_F(ccLibValuesTest, CollectionEditing)
    {
        ccLibCollection<TestItem> items;
        for (const char* name : {"a", "b", "c", "d"})
            items.addNamed(name, &s_itemType, itemNameAccessor);
        items.removeAt(0, &s_itemType, itemNameAccessor);
        items.removeNamed("c", &s_itemType, itemNameAccessor);
        items.removeNamed("zzz", &s_itemType, itemNameAccessor);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_STREQ(items[0].id.c_str(), "b");
        EXPECT_STREQ(items[1].id.c_str(), "d");
        EXPECT_EQ(items.findByName("a", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_EQ(items.findByName("d", &s_itemType, itemNameAccessor), &items[1]);

        EXPECT_FALSE(items.renameAt(0, "d", &s_itemType, itemNameAccessor)) << "present";
        EXPECT_FALSE(items.renameAt(0, nullptr, &s_itemType, itemNameAccessor));
        EXPECT_FALSE(items.rename("nope", "x", &s_itemType, itemNameAccessor));
        ASSERT_TRUE(items.rename("b", "e", &s_itemType, itemNameAccessor));
        EXPECT_EQ(items.findByName("b", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_EQ(items.findByName("e", &s_itemType, itemNameAccessor), &items[0]);

        items.unlinkNamed("e", &s_itemType, itemNameAccessor);
        EXPECT_EQ(items.findByName("e", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_TRUE(items.insertItem(&items[0], itemNameAccessor));
        EXPECT_FALSE(items.insertItem(&items[0], itemNameAccessor)) << "already filed";
        items.unlinkItem(&items[1], itemNameAccessor);
        EXPECT_EQ(indexNames(items.m_index), std::vector<std::string>{"e"});
        items.rebuildIndex(&s_itemType, itemNameAccessor);
        EXPECT_EQ(indexNames(items.m_index).size(), 2u);
        s_holder_items.destroy(&items);
    }

    TEST_F(ccLibValuesTest, PointerCollectionEditing)
    {
        ccLibPointerCollection<TestShape> named;
        TestShape* circle = static_cast<TestShape*>(named.addNew("wheel", &s_circleType, shapeNameAccessor));
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(circle), &s_circleType);
        EXPECT_EQ(named.addNew("wheel", &s_squareType, shapeNameAccessor), nullptr);
        void* square = s_squareType.createInstance("test", 8);
        ASSERT_TRUE(named.addNamed("box", square, shapeNameAccessor));
        EXPECT_FALSE(named.addNamed("box", circle, shapeNameAccessor));
        EXPECT_EQ(named.findByName("box", shapeNameAccessor), square);
        EXPECT_EQ(named.findByName("wheel", shapeNameAccessor), circle);

        EXPECT_TRUE(named.renameObject(square, "crate", shapeNameAccessor));
        EXPECT_FALSE(named.renameObject(&named, "other", shapeNameAccessor)) << "not an item";
        EXPECT_FALSE(named.renameObject(circle, "crate", shapeNameAccessor));
        EXPECT_EQ(named.findByName("crate", shapeNameAccessor), square);
        ASSERT_TRUE(named.rename("wheel", "ring", shapeNameAccessor));
        ASSERT_TRUE(named.renameAt(1, "bin", shapeNameAccessor));
        EXPECT_EQ(named.findByName("bin", shapeNameAccessor), square);

        named.removeNamed("ring", &s_shapeType, shapeNameAccessor);
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named.findByName("ring", shapeNameAccessor), nullptr);
        named.removeAt(0, &s_shapeType, shapeNameAccessor);
        EXPECT_EQ(named.size(), 0u);
        EXPECT_EQ(named.m_items, nullptr);
        EXPECT_TRUE(named.m_index.isEmpty());
    }

    TEST_F(ccLibValuesTest, CopiedCollectionsAreIndexedAgainAndDuplicatesSkipped)
    {
        TestHolder* holder = newHolder();
        holder->items.addNamed("x", &s_itemType, itemNameAccessor);
        holder->items.addNamed("y", &s_itemType, itemNameAccessor);
        holder->items[1].id.set("x");
        holder->named.addNew("c", &s_circleType, shapeNameAccessor);

        TestHolder* copy = newHolder();
        s_holderType.copyInstance(holder, copy, false);
        ASSERT_EQ(copy->items.size(), 2u);
        EXPECT_EQ(indexNames(copy->items.m_index), std::vector<std::string>{"x"}) << "the second x is skipped";
        EXPECT_EQ(copy->items.findByName("x", &s_itemType, itemNameAccessor), &copy->items[0]);
        ASSERT_EQ(copy->named.size(), 1u);
        EXPECT_NE(copy->named[0], holder->named[0]);
        EXPECT_EQ(copy->named.findByName("c", shapeNameAccessor), copy->named[0]);
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // Whatever its origin, a value is handed back through the library free hook, which leaves alone what
    // lies inside a loaded library's data block.
    TEST_F(ccLibValuesTest, EveryValueIsFreedThroughTheLibraryFreeHook)
    {
        TestHolder* holder = newHolder();
        ccLibTypes::s_setFileName(&holder->file, "a.pgz");
        ccLibTypes::s_setTag(&holder->tag, "t");
        holder->point.m_object = s_pointType.createInstance("test", 11);
        holder->shapes.insertNew(0, &s_squareType);
        holder->entries.push_back(s_circleType.createInstance("test", 12), &s_shapeType);
        holder->items.addNamed("i", &s_itemType, itemNameAccessor);
        holder->named.addNew("n", &s_triangleType, shapeNameAccessor);
        holder->raw.resize(2);
        size_t allocations = ccTestHost::allocations().size();
        deleteHolder(holder);
        std::vector<ccTestHost::Free> frees = ccTestHost::frees();
        EXPECT_EQ(frees.size(), allocations);
        for (const ccTestHost::Free& free : frees)
            EXPECT_EQ(free.heap, ccTestHost::Heap::Library);
    }

    // A text read in place from a binary library lies inside the library's data block: destroying the
    // value hands it to the library free hook, which must leave it alone.
    TEST_F(ccLibValuesTest, ATextInsideALoadedDataBlockIsNotFreed)
    {
        static char dataBlock[64] = "in.place";
        ccTestHost::setLibraryDataBlock(dataBlock, sizeof(dataBlock));
        TestHolder* holder = newHolder();
        holder->tag.m_text = dataBlock;
        size_t freesBefore = ccTestHost::frees().size();
        deleteHolder(holder);
        for (size_t i = freesBefore; i < ccTestHost::frees().size(); ++i)
            EXPECT_NE(ccTestHost::frees()[i].block, static_cast<void*>(dataBlock));
        ccTestHost::setLibraryDataBlock(nullptr, 0);
        EXPECT_STREQ(dataBlock, "in.place");
    }

    // ---- Raw pointers, run-time pointers and indexes ----

    TEST_F(ccLibValuesTest, RawPointerArraysOwnOnlyTheirBuffer)
    {
        int targets[3] = {};
        ccLibRawPointerArray<int> raw;
        raw.resize(2);
        EXPECT_EQ(raw[1], nullptr);
        raw.m_items[0] = &targets[0];
        raw.m_items[1] = &targets[1];
        raw.resize(3);
        EXPECT_EQ(raw[0], &targets[0]);
        EXPECT_EQ(raw[2], nullptr);

        {
            ccLibGatherContext context;
            s_holder_raw.gatherPointers(&raw, &context);
            std::set<void*> slots(context.m_pointerSlots.begin(), context.m_pointerSlots.end());
            EXPECT_EQ(slots, (std::set<void*>{&raw.m_items, &raw.m_items[0], &raw.m_items[1]})) << "non-null pointers only";
        }

        ccLibRawPointerArray<int> copy;
        s_holder_raw.copy(&raw, &copy);
        EXPECT_EQ(copy[1], &targets[1]);
        s_holder_raw.destroy(&copy);

        raw.resizeInImage(&m_image, 4);
        EXPECT_TRUE(inImage(m_image, raw.m_items));
        EXPECT_EQ(raw[1], &targets[1]);
        EXPECT_EQ(raw[3], nullptr);

        Element document;
        document.child("holder");
        Reader in(document, &m_state);
        EXPECT_TRUE(s_holder_raw.read(&raw, &in));
        EXPECT_TRUE(s_holder_runtime.read(&raw, &in));
        EXPECT_TRUE(s_holder_index.read(&raw, &in));
    }

    TEST_F(ccLibValuesTest, RunTimePointersAndIndexes)
    {
        TestHolder* holder = newHolder();
        EXPECT_EQ(holder->runtime.m_pointer, nullptr);
        EXPECT_TRUE(holder->index.m_tree.isEmpty());
        holder->runtime.m_pointer = holder;
        TestHolder* copy = newHolder();
        s_holder_runtime.copy(&holder->runtime, &copy->runtime);
        EXPECT_EQ(copy->runtime.m_pointer, holder);

        ccLibGatherContext context;
        s_holder_index.gatherPointers(&holder->index, &context);
        EXPECT_EQ(context.m_pointerSlots.size(), 6u);
        s_holder_runtime.gatherPointers(&holder->runtime, &context);
        EXPECT_EQ(context.m_pointerSlots.back(), &holder->runtime.m_pointer);

        Writer writer;
        ccLibWriteContext writeContext{&writer, 0};
        EXPECT_TRUE(s_holder_runtime.write(&holder->runtime, &writeContext));
        EXPECT_TRUE(s_holder_index.write(&holder->index, &writeContext));
        EXPECT_TRUE(writer.document().attributes.empty() && writer.document().children.empty());
        deleteHolder(holder);
        deleteHolder(copy);
    }

    // ---- Aliasing: values given their own text, copied onto themselves ----

    // Each setter copies the new text before the old one goes, so a value may be given its own text.
    TEST_F(ccLibValuesTest, TextSettersMayBeGivenTheValuesOwnText)
    {
        ccLibString string;
        ccLibTypes::s_setString(&string, "Same.Text");
        ccLibTypes::s_setString(&string, string.c_str());
        EXPECT_STREQ(string.c_str(), "Same.Text");

        ccLibFileName file;
        ASSERT_TRUE(ccLibTypes::s_setFileName(&file, "Sky.PGZ"));
        EXPECT_TRUE(ccLibTypes::s_setFileName(&file, file.c_str()));
        EXPECT_STREQ(file.c_str(), "sky.pgz");

        ccLibTag tag;
        ccLibTypes::s_setTag(&tag, "abc");
        ccLibTypes::s_setTag(&tag, tag.c_str());
        EXPECT_STREQ(tag.c_str(), "abc");
        EXPECT_EQ(tag.m_crc, 0x648CBB73u);

        ccLibName name;
        name.set("Wheel");
        name.set(name.c_str());
        EXPECT_STREQ(name.c_str(), "Wheel");
        EXPECT_EQ(name.m_hash, ccHashedString::s_computeHash("Wheel"));

        // The pooled setters, first from the value's own copied text, then from its pooled text, which
        // stays the pool's.
        ccStringPool pool;
        ccLibTypes::s_setPooledString(&string, &pool, string.c_str());
        EXPECT_EQ(string.c_str(), pool.intern("Same.Text"));
        ccLibTypes::s_setPooledString(&string, &pool, string.c_str());
        EXPECT_EQ(string.c_str(), pool.intern("Same.Text"));
        EXPECT_TRUE(ccLibTypes::s_setPooledFileName(&file, &pool, file.c_str()));
        EXPECT_EQ(file.c_str(), pool.intern("sky.pgz"));
        EXPECT_TRUE(ccLibTypes::s_setPooledFileName(&file, &pool, file.c_str()));
        EXPECT_EQ(file.c_str(), pool.intern("sky.pgz"));
        EXPECT_STREQ(file.c_str(), "sky.pgz");

        // Every block freed was one the setters had allocated: two string copies, two file names.
        std::vector<ccTestHost::Free> frees = ccTestHost::frees();
        EXPECT_EQ(frees.size(), 2u + 2u + 1u + 1u) << "string x2, file name x2, tag, name";
        string.m_text = nullptr;
        file.m_text = nullptr;
        pool.clear();
        ccLibTypes::s_setTag(&tag, nullptr);
        name.set(nullptr);
    }

    TEST_F(ccLibValuesTest, AnObjectIsAddedUnderItsOwnName)
    {
        ccLibPointerCollection<TestShape> named;
        TestShape* shape = static_cast<TestShape*>(s_circleType.createInstance("test", 20));
        shape->name.set("wheel");
        ASSERT_TRUE(named.addNamed(shape->name.c_str(), shape, shapeNameAccessor));
        EXPECT_STREQ(shape->name.c_str(), "wheel");
        EXPECT_EQ(shape->name.m_hash, ccHashedString::s_computeHash("wheel"));
        EXPECT_EQ(named.findByName("wheel", shapeNameAccessor), shape);
        EXPECT_EQ(indexNames(named.m_index), std::vector<std::string>{"wheel"});
        named.removeAt(0, &s_shapeType, shapeNameAccessor);
        EXPECT_EQ(named.size(), 0u);
    }

    // A copy onto itself, of a whole object or of any one value, changes nothing: no byte, no block.
    TEST_F(ccLibValuesTest, AValueCopiedOntoItselfIsLeftAsItIs)
    {
        TestHolder* holder = newHolder();
        ccLibTypes::s_setString(&holder->title, "all forms");
        ccLibTypes::s_setFileName(&holder->file, "Level.SLI");
        ccLibTypes::s_setTag(&holder->tag, "tagged");
        holder->origin = {1, 2};
        holder->point.m_object = s_pointType.createInstance("test", 21);
        holder->shape.m_object = s_triangleType.createInstance("test", 22);
        holder->shape->name.set("tri");
        holder->linkPoint.m_pointer = s_pointType.createInstance("test", 23);
        holder->linkShape.m_pointer = const_cast<char*>(m_image.intern("far.shape"));
        holder->linkShape.m_isLink = 1;
        holder->points.resize(2, &s_pointType);
        holder->points[1] = {5, 6};
        holder->shapes.insertNew(0, &s_circleType);
        holder->shapes.push_back(nullptr, &s_shapeType);
        holder->entries.push_back(s_squareType.createInstance("test", 24), &s_shapeType);
        holder->entries.resize(2, &s_shapeType);
        holder->entries[1].m_pointer = const_cast<char*>(m_image.intern("elsewhere"));
        holder->entries[1].m_isLink = 1;
        holder->items.addNamed("first", &s_itemType, itemNameAccessor);
        holder->items.addNamed("second", &s_itemType, itemNameAccessor);
        holder->named.addNew("n0", &s_squareType, shapeNameAccessor);
        holder->raw.resize(2);
        holder->raw.m_items[0] = holder;
        holder->runtime.m_pointer = holder;
        holder->resolved.m_object = s_circleType.createInstance("test", 25);

        std::vector<uint8_t> before(sizeof(TestHolder));
        std::memcpy(before.data(), static_cast<void*>(holder), sizeof(TestHolder));
        ccTestHost::reset();
        for (const ccLibField* field = s_holderType.getFields(); field != nullptr; field = field->getNext())
        {
            field->copy(field->getValueAddress(holder), field->getValueAddress(holder));
            EXPECT_EQ(std::memcmp(before.data(), static_cast<void*>(holder), sizeof(TestHolder)), 0) << field->getName();
        }
        s_holderType.copyInstance(holder, holder, false);
        s_holderType.copyInstance(holder, holder, true);
        EXPECT_EQ(std::memcmp(before.data(), static_cast<void*>(holder), sizeof(TestHolder)), 0);
        EXPECT_TRUE(ccTestHost::allocations().empty());
        EXPECT_TRUE(ccTestHost::frees().empty());

        EXPECT_STREQ(holder->title.c_str(), "all forms");
        EXPECT_STREQ(holder->file.c_str(), "level.sli");
        EXPECT_EQ(holder->tag.m_crc, computeCRC32("tagged", 6));
        EXPECT_STREQ(holder->shape->name.c_str(), "tri");
        EXPECT_EQ(holder->points[1].y, 6);
        EXPECT_EQ(holder->items.findByName("second", &s_itemType, itemNameAccessor), &holder->items[1]);
        EXPECT_STREQ(holder->named[0]->name.c_str(), "n0");
        EXPECT_EQ(holder->named.findByName("n0", shapeNameAccessor), holder->named[0]);
        deleteHolder(holder);
    }

    // ---- Failed allocations leave values as they were ----

    // Removing an entry needs a smaller buffer: when it cannot be had, the object stays in the collection,
    // filed and alive.
    TEST_F(ccLibValuesTest, APointerCollectionRemovalThatCannotAllocateKeepsTheObject)
    {
        ccLibPointerCollection<TestShape> named;
        void* wheel = named.addNew("wheel", &s_circleType, shapeNameAccessor);
        void* box = named.addNew("box", &s_squareType, shapeNameAccessor);
        ASSERT_NE(wheel, nullptr);
        ASSERT_NE(box, nullptr);
        size_t freesBefore = ccTestHost::frees().size();
        ccTestHost::failNextAllocations(1);
        named.removeAt(0, &s_shapeType, shapeNameAccessor);
        ccTestHost::failNextAllocations(0);
        EXPECT_EQ(ccTestHost::frees().size(), freesBefore) << "nothing destroyed";
        ASSERT_EQ(named.size(), 2u);
        EXPECT_EQ(named[0], wheel);
        EXPECT_EQ(named[1], box);
        EXPECT_STREQ(named[0]->name.c_str(), "wheel");
        EXPECT_EQ(named.findByName("wheel", shapeNameAccessor), wheel);
        std::vector<std::string> filed = indexNames(named.m_index);
        EXPECT_EQ(std::set<std::string>(filed.begin(), filed.end()), (std::set<std::string>{"box", "wheel"}));

        named.removeAt(0, &s_shapeType, shapeNameAccessor);
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named.findByName("wheel", shapeNameAccessor), nullptr);
        EXPECT_EQ(named.findByName("box", shapeNameAccessor), box);
        named.removeNamed("box", &s_shapeType, shapeNameAccessor);
        EXPECT_EQ(named.size(), 0u);
    }

    TEST_F(ccLibValuesTest, ARawPointerArrayCopyThatCannotAllocateChangesNothing)
    {
        int targets[3] = {};
        struct Case
        {
            uint32_t destinationCount;
            uint32_t sourceCount;
        };
        // A destination longer than the source, and one shorter.
        const Case cases[] = {{3, 1}, {1, 3}};
        for (const Case& c : cases)
        {
            ccLibRawPointerArray<int> source;
            source.resize(c.sourceCount);
            for (uint32_t i = 0; i < c.sourceCount; ++i)
                source.m_items[i] = &targets[i];
            ccLibRawPointerArray<int> destination;
            destination.resize(c.destinationCount);
            void** buffer = destination.m_items;
            ccTestHost::failNextAllocations(1);
            s_holder_raw.copy(&source, &destination);
            ccTestHost::failNextAllocations(0);
            EXPECT_EQ(destination.size(), c.destinationCount) << c.destinationCount << " <- " << c.sourceCount;
            EXPECT_EQ(destination.m_items, buffer);
            for (uint32_t i = 0; i < c.destinationCount; ++i)
                EXPECT_EQ(destination[i], nullptr) << i;

            s_holder_raw.copy(&source, &destination);
            ASSERT_EQ(destination.size(), c.sourceCount);
            EXPECT_EQ(destination[c.sourceCount - 1], &targets[c.sourceCount - 1]);
            s_holder_raw.destroy(&destination);
            s_holder_raw.destroy(&source);
        }
    }

    // Copies are made before the destination's own value goes: when they cannot be made, the destination
    // keeps its value.
    TEST_F(ccLibValuesTest, ACopyThatCannotAllocateLeavesTheDestinationAsItWas)
    {
        TestHolder* source = newHolder();
        source->point.m_object = s_pointType.createInstance("test", 30);
        source->linkPoint.m_pointer = s_pointType.createInstance("test", 31);
        source->points.resize(2, &s_pointType);
        source->shapes.insertNew(0, &s_circleType);
        source->shapes.insertNew(0, &s_squareType);
        source->entries.push_back(s_circleType.createInstance("test", 32), &s_shapeType);
        source->entries.push_back(s_circleType.createInstance("test", 33), &s_shapeType);
        source->items.addNamed("a", &s_itemType, itemNameAccessor);
        source->items.addNamed("b", &s_itemType, itemNameAccessor);
        source->named.addNew("a", &s_circleType, shapeNameAccessor);
        source->named.addNew("b", &s_circleType, shapeNameAccessor);

        TestHolder* destination = newHolder();
        destination->point.m_object = s_pointType.createInstance("test", 34);
        destination->linkPoint.m_pointer = s_pointType.createInstance("test", 35);
        destination->points.resize(1, &s_pointType);
        destination->shapes.insertNew(0, &s_triangleType);
        destination->entries.push_back(s_triangleType.createInstance("test", 36), &s_shapeType);
        destination->items.addNamed("kept", &s_itemType, itemNameAccessor);
        destination->named.addNew("kept", &s_triangleType, shapeNameAccessor);

        const ccLibField* fields[] = {&s_holder_point,   &s_holder_linkPoint, &s_holder_points, &s_holder_shapes,
                                      &s_holder_entries, &s_holder_items,     &s_holder_named};
        std::vector<uint8_t> before(sizeof(TestHolder));
        std::memcpy(before.data(), static_cast<void*>(destination), sizeof(TestHolder));
        for (const ccLibField* field : fields)
        {
            // The copy's first block (the owned object's copy, or the new buffer) cannot be had.
            int64_t live = ccTestHost::liveBlocks();
            size_t frees = ccTestHost::frees().size();
            ccTestHost::failNextAllocations(1);
            field->copy(field->getValueAddress(source), field->getValueAddress(destination));
            ccTestHost::failNextAllocations(0);
            EXPECT_EQ(std::memcmp(before.data(), static_cast<void*>(destination), sizeof(TestHolder)), 0) << field->getName();
            EXPECT_EQ(ccTestHost::liveBlocks(), live) << field->getName();
            EXPECT_EQ(ccTestHost::frees().size(), frees) << field->getName() << ": nothing of the destination went";
        }
        EXPECT_STREQ(destination->items[0].id.c_str(), "kept");
        EXPECT_EQ(destination->items.findByName("kept", &s_itemType, itemNameAccessor), &destination->items[0]);
        EXPECT_EQ(destination->named.findByName("kept", shapeNameAccessor), destination->named[0]);

        // With memory, every form takes the source's value.
        s_holderType.copyInstance(source, destination, false);
        EXPECT_EQ(destination->points.size(), 2u);
        EXPECT_EQ(destination->shapes.size(), 2u);
        EXPECT_EQ(destination->entries.size(), 2u);
        EXPECT_NE(destination->items.findByName("b", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_EQ(destination->items.findByName("kept", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_NE(destination->named.findByName("b", shapeNameAccessor), nullptr);
        deleteHolder(source);
        deleteHolder(destination);
    }

    // ---- Whole objects ----

    TEST_F(ccLibValuesTest, AHolderOfEveryFormIsWrittenAndReadBack)
    {
        TestHolder* holder = newHolder();
        ccLibTypes::s_setString(&holder->title, "all forms");
        ccLibTypes::s_setFileName(&holder->file, "Level.SLI");
        ccLibTypes::s_setTag(&holder->tag, "tagged");
        holder->origin = {1, 2};
        holder->point.m_object = s_pointType.createInstance("test", 9);
        holder->shape.m_object = s_triangleType.createInstance("test", 10);
        holder->shape->name.set("tri");
        holder->points.resize(1, &s_pointType);
        holder->shapes.insertNew(0, &s_circleType);
        holder->shapes[0]->name.set("c0");
        holder->items.addNamed("only", &s_itemType, itemNameAccessor);
        holder->named.addNew("n0", &s_squareType, shapeNameAccessor);

        Writer writer;
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_holderType.writeInstance(holder, &context, true));

        Reader in(writer.document(), &m_state);
        TestHolder* back = static_cast<TestHolder*>(m_image.alloc(sizeof(TestHolder), true));
        s_holderType.setTypeHeader(back);
        ASSERT_TRUE(s_holderType.readInstance(back, &in));
        EXPECT_TRUE(in.leaveElement(true)) << "everything written was read";
        EXPECT_STREQ(back->title.c_str(), "all forms");
        EXPECT_STREQ(back->file.c_str(), "level.sli");
        EXPECT_EQ(back->tag.m_crc, holder->tag.m_crc);
        EXPECT_EQ(back->origin.y, 2);
        EXPECT_EQ(back->point->y, 7);
        EXPECT_EQ(ccLibType::s_findByInstance(back->shape.get()), &s_triangleType);
        EXPECT_EQ(back->points.size(), 1u);
        EXPECT_STREQ(back->shapes[0]->name.c_str(), "c0");
        EXPECT_NE(back->items.findByName("only", &s_itemType, itemNameAccessor), nullptr);
        EXPECT_NE(back->named.findByName("n0", shapeNameAccessor), nullptr);
        EXPECT_EQ(back->linkPoint.m_pointer, nullptr);
        EXPECT_EQ(back->resolved.get(), nullptr);

        // Gathering the image's tree: every typed object is recorded with its class.
        ccLibGatherContext gather;
        s_holderType.gatherInstancePointers(back, &gather, true);
        std::set<const ccLibType*> types;
        for (const auto& entry : gather.m_objectTypes)
            types.insert(entry.second);
        EXPECT_EQ(types, (std::set<const ccLibType*>{&s_holderType, &s_triangleType, &s_circleType, &s_squareType}));
        for (void* slot : gather.m_pointerSlots)
        {
            void* target;
            std::memcpy(&target, slot, sizeof(target));
            uintptr_t address = reinterpret_cast<uintptr_t>(target) & ~uintptr_t(1);
            EXPECT_TRUE(inImage(m_image, slot)) << "a gathered slot lies in the image";
            EXPECT_TRUE(address == 0 || inImage(m_image, reinterpret_cast<void*>(address))) << "and points into it";
        }

        // A deep copy of the image's tree into run-time memory, then its destruction, leaks nothing.
        TestHolder* copy = newHolder();
        s_holderType.copyInstance(back, copy, false);
        EXPECT_FALSE(inImage(m_image, copy->title.c_str()));
        EXPECT_STREQ(copy->named[0]->name.c_str(), "n0");
        deleteHolder(copy);
        deleteHolder(holder);
    }
}
