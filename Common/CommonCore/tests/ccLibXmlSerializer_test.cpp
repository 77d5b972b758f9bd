// Tests of the library XML writer: the element tree and the exact texts of the typed writes, token and
// flag-set texts, whole libraries written in the reader's form, read back and written again.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccLibTestClasses.h"
#include "Common/CommonCore/tests/ccLibTestSupport.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibXmlSerializer_test
{
    using namespace ::ccLibTest;

    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    // ---- Scalar and enumeration kinds over the reader's typed reads and the writer's typed writes ----

    // The scalar rules after a typed read: present out of version range fails, present and parsed succeeds,
    // absent and required fails, absent and optional takes the set-default callback's value.
    inline bool finishScalarRead(void* value, bool parsed, bool found, ccLibXmlDeserializer* reader, const ccLibField* field)
    {
        if (found)
            return parsed && field->isVersionAccepted(reader);
        if (field->isRequired(reader))
            return false;
        if (field->getSetDefault() != nullptr)
            field->getSetDefault()(value);
        return true;
    }

    template <typename T>
    using TypedRead = bool (ccLibXmlDeserializer::*)(const char*, T&, bool&);
    template <typename W>
    using TypedWrite = bool (ccLibXmlSerializer::*)(const char*, W);

    // A value read and written through one typed operation pair of the reader and the writer.
    template <typename T, typename W, TypedRead<T> Read, TypedWrite<W> Write>
    class XmlTypedKind final : public ccLibFieldType
    {
    public:
        constexpr XmlTypedKind() : ccLibFieldType(100) {}

        bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override
        {
            bool found = false;
            bool parsed = (reader->*Read)(fieldName, *static_cast<T*>(value), found);
            return finishScalarRead(value, parsed, found, reader, field);
        }
        bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const override
        {
            return (writer->m_writer->*Write)(fieldName, *static_cast<const T*>(value));
        }
        void gatherPointers(void*, ccLibGatherContext*, const ccLibField*) const override {}
        void afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const override {}
        void construct(void* value, const ccLibField* field) const override
        {
            *static_cast<T*>(value) = T();
            if (field->getSetDefault() != nullptr)
                field->getSetDefault()(value);
        }
        void reset(void* value, const ccLibField* field) const override { construct(value, field); }
        void destroy(void*, const ccLibField*) const override {}
        void copy(const void* source, void* destination, const ccLibField*) const override
        {
            *static_cast<T*>(destination) = *static_cast<const T*>(source);
        }
    };

    // An enumeration or flag set of 32 or 64 bits through a token dictionary.
    template <typename T, const ccTokenDictionaryBase<T>* Dictionary, bool FlagSet>
    class XmlEnumKind final : public ccLibFieldType
    {
    public:
        constexpr XmlEnumKind() : ccLibFieldType(101) {}

        bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override
        {
            bool found = false;
            bool parsed = reader->readEnum(fieldName, *static_cast<T*>(value), Dictionary, FlagSet, found);
            return finishScalarRead(value, parsed, found, reader, field);
        }
        bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const override
        {
            if constexpr (sizeof(T) == 8)
                return writer->m_writer->writeEnum64(fieldName, *static_cast<const T*>(value), Dictionary, FlagSet);
            else
                return writer->m_writer->writeEnum(fieldName, *static_cast<const T*>(value), Dictionary, FlagSet);
        }
        void gatherPointers(void*, ccLibGatherContext*, const ccLibField*) const override {}
        void afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const override {}
        void construct(void* value, const ccLibField* field) const override
        {
            *static_cast<T*>(value) = 0;
            if (field->getSetDefault() != nullptr)
                field->getSetDefault()(value);
        }
        void reset(void* value, const ccLibField* field) const override { construct(value, field); }
        void destroy(void*, const ccLibField*) const override {}
        void copy(const void* source, void* destination, const ccLibField*) const override
        {
            *static_cast<T*>(destination) = *static_cast<const T*>(source);
        }
    };

    inline constexpr ccTokenDictionaryBase<unsigned int> kXmlElementTokens[] = {{"Fire", 1}, {"Ice", 2}, {nullptr, 0}};
    inline constexpr ccTokenDictionaryBase<unsigned int> kXmlFlagTokens[] = {{"A", 1}, {"B", 4}, {nullptr, 0}};
    inline constexpr ccTokenDictionaryBase<uint64_t> kXmlWideTokens[] = {{"Low", 1}, {"High", 1ull << 40}, {nullptr, 0}};

    const XmlTypedKind<int32_t, int32_t, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeInt> s_xmlIntKind;
    const XmlTypedKind<uint32_t, uint32_t, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeUInt> s_xmlUIntKind;
    const XmlTypedKind<int64_t, int64_t, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeInt64> s_xmlInt64Kind;
    const XmlTypedKind<uint64_t, uint64_t, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeUInt64> s_xmlUInt64Kind;
    const XmlTypedKind<int8_t, int8_t, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeInt8> s_xmlInt8Kind;
    const XmlTypedKind<float, float, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeFloat> s_xmlFloatKind;
    const XmlTypedKind<bool, bool, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeBool> s_xmlBoolKind;
    const XmlTypedKind<Vector2f, const Vector2f&, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeVector2> s_xmlVector2Kind;
    const XmlTypedKind<Vector3, const Vector3&, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeVector3> s_xmlVector3Kind;
    const XmlTypedKind<Vector4, const Vector4&, &ccLibXmlDeserializer::read, &ccLibXmlSerializer::writeVector4> s_xmlVector4Kind;
    const XmlTypedKind<Vector3, const Vector3&, &ccLibXmlDeserializer::readIntegralVector, &ccLibXmlSerializer::writeIntegralVector3>
        s_xmlIntegralVector3Kind;
    const XmlTypedKind<Vector4, const Vector4&, &ccLibXmlDeserializer::readIntegralVector, &ccLibXmlSerializer::writeIntegralVector4>
        s_xmlIntegralVector4Kind;
    const XmlEnumKind<unsigned int, kXmlElementTokens, false> s_xmlElementKind;
    const XmlEnumKind<unsigned int, kXmlFlagTokens, true> s_xmlFlagsKind;
    const XmlEnumKind<uint64_t, kXmlWideTokens, true> s_xmlWideKind;

    // ---- Classes written by these tests ----

    // "XmlWritePart", XML "part": a plain record.
    struct XmlWritePart
    {
        int32_t count;
        float weight;
    };

    // "XmlWriteEntry", XML "entry": an item of a named collection.
    struct XmlWriteEntry
    {
        ccLibName id;
        int8_t level;
    };

    // The root class of the libraries written here ("XmlWriteLibrary", also its XML name): one field of
    // every kind.
    struct XmlWriteLibrary
    {
        virtual ~XmlWriteLibrary() = default;
        ccLibString title;
        ccLibFileName file;
        ccLibTag tag;
        int32_t count;
        uint32_t size;
        int64_t big;
        uint64_t huge;
        int8_t small;
        float scale;
        bool enabled;
        Vector2f offset;
        Vector3 position;
        Vector4 tint;
        Vector3 cell;
        Vector4 box;
        uint32_t element;
        uint32_t flags;
        uint64_t wide;
        int32_t legacy;
        XmlWritePart part;
        ccLibPtr<XmlWritePart> extra;
        ccLibPolyPtr<TestShape> shape;
        ccLibLinkOrPtr<XmlWritePart> linkPart;
        ccLibLinkOrPolyPtr<TestShape> linkShape;
        ccLibArray<XmlWritePart> parts;
        ccLibPointerArray<TestShape> shapes;
        ccLibLinkOrPolyArray<TestCircle> circles;
        ccLibCollection<XmlWriteEntry> entries;
        ccLibRuntimePtr<void> runtime;
    };

    // A shape of a class that was never registered: the writer cannot name it.
    struct XmlUnregisteredShape : TestShape
    {
    };

    namespace
    {
        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        // Optional scalars default to zero and are left out at zero.
        template <typename T>
        const char* setZero(void* value)
        {
            *static_cast<T*>(value) = T();
            return nullptr;
        }
        template <typename T>
        bool isZero(const void* value)
        {
            T zero = T();
            return std::memcmp(value, &zero, sizeof(T)) == 0;
        }

        const char* setWeightDefault(void* value)
        {
            *static_cast<float*>(value) = 1.0f;
            return nullptr;
        }
        bool isWeightDefault(const void* value) { return *static_cast<const float*>(value) == 1.0f; }
        const char* fileDefault(void*) { return "none.dat"; }
        const char* emptyText(void*) { return ""; }
        bool isEmptyTag(const void* value)
        {
            const char* text = static_cast<const ccLibTag*>(value)->m_text;
            return text == nullptr || text[0] == 0;
        }

        ccAVLTreeNode* entryNameAccessor(void* item) { return &static_cast<XmlWriteEntry*>(item)->id; }
        const ccLibNameAccessor kEntryNameAccessor = entryNameAccessor;

        constexpr ccLibVersionRange kVersions1To2 = {2, 1, 0};
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    ccLibType s_xmlWritePartType("XmlWritePart", "part", sizeof(XmlWritePart), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                                 nullptr);
    ccLibField s_xmlWritePartCount(&s_xmlWritePartType, "count", &s_xmlIntKind, nullptr, nullptr, offsetof(XmlWritePart, count), 1,
                                   kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_xmlWritePartWeight(&s_xmlWritePartType, "weight", &s_xmlFloatKind, nullptr, nullptr, offsetof(XmlWritePart, weight), 0,
                                    kAnyVersion, setWeightDefault, isWeightDefault, nullptr, nullptr, 0);

    ccLibType s_xmlWriteEntryType("XmlWriteEntry", "entry", sizeof(XmlWriteEntry), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                                  nullptr, nullptr);
    ccLibField s_xmlWriteEntryId(&s_xmlWriteEntryType, "id", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(XmlWriteEntry, id),
                                 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_xmlWriteEntryLevel(&s_xmlWriteEntryType, "level", &s_xmlInt8Kind, nullptr, nullptr, offsetof(XmlWriteEntry, level), 1,
                                    kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_xmlWriteLibraryType("XmlWriteLibrary", "XmlWriteLibrary", sizeof(XmlWriteLibrary), constructInPlace<XmlWriteLibrary>,
                                    nullptr, 0, kAnyVersion, ".xwl", nullptr, nullptr, nullptr);

#define LIBRARY_SCALAR(NAME, KIND, TYPE)                                                                                                   \
    ccLibField s_xmlWriteLibrary_##NAME(&s_xmlWriteLibraryType, #NAME, &KIND, nullptr, nullptr, offsetof(XmlWriteLibrary, NAME), 0,        \
                                        kAnyVersion, setZero<TYPE>, isZero<TYPE>, nullptr, nullptr, 0);
#define LIBRARY_FIELD(NAME, KIND, SUBTYPE, KEYFIELD, ACCESSOR)                                                                             \
    ccLibField s_xmlWriteLibrary_##NAME(&s_xmlWriteLibraryType, #NAME, &KIND::s_instance, SUBTYPE, KEYFIELD,                               \
                                        offsetof(XmlWriteLibrary, NAME), 0, kAnyVersion, nullptr, nullptr, ACCESSOR, nullptr, 0);

    ccLibField s_xmlWriteLibrary_title(&s_xmlWriteLibraryType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr,
                                       offsetof(XmlWriteLibrary, title), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_xmlWriteLibrary_file(&s_xmlWriteLibraryType, "file", &ccLibFieldTypeFileName::s_instance, nullptr, nullptr,
                                      offsetof(XmlWriteLibrary, file), 0, kAnyVersion, fileDefault, nullptr, nullptr, nullptr, 0);
    ccLibField s_xmlWriteLibrary_tag(&s_xmlWriteLibraryType, "tag", &ccLibFieldTypeTag::s_instance, nullptr, nullptr,
                                     offsetof(XmlWriteLibrary, tag), 0, kAnyVersion, emptyText, isEmptyTag, nullptr, nullptr, 0);
    LIBRARY_SCALAR(count, s_xmlIntKind, int32_t)
    ccLibField s_xmlWriteLibrary_size(&s_xmlWriteLibraryType, "size", &s_xmlUIntKind, nullptr, nullptr, offsetof(XmlWriteLibrary, size), 1,
                                      kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    LIBRARY_SCALAR(big, s_xmlInt64Kind, int64_t)
    LIBRARY_SCALAR(huge, s_xmlUInt64Kind, uint64_t)
    LIBRARY_SCALAR(small, s_xmlInt8Kind, int8_t)
    LIBRARY_SCALAR(scale, s_xmlFloatKind, float)
    LIBRARY_SCALAR(enabled, s_xmlBoolKind, bool)
    LIBRARY_SCALAR(offset, s_xmlVector2Kind, Vector2f)
    LIBRARY_SCALAR(position, s_xmlVector3Kind, Vector3)
    LIBRARY_SCALAR(tint, s_xmlVector4Kind, Vector4)
    LIBRARY_SCALAR(cell, s_xmlIntegralVector3Kind, Vector3)
    LIBRARY_SCALAR(box, s_xmlIntegralVector4Kind, Vector4)
    LIBRARY_SCALAR(element, s_xmlElementKind, uint32_t)
    LIBRARY_SCALAR(flags, s_xmlFlagsKind, uint32_t)
    LIBRARY_SCALAR(wide, s_xmlWideKind, uint64_t)
    ccLibField s_xmlWriteLibrary_legacy(&s_xmlWriteLibraryType, "legacy", &s_xmlIntKind, nullptr, nullptr,
                                        offsetof(XmlWriteLibrary, legacy), 1, kVersions1To2, nullptr, nullptr, nullptr, nullptr, 0);
    LIBRARY_FIELD(part, ccLibFieldTypeObject, &s_xmlWritePartType, nullptr, nullptr)
    LIBRARY_FIELD(extra, ccLibFieldTypePtr, &s_xmlWritePartType, nullptr, nullptr)
    LIBRARY_FIELD(shape, ccLibFieldTypePolyPtr, &s_shapeType, nullptr, nullptr)
    LIBRARY_FIELD(linkPart, ccLibFieldTypeLinkOrPtr, &s_xmlWritePartType, nullptr, nullptr)
    LIBRARY_FIELD(linkShape, ccLibFieldTypeLinkOrPolyPtr, &s_shapeType, nullptr, nullptr)
    LIBRARY_FIELD(parts, ccLibFieldTypeArray, &s_xmlWritePartType, nullptr, nullptr)
    LIBRARY_FIELD(shapes, ccLibFieldTypePointerArray, &s_shapeType, nullptr, nullptr)
    LIBRARY_FIELD(circles, ccLibFieldTypeLinkOrPolyArray, &s_circleType, nullptr, nullptr)
    LIBRARY_FIELD(entries, ccLibFieldTypeCollection, &s_xmlWriteEntryType, &s_xmlWriteEntryId, &kEntryNameAccessor)
    LIBRARY_FIELD(runtime, ccLibFieldTypeRuntimePtr, nullptr, nullptr, nullptr)

#undef LIBRARY_SCALAR
#undef LIBRARY_FIELD
#pragma GCC diagnostic pop

    namespace
    {
        class ccLibXmlSerializerTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ccTestHost::reset();
                m_liveAtStart = ccTestHost::liveBlocks();
            }
            void TearDown() override
            {
                m_image.clear();
                EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            }

            // The library written as the library manager writes it: the root element of a new document.
            // The whole tree in one line, or "<failed>".
            static std::string writeText(const XmlWriteLibrary* library, int32_t version = 0)
            {
                ccLibXmlSerializer writer(ccFileName("forest.xwl"));
                ccLibWriteContext context{&writer, version};
                if (!s_xmlWriteLibraryType.writeInstance(library, &context, true))
                    return "<failed>";
                Element tree;
                copyInto(*writer.getDocument(), tree);
                return toText(tree);
            }

            // Writes the library into a document, reads it back into the image and answers the object read.
            XmlWriteLibrary* writeAndReadBack(const XmlWriteLibrary* library)
            {
                ccXmlDocument* document = new ccXmlDocument(ccFileName("forest.xwl"));
                {
                    ccLibXmlSerializer writer(document);
                    ccLibWriteContext context{&writer, 0};
                    EXPECT_TRUE(s_xmlWriteLibraryType.writeInstance(library, &context, true));
                }
                ccLibXmlDeserializer reader(document, true);
                reader.setLoadState(&m_state);
                const ccLibType* type = nullptr;
                void* object = reader.readLibrary(type);
                EXPECT_EQ(type, &s_xmlWriteLibraryType);
                return static_cast<XmlWriteLibrary*>(object);
            }

            static XmlWriteLibrary* newLibrary() { return static_cast<XmlWriteLibrary*>(s_xmlWriteLibraryType.createInstance("test", 1)); }
            static void deleteLibrary(XmlWriteLibrary* library) { s_xmlWriteLibraryType.destroyInstance(library, "test", 2); }

            template <typename T>
            static T* newShape(const ccLibType& type, const char* name)
            {
                T* shape = static_cast<T*>(type.createInstance("test", 3));
                shape->name.set(name);
                return shape;
            }

            // Every field away from its default; links in all three link-holding kinds.
            static XmlWriteLibrary* newFullLibrary()
            {
                XmlWriteLibrary* library = newLibrary();
                ccLibTypes::s_setString(&library->title, "Forest & <Lake>");
                ccLibTypes::s_setFileName(&library->file, "Trees.DAT");
                ccLibTypes::s_setTag(&library->tag, "green");
                library->count = -5;
                library->size = 4000000000u;
                library->big = INT64_MIN;
                library->huge = UINT64_MAX;
                library->small = -1;
                library->scale = 2.5f;
                library->enabled = true;
                library->offset = Vector2f{1.0f, -2.0f};
                library->position = Vector3(0.5f, 1.0f, 1.5f);
                library->tint = Vector4(0.25f, 0.5f, 0.75f, 1.0f);
                library->cell = Vector3(1.0f, 2.0f, 3.0f);
                library->box = Vector4(-1.0f, 0.0f, 7.0f, 255.0f);
                library->element = 2;
                library->flags = 5;
                library->wide = (1ull << 40) | 1ull;
                library->legacy = 9;
                library->part.count = 3;
                library->part.weight = 0.5f;
                library->extra.m_object = s_xmlWritePartType.createInstance("test", 4);
                static_cast<XmlWritePart*>(library->extra.m_object)->count = 4;
                TestCircle* circle = newShape<TestCircle>(s_circleType, "sun");
                circle->radius = 10;
                library->shape.m_object = circle;
                static const char kPartLink[] = "shared_part";
                library->linkPart.m_pointer = const_cast<char*>(kPartLink);
                library->linkPart.m_isLink = 1;
                TestSquare* tile = newShape<TestSquare>(s_squareType, "tile");
                tile->side = 2;
                tile->weight = 6;
                library->linkShape.m_pointer = tile;
                library->parts.resize(2, &s_xmlWritePartType);
                library->parts.data()[0].count = 1;
                library->parts.data()[1].count = 2;
                library->parts.data()[1].weight = 3.0f;
                library->shapes.push_back(newShape<TestSquare>(s_squareType, "a"), &s_shapeType);
                library->shapes.push_back(nullptr, &s_shapeType);
                library->shapes.push_back(newShape<TestCircle>(s_circleType, "b"), &s_shapeType);
                library->circles.push_back(newShape<TestCircle>(s_circleType, "moon"), &s_circleType);
                static const char kCircleLink[] = "other_circle";
                library->circles.resize(2, &s_circleType);
                library->circles[1].m_pointer = const_cast<char*>(kCircleLink);
                library->circles[1].m_isLink = 1;
                static_cast<XmlWriteEntry*>(library->entries.addNamed("north", &s_xmlWriteEntryType, entryNameAccessor))->level = -3;
                static_cast<XmlWriteEntry*>(library->entries.addNamed("south", &s_xmlWriteEntryType, entryNameAccessor))->level = 100;
                return library;
            }

            ccLinearAllocator m_image;
            ccLibLoadState m_state{&m_image, nullptr, nullptr};
            int64_t m_liveAtStart = 0;
        };

        // The text of the attribute that a write set on a fresh element.
        std::string writtenText(const std::function<bool(ccLibXmlSerializer&)>& write)
        {
            ccXmlElement element("element");
            ccLibXmlSerializer writer(&element);
            EXPECT_TRUE(write(writer));
            const ccXmlAttribute* attribute = element.getFirstAttribute();
            if (attribute == nullptr)
                return "<none>";
            EXPECT_EQ(attribute->getNextAttribute(), nullptr);
            return attribute->getText() != nullptr ? attribute->getText() : "";
        }
    }

    // ---- The element tree ----

    TEST_F(ccLibXmlSerializerTest, ElementsNestUnderTheCurrentNode)
    {
        ccLibXmlSerializer writer(ccFileName("forest.sli"));
        ASSERT_NE(writer.getDocument(), nullptr);
        EXPECT_STREQ(writer.getDocument()->getFileName().c_str(), "forest.sli");
        EXPECT_EQ(writer.getCurrentNode(), writer.getDocument());
        EXPECT_EQ(writer.getCurrentElement(), nullptr) << "the document is no element";
        EXPECT_TRUE(writer.writeInt("lost", 1)) << "nothing is written without an element, all the same true";

        ASSERT_TRUE(writer.beginElement("root"));
        EXPECT_TRUE(writer.writeText("a", "1"));
        ASSERT_TRUE(writer.beginElement("first"));
        writer.endElement();
        ASSERT_TRUE(writer.beginElement("second"));
        ASSERT_TRUE(writer.beginElement("inner"));
        EXPECT_STREQ(writer.getCurrentElement()->getName(), "inner");
        writer.endElement();
        writer.endElement();
        EXPECT_STREQ(writer.getCurrentElement()->getName(), "root");
        writer.endElement();
        EXPECT_EQ(writer.getCurrentNode(), writer.getDocument());
        writer.endElement();
        EXPECT_EQ(writer.getCurrentNode(), writer.getDocument()) << "the document has no parent to go to";

        Element tree;
        copyInto(*writer.getDocument(), tree);
        EXPECT_EQ(toText(tree), "<root a=\"1\"><first /><second><inner /></second></root>");
    }

    TEST_F(ccLibXmlSerializerTest, AWriterOverACallersNodeLeavesItToTheCaller)
    {
        ccXmlDocument document(ccFileName("level.sli"));
        ccXmlElement* root = new ccXmlElement("root");
        document.appendChild(root);
        {
            ccLibXmlSerializer writer(root);
            EXPECT_EQ(writer.getDocument(), &document);
            EXPECT_EQ(writer.getCurrentElement(), root);
            EXPECT_TRUE(writer.writeBoolDirect("on", true));
            ASSERT_TRUE(writer.beginElement("child"));
            writer.endElement();
        }
        ASSERT_NE(root->getFirstElementChild(), nullptr);
        EXPECT_STREQ(root->getFirstElementChild()->getName(), "child");
        EXPECT_STREQ(root->findAttribute("on")->getText(), "true");

        ccXmlElement detached("detached");
        ccLibXmlSerializer writer(&detached);
        EXPECT_EQ(writer.getDocument(), nullptr);
        EXPECT_TRUE(writer.beginElement("child"));

        ccLibXmlSerializer none(static_cast<ccXmlNode*>(nullptr));
        EXPECT_FALSE(none.beginElement("child"));
        EXPECT_TRUE(none.writeText("a", "b"));
        none.endElement();
    }

    // ---- Typed writes ----

    TEST_F(ccLibXmlSerializerTest, TypedWritesSetTheExactTexts)
    {
        struct Case
        {
            std::function<bool(ccLibXmlSerializer&)> write;
            std::function<bool(ccLibXmlSerializer&)> twin;
            const char* text;
        };
        const Case cases[] = {
            {[](auto& w) { return w.writeInt("v", -5); }, [](auto& w) { return w.writeIntDirect("v", -5); }, "-5"},
            {[](auto& w) { return w.writeUInt("v", 4294967295u); }, [](auto& w) { return w.writeUIntDirect("v", 4294967295u); },
             "4294967295"},
            {[](auto& w) { return w.writeInt64("v", INT64_MIN); }, [](auto& w) { return w.writeInt64Direct("v", INT64_MIN); },
             "-9223372036854775808"},
            {[](auto& w) { return w.writeUInt64("v", UINT64_MAX); }, [](auto& w) { return w.writeUInt64Direct("v", UINT64_MAX); },
             "18446744073709551615"},
            {[](auto& w) { return w.writeInt8("v", int8_t(-1)); }, [](auto& w) { return w.writeInt8Direct("v", int8_t(-1)); }, "-1"},
            {[](auto& w) { return w.writeFloat("v", 2.5f); }, [](auto& w) { return w.writeFloatDirect("v", 2.5f); }, "2.500000"},
            {[](auto& w) { return w.writeFloat("v", -0.1f); }, [](auto& w) { return w.writeFloatDirect("v", -0.1f); }, "-0.100000"},
            {[](auto& w) { return w.writeBool("v", true); }, [](auto& w) { return w.writeBoolDirect("v", true); }, "true"},
            {[](auto& w) { return w.writeBool("v", false); }, [](auto& w) { return w.writeBoolDirect("v", false); }, "false"},
            {[](auto& w) { return w.writeText("v", "x<y & \"z\""); }, [](auto& w) { return w.writeTextDirect("v", "x<y & \"z\""); },
             "x<y & \"z\""},
            {[](auto& w) { return w.writeString("v", ccString("text")); },
             [](auto& w) { return w.writeStringDirect("v", ccString("text")); }, "text"},
            {[](auto& w) {
                 return w.writeVector2("v", Vector2f{1.0f, -2.0f});
             },
             [](auto& w) {
                 return w.writeVector2Direct("v", Vector2f{1.0f, -2.0f});
             },
             "1.000000; -2.000000"},
            {[](auto& w) { return w.writeVector3("v", Vector3(0.5f, 1.0f, 1.5f)); },
             [](auto& w) { return w.writeVector3Direct("v", Vector3(0.5f, 1.0f, 1.5f)); }, "0.500000; 1.000000; 1.500000"},
            {[](auto& w) { return w.writeVector4("v", Vector4(1.0f, 2.0f, 3.0f, 4.0f)); },
             [](auto& w) { return w.writeVector4Direct("v", Vector4(1.0f, 2.0f, 3.0f, 4.0f)); }, "1.000000; 2.000000; 3.000000; 4.000000"},
            {[](auto& w) { return w.writeIntegralVector3("v", Vector3(1.0f, 2.0f, 3.0f)); },
             [](auto& w) { return w.writeIntegralVector3Direct("v", Vector3(1.0f, 2.0f, 3.0f)); }, "1.000000; 2.000000; 3.000000"},
            {[](auto& w) { return w.writeIntegralVector4("v", Vector4(-1.0f, 0.0f, 7.0f, 255.0f)); },
             [](auto& w) { return w.writeIntegralVector4Direct("v", Vector4(-1.0f, 0.0f, 7.0f, 255.0f)); },
             "-1.000000; 0.000000; 7.000000; 255.000000"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(writtenText(c.write), c.text);
            EXPECT_EQ(writtenText(c.twin), c.text);
        }
    }

    TEST_F(ccLibXmlSerializerTest, AnIntegralVectorReadsBackAsWholeNumbers)
    {
        Element document;
        document.child("root");
        ccXmlDocument* xml = makeDocument(document);
        {
            ccLibXmlSerializer writer(xml->getFirstElementChild());
            writer.writeIntegralVector3("cell", Vector3(1.0f, 2.0f, 3.0f));
            writer.writeInt8("small", int8_t(-1));
        }
        ccLibXmlDeserializer reader(xml, true);
        bool found = false;
        Vector3 cell;
        ASSERT_TRUE(reader.readIntegralVector("cell", cell, found));
        EXPECT_EQ(cell.getX(), 1.0f);
        EXPECT_EQ(cell.getY(), 2.0f);
        EXPECT_EQ(cell.getZ(), 3.0f);
        int8_t small = 0;
        ASSERT_TRUE(reader.read("small", small, found));
        EXPECT_EQ(small, -1);
        EXPECT_TRUE(reader.leaveElement(true));
    }

    TEST_F(ccLibXmlSerializerTest, WritingAnAttributeTwiceKeepsOneWithTheSecondText)
    {
        ccXmlElement element("element");
        ccLibXmlSerializer writer(&element);
        writer.writeInt("value", 1);
        writer.writeText("VALUE", "second");
        writer.writeFloat("other", 1.0f);
        Element tree;
        copyInto(element, tree);
        EXPECT_EQ(tree.attributes, (std::vector<std::pair<std::string, std::string>>{{"value", "second"}, {"other", "1.000000"}}));

        // Token writes replace the text too, although the token writers of the values append.
        writer.writeEnum("value", 4, kXmlFlagTokens, false);
        writer.writeEnum("value", 1, kXmlFlagTokens, true);
        EXPECT_STREQ(element.findAttribute("value")->getText(), "A");
    }

    TEST_F(ccLibXmlSerializerTest, EnumerationsAndFlagSetsAreWrittenByToken)
    {
        static const ccTokenDictionaryBase<unsigned int> kWithWhole[] = {{"A", 1}, {"B", 4}, {"AB", 5}, {nullptr, 0}};
        static const ccTokenDictionaryBase<unsigned int> kWithZero[] = {{"None", 0}, {"A", 1}, {nullptr, 0}};
        struct Case
        {
            const ccTokenDictionaryBase<unsigned int>* dictionary;
            uint32_t value;
            bool flagSet;
            const char* text;
        };
        const Case cases[] = {
            {kWithWhole, 5, true, "AB"},     {kXmlFlagTokens, 5, true, "B | A"},     {kXmlFlagTokens, 9, true, "A"},
            {kXmlFlagTokens, 8, true, ""},   {kXmlFlagTokens, 0, true, ""},          {kWithZero, 0, true, "None"},
            {kXmlFlagTokens, 4, false, "B"}, {kXmlFlagTokens, 5, false, "@Unknown"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(writtenText([&](ccLibXmlSerializer& w) { return w.writeEnum("v", c.value, c.dictionary, c.flagSet); }), c.text);
            EXPECT_EQ(writtenText([&](ccLibXmlSerializer& w) { return w.writeEnumDirect("v", c.value, c.dictionary, c.flagSet); }), c.text);
        }
        const uint64_t wide = (1ull << 40) | 1ull;
        EXPECT_EQ(writtenText([&](ccLibXmlSerializer& w) { return w.writeEnum64("v", wide, kXmlWideTokens, true); }), "High | Low");
        EXPECT_EQ(writtenText([&](ccLibXmlSerializer& w) { return w.writeEnum64Direct("v", 1ull << 40, kXmlWideTokens, false); }), "High");
        EXPECT_EQ(writtenText([&](ccLibXmlSerializer& w) { return w.writeEnum64("v", 2, kXmlWideTokens, false); }), "@Unknown");
    }

    // ---- Whole libraries ----

    TEST_F(ccLibXmlSerializerTest, ALibraryIsWrittenInTheReadersForm)
    {
        XmlWriteLibrary* library = newFullLibrary();
        EXPECT_EQ(writeText(library),
                  "<XmlWriteLibrary title=\"Forest & <Lake>\" file=\"trees.dat\" tag=\"green\" count=\"-5\" size=\"4000000000\""
                  " big=\"-9223372036854775808\" huge=\"18446744073709551615\" small=\"-1\" scale=\"2.500000\" enabled=\"true\""
                  " offset=\"1.000000; -2.000000\" position=\"0.500000; 1.000000; 1.500000\""
                  " tint=\"0.250000; 0.500000; 0.750000; 1.000000\" cell=\"1.000000; 2.000000; 3.000000\""
                  " box=\"-1.000000; 0.000000; 7.000000; 255.000000\" element=\"Ice\" flags=\"B | A\" wide=\"High | Low\">"
                  "<part count=\"3\" weight=\"0.500000\" />"
                  "<extra count=\"4\" />"
                  "<shape><circle name=\"sun\" label=\"unlabelled\" radius=\"10\" /></shape>"
                  "<linkPart libraryLink=\"shared_part\" />"
                  "<linkShape><square name=\"tile\" weight=\"6\" label=\"unlabelled\" side=\"2\" note=\"\" /></linkShape>"
                  "<parts><part count=\"1\" /><part count=\"2\" weight=\"3.000000\" /></parts>"
                  "<shapes><square name=\"a\" label=\"unlabelled\" side=\"0\" note=\"\" />"
                  "<circle name=\"b\" label=\"unlabelled\" radius=\"0\" /></shapes>"
                  "<circles><circle name=\"moon\" label=\"unlabelled\" radius=\"0\" /><circle libraryLink=\"other_circle\" /></circles>"
                  "<entries><entry id=\"north\" level=\"-3\" /><entry id=\"south\" level=\"100\" /></entries>"
                  "</XmlWriteLibrary>");
        deleteLibrary(library);
    }

    TEST_F(ccLibXmlSerializerTest, OptionalFieldsAtTheirDefaultAreLeftOutAndRequiredOnesWritten)
    {
        XmlWriteLibrary* library = newLibrary();
        // title and size are required (written at their defaults), file has no is-default callback (always
        // written), the embedded part is written even at its defaults, empty and null values write nothing.
        EXPECT_EQ(writeText(library), "<XmlWriteLibrary title=\"\" file=\"none.dat\" size=\"0\"><part count=\"0\" /></XmlWriteLibrary>");
        deleteLibrary(library);
    }

    TEST_F(ccLibXmlSerializerTest, FieldsOutOfTheVersionRangeAreNotWritten)
    {
        XmlWriteLibrary* library = newLibrary();
        library->legacy = 9;
        const std::string inRange =
            "<XmlWriteLibrary title=\"\" file=\"none.dat\" size=\"0\" legacy=\"9\"><part count=\"0\" /></XmlWriteLibrary>";
        const std::string outOfRange = "<XmlWriteLibrary title=\"\" file=\"none.dat\" size=\"0\"><part count=\"0\" /></XmlWriteLibrary>";
        EXPECT_EQ(writeText(library, 1), inRange);
        EXPECT_EQ(writeText(library, 2), inRange);
        EXPECT_EQ(writeText(library, 3), outOfRange);
        EXPECT_EQ(writeText(library, 0), outOfRange);
        deleteLibrary(library);
    }

    TEST_F(ccLibXmlSerializerTest, AWrittenLibraryReadsBackEqualAndWritesTheSameText)
    {
        XmlWriteLibrary* library = newFullLibrary();
        const std::string written = writeText(library);
        XmlWriteLibrary* back = writeAndReadBack(library);
        ASSERT_NE(back, nullptr);

        EXPECT_STREQ(back->title.c_str(), library->title.c_str());
        EXPECT_STREQ(back->file.c_str(), "trees.dat");
        EXPECT_STREQ(back->tag.c_str(), "green");
        EXPECT_EQ(back->tag.m_crc, library->tag.m_crc);
        EXPECT_EQ(back->count, library->count);
        EXPECT_EQ(back->size, library->size);
        EXPECT_EQ(back->big, library->big);
        EXPECT_EQ(back->huge, library->huge);
        EXPECT_EQ(back->small, library->small);
        EXPECT_EQ(back->scale, library->scale);
        EXPECT_EQ(back->enabled, library->enabled);
        EXPECT_EQ(std::memcmp(&back->offset, &library->offset, sizeof(Vector2f)), 0);
        EXPECT_EQ(std::memcmp(&back->position, &library->position, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&back->tint, &library->tint, sizeof(Vector4)), 0);
        EXPECT_EQ(std::memcmp(&back->cell, &library->cell, sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(&back->box, &library->box, sizeof(Vector4)), 0);
        EXPECT_EQ(back->element, 2u);
        EXPECT_EQ(back->flags, 5u) << "B | A reads back as 5";
        EXPECT_EQ(back->wide, library->wide);
        EXPECT_EQ(back->part.count, 3);
        EXPECT_EQ(back->part.weight, 0.5f);
        ASSERT_NE(back->extra.get(), nullptr);
        EXPECT_EQ(back->extra.get()->count, 4);
        EXPECT_EQ(back->extra.get()->weight, 1.0f) << "left out at its default, read back as the default";
        ASSERT_NE(back->shape.get(), nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(back->shape.get()), &s_circleType);
        EXPECT_EQ(static_cast<TestCircle*>(back->shape.get())->radius, 10);
        EXPECT_EQ(back->shape.get()->weight, 5);
        EXPECT_TRUE(back->linkPart.isLink()) << "a link comes back as a link";
        EXPECT_STREQ(back->linkPart.getLink(), "shared_part");
        ASSERT_NE(back->linkShape.getObject(), nullptr);
        EXPECT_EQ(static_cast<TestSquare*>(back->linkShape.getObject())->side, 2);
        ASSERT_EQ(back->parts.size(), 2u);
        EXPECT_EQ(back->parts.data()[1].weight, 3.0f);
        ASSERT_EQ(back->shapes.size(), 2u) << "the null entry was not written";
        EXPECT_STREQ(back->shapes[1]->name.c_str(), "b");
        ASSERT_EQ(back->circles.size(), 2u);
        EXPECT_STREQ(back->circles.getObject(0)->name.c_str(), "moon");
        EXPECT_TRUE(back->circles[1].isLink());
        EXPECT_STREQ(back->circles[1].getLink(), "other_circle");
        ASSERT_EQ(back->entries.size(), 2u);
        XmlWriteEntry* south = static_cast<XmlWriteEntry*>(back->entries.findByName("south", &s_xmlWriteEntryType, entryNameAccessor));
        ASSERT_NE(south, nullptr);
        EXPECT_EQ(south->level, 100);

        EXPECT_EQ(writeText(back), written) << "written again, the same text";
        deleteLibrary(library);
    }

    TEST_F(ccLibXmlSerializerTest, ALibraryAtItsDefaultsReadsBackAtItsDefaults)
    {
        XmlWriteLibrary* library = newLibrary();
        const std::string written = writeText(library);
        XmlWriteLibrary* back = writeAndReadBack(library);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->file.c_str(), "none.dat");
        EXPECT_EQ(back->tag.c_str()[0], 0) << "the optional tag took its default";
        EXPECT_EQ(back->flags, 0u);
        EXPECT_EQ(back->extra.get(), nullptr);
        EXPECT_EQ(back->parts.size(), 0u);
        EXPECT_EQ(writeText(back), written);
        deleteLibrary(library);
    }

    TEST_F(ccLibXmlSerializerTest, AValueOfAnUnregisteredClassFailsTheWriteAndLeavesItsElementsOpen)
    {
        XmlWriteLibrary* library = newLibrary();
        XmlUnregisteredShape stray;
        library->shape.m_object = &stray;
        ccLibXmlSerializer writer(ccFileName("forest.xwl"));
        ccLibWriteContext context{&writer, 0};
        EXPECT_FALSE(s_xmlWriteLibraryType.writeInstance(library, &context, true));
        ASSERT_NE(writer.getCurrentElement(), nullptr);
        EXPECT_STREQ(writer.getCurrentElement()->getName(), "shape") << "the walk stopped inside the field's element";
        library->shape.m_object = nullptr;

        library->shapes.push_back(&stray, &s_shapeType);
        EXPECT_EQ(writeText(library), "<failed>");
        library->shapes.m_items[0] = nullptr;
        deleteLibrary(library);
    }
}
