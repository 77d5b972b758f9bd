// A fixture library with every scalar, enumeration and value kind, taken end to end: a hand-written ".sli"
// text through the real XML parser and library reader, back out through the library writer, and through a ".slb" image.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccCRC.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/tests/ccTestLibraryManager.h"
#include "Common/CommonTool/ctXmlParser.h"
#include "Common/CommonTool/ctXmlWriter.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ctLibraryRoundTrip_test
{
namespace
{
    using namespace CommonCore;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};

    const ccTokenDictionaryBase<unsigned int> kModeTokens[] = {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}, {nullptr, 0}};
    const ccTokenDictionaryBase<unsigned int> kPivotTokens[] = {
        {"HORI_LEFT", 1}, {"HORI_CENTER", 2}, {"HORI_RIGHT", 4}, {"VERTI_TOP", 8}, {"VERTI_CENTER", 16}, {"VERTI_BOTTOM", 32}, {nullptr, 0},
    };
    enum class RtMode : uint32_t
    {
    };
    enum class RtPivot : uint32_t
    {
    };
    const ccLibFieldTypeEnum<RtMode> s_modeKind(kModeTokens, false);
    const ccLibFieldTypeEnum<RtPivot> s_pivotKind(kPivotTokens, true);

    // ---- The fixture library ----

    // The key class of the slots: one 32-bit key read from the slot's own element.
    struct RtKeyValue
    {
        int32_t key;
    };

    // A plain record without a type header.
    struct RtPoint
    {
        int32_t x;
        float angle;
    };

    struct RtShape
    {
        virtual ~RtShape() = default;
        ccLibName name;
        float scale = 0.0f;
    };

    struct RtCircle : RtShape
    {
        float radius = 0.0f;
    };

    struct RtBox : RtShape
    {
        Vector2f size;
    };

    // A named collection item: its note and count are optional with defaults "" and 1.
    struct RtEntry
    {
        ccLibName id;
        ccLibString note;
        int32_t count;
    };

    // A keyed collection item.
    struct RtSlot
    {
        ccLibKey key;
        uint32_t mask;
    };

    struct RtLibrary
    {
        virtual ~RtLibrary() = default;
        int32_t i32 = 0;
        uint32_t u32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        int8_t i8 = 0;
        bool flag = false;
        float f = 0.0f;
        float real = 0.0f;
        float positive = 0.0f;
        float percent = 0.0f;
        float degrees = 0.0f;
        float gain = 0.0f;
        float silence = 0.0f;
        Vector2f v2;
        Vector3 v3;
        Vector4 v4;
        Vector3 color3;
        Vector4 color4;
        uint32_t mode = 0;
        uint32_t pivot = 0;
        ccLibString title;
        ccLibFileName file;
        ccLibTag tag;
        RtPoint origin;
        ccLibPtr<RtPoint> anchor;
        ccLibPolyPtr<RtShape> shape;
        ccLibLinkOrPtr<RtPoint> partner;
        ccLibArray<RtPoint> points;
        ccLibPointerArray<RtShape> shapes;
        ccLibCollection<RtEntry> entries;
        ccLibKeyedCollection<RtSlot> slots;
    };

    template <typename T>
    void constructInPlace(void* buffer)
    {
        ::new (buffer) T();
    }

    ccAVLTreeNode* entryNameAccessor(void* item) { return &static_cast<RtEntry*>(item)->id; }
    ccAVLTreeNode* slotKeyAccessor(void* item) { return &static_cast<RtSlot*>(item)->key; }
    const ccLibNameAccessor kEntryNameAccessor = entryNameAccessor;
    const ccLibNameAccessor kSlotKeyAccessor = slotKeyAccessor;

    const char* noteDefault(void*) { return ""; }
    bool noteIsDefault(const void* value)
    {
        const char* text = static_cast<const ccLibString*>(value)->c_str();
        return text == nullptr || text[0] == 0;
    }
    const char* countDefault(void* value)
    {
        *static_cast<int32_t*>(value) = 1;
        return nullptr;
    }
    bool countIsDefault(const void* value) { return *static_cast<const int32_t*>(value) == 1; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    ccLibType s_keyValueType("RoundTripKeyValue", "keyValue", sizeof(RtKeyValue), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr);
    ccLibField s_keyValueKey(&s_keyValueType, "key", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(RtKeyValue, key), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_pointType("RoundTripPoint", "point", sizeof(RtPoint), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_pointX(&s_pointType, "x", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(RtPoint, x), 1, kAnyVersion,
                        nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_pointAngle(&s_pointType, "angle", &ccLibFieldTypeDegrees::s_instance, nullptr, nullptr, offsetof(RtPoint, angle), 1,
                            kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_shapeType("RoundTripShape", "shape", sizeof(RtShape), constructInPlace<RtShape>, nullptr, 1, kAnyVersion, nullptr, nullptr,
                          nullptr, nullptr);
    ccLibField s_shapeName(&s_shapeType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(RtShape, name), 1, kAnyVersion,
                           nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_shapeScale(&s_shapeType, "scale", &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, offsetof(RtShape, scale), 1,
                            kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_circleType("RoundTripCircle", "circle", sizeof(RtCircle), constructInPlace<RtCircle>, &s_shapeType, 0, kAnyVersion, nullptr,
                           nullptr, nullptr, nullptr);
    ccLibField s_circleRadius(&s_circleType, "radius", &ccLibFieldTypePercent::s_instance, nullptr, nullptr, offsetof(RtCircle, radius), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_boxType("RoundTripBox", "box", sizeof(RtBox), constructInPlace<RtBox>, &s_shapeType, 0, kAnyVersion, nullptr, nullptr,
                        nullptr, nullptr);
    ccLibField s_boxSize(&s_boxType, "size", &ccLibFieldTypeVector2::s_instance, nullptr, nullptr, offsetof(RtBox, size), 1, kAnyVersion,
                         nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_entryType("RoundTripEntry", "entry", sizeof(RtEntry), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_entryId(&s_entryType, "id", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(RtEntry, id), 1, kAnyVersion,
                         nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_entryNote(&s_entryType, "note", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(RtEntry, note), 0,
                           kAnyVersion, noteDefault, noteIsDefault, nullptr, nullptr, 0);
    ccLibField s_entryCount(&s_entryType, "count", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(RtEntry, count), 0,
                            kAnyVersion, countDefault, countIsDefault, nullptr, nullptr, 0);

    ccLibType s_slotType("RoundTripSlot", "slot", sizeof(RtSlot), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_slotKey(&s_slotType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr, offsetof(RtSlot, key), 1,
                         kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_slotMask(&s_slotType, "mask", &ccLibFieldTypeUInt32::s_instance, nullptr, nullptr, offsetof(RtSlot, mask), 1, kAnyVersion,
                          nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_libraryType("RoundTripLibrary", "RoundTripLibrary", sizeof(RtLibrary), constructInPlace<RtLibrary>, nullptr, 0, kAnyVersion,
                            nullptr, nullptr, nullptr, nullptr);

#define RT_FIELD(NAME, KIND, SUBTYPE, KEYFIELD, ACCESSOR)                                                                                  \
    ccLibField s_library_##NAME(&s_libraryType, #NAME, KIND, SUBTYPE, KEYFIELD, offsetof(RtLibrary, NAME), 1, kAnyVersion, nullptr,        \
                                nullptr, ACCESSOR, nullptr, 0);

    RT_FIELD(i32, &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(u32, &ccLibFieldTypeUInt32::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(i64, &ccLibFieldTypeInt64::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(u64, &ccLibFieldTypeUInt64::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(i8, &ccLibFieldTypeInt8::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(flag, &ccLibFieldTypeBool::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(f, &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(real, &ccLibFieldTypeReal::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(positive, &ccLibFieldTypePositiveFloat::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(percent, &ccLibFieldTypePercent::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(degrees, &ccLibFieldTypeDegrees::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(gain, &ccLibFieldTypeDecibel::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(silence, &ccLibFieldTypeDecibel::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(v2, &ccLibFieldTypeVector2::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(v3, &ccLibFieldTypeVector3::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(v4, &ccLibFieldTypeVector4::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(color3, &ccLibFieldTypeColor3::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(color4, &ccLibFieldTypeColor4::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(mode, &s_modeKind, nullptr, nullptr, nullptr)
    RT_FIELD(pivot, &s_pivotKind, nullptr, nullptr, nullptr)
    RT_FIELD(title, &ccLibFieldTypeString::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(file, &ccLibFieldTypeFileName::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(tag, &ccLibFieldTypeTag::s_instance, nullptr, nullptr, nullptr)
    RT_FIELD(origin, &ccLibFieldTypeObject::s_instance, &s_pointType, nullptr, nullptr)
    RT_FIELD(anchor, &ccLibFieldTypePtr::s_instance, &s_pointType, nullptr, nullptr)
    RT_FIELD(shape, &ccLibFieldTypePolyPtr::s_instance, &s_shapeType, nullptr, nullptr)
    RT_FIELD(partner, &ccLibFieldTypeLinkOrPtr::s_instance, &s_pointType, nullptr, nullptr)
    RT_FIELD(points, &ccLibFieldTypeArray::s_instance, &s_pointType, nullptr, nullptr)
    RT_FIELD(shapes, &ccLibFieldTypePointerArray::s_instance, &s_shapeType, nullptr, nullptr)
    RT_FIELD(entries, &ccLibFieldTypeCollection::s_instance, &s_entryType, &s_entryId, &kEntryNameAccessor)
    RT_FIELD(slots, &ccLibFieldTypeKeyedCollection::s_instance, &s_slotType, &s_slotKey, &kSlotKeyAccessor)

#undef RT_FIELD
#pragma GCC diagnostic pop

    // ---- The texts ----

    // Every field away from its default; loose number forms, a flag set out of order, colours with fractions and
    // an upper-case file name, which the writer gives back in their canonical forms. The second entry leaves its
    // optional note and count out.
    const char* const kLibraryText =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<RoundTripLibrary i32=\"-42\" u32=\"4000000000\" i64=\"-9000000000\" u64=\"18000000000000000000\" i8=\"-7\" flag=\"true\"\n"
        "    f=\"1.25\" real=\"-2.5\" positive=\"3.75\" percent=\"12.5\" degrees=\"90\" gain=\"20\" silence=\"-inf\"\n"
        "    v2=\"1.5; -2\" v3=\"1; 2; 3\" v4=\"0.5; 0.25; -1; 8\" color3=\"255.9; 128.5; 0\" color4=\"10.2; 20; 30; 40.99\"\n"
        "    mode=\"PingPong\" pivot=\"HORI_LEFT | VERTI_BOTTOM\" title=\"Round &amp; trip\" file=\"Rock.PNG\" tag=\"EnemyTag\">\n"
        "  <origin x=\"3\" angle=\"45\"/>\n"
        "  <anchor x=\"-8\" angle=\"180\"/>\n"
        "  <shape><circle name=\"c0\" scale=\"2\" radius=\"75\"/></shape>\n"
        "  <partner libraryLink=\"other_point\"/>\n"
        "  <points><point x=\"1\" angle=\"30\"/><point x=\"2\" angle=\"-90\"/></points>\n"
        "  <shapes><box name=\"b1\" scale=\"0.5\" size=\"4; 6\"/><circle name=\"c1\" scale=\"1\" radius=\"50\"/></shapes>\n"
        "  <entries><entry id=\"alpha\" note=\"first\" count=\"5\"/><entry id=\"beta\"/></entries>\n"
        "  <slots><slot key=\"7\" mask=\"255\"/><slot key=\"-3\" mask=\"1\"/></slots>\n"
        "</RoundTripLibrary>\n";

    const char* const kWrittenText =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
        "<RoundTripLibrary i32=\"-42\" u32=\"4000000000\" i64=\"-9000000000\" u64=\"18000000000000000000\" i8=\"-7\" flag=\"true\""
        " f=\"1.250000\" real=\"-2.500000\" positive=\"3.750000\" percent=\"12.500000\" degrees=\"90.000000\" gain=\"20.000000\""
        " silence=\"-inf\" v2=\"1.500000; -2.000000\" v3=\"1.000000; 2.000000; 3.000000\" v4=\"0.500000; 0.250000; -1.000000; 8.000000\""
        " color3=\"255.000000; 128.000000; 0.000000\" color4=\"10.000000; 20.000000; 30.000000; 40.000000\" mode=\"PingPong\""
        " pivot=\"VERTI_BOTTOM | HORI_LEFT\" title=\"Round &amp; trip\" file=\"rock.png\" tag=\"EnemyTag\">\n"
        "\t<origin x=\"3\" angle=\"45.000000\" />\n"
        "\t<anchor x=\"-8\" angle=\"180.000000\" />\n"
        "\t<shape>\n"
        "\t\t<circle name=\"c0\" scale=\"2.000000\" radius=\"75.000000\" />\n"
        "\t</shape>\n"
        "\t<partner libraryLink=\"other_point\" />\n"
        "\t<points>\n"
        "\t\t<point x=\"1\" angle=\"30.000000\" />\n"
        "\t\t<point x=\"2\" angle=\"-90.000000\" />\n"
        "\t</points>\n"
        "\t<shapes>\n"
        "\t\t<box name=\"b1\" scale=\"0.500000\" size=\"4.000000; 6.000000\" />\n"
        "\t\t<circle name=\"c1\" scale=\"1.000000\" radius=\"50.000000\" />\n"
        "\t</shapes>\n"
        "\t<entries>\n"
        "\t\t<entry id=\"alpha\" note=\"first\" count=\"5\" />\n"
        "\t\t<entry id=\"beta\" />\n"
        "\t</entries>\n"
        "\t<slots>\n"
        "\t\t<slot key=\"7\" mask=\"255\" />\n"
        "\t\t<slot key=\"-3\" mask=\"1\" />\n"
        "\t</slots>\n"
        "</RoundTripLibrary>\n";

    // Opens one in-memory file by name.
    class TextOpener : public Korrin::ctXmlFileOpener
    {
    public:
        TextOpener(std::string name, std::string text) : m_name(std::move(name)), m_text(std::move(text)) {}

        DAZE::PStream* open(const ccFileName& fileName) override
        {
            ++m_opens;
            if (fileName.c_str() == nullptr || m_name != fileName.c_str())
                return nullptr;
            void* buffer = DAZE::PMalloc(m_text.size() + 1);
            if (buffer == nullptr)
                return nullptr;
            std::memcpy(buffer, m_text.data(), m_text.size());
            return new DAZE::PMemoryStream(buffer, m_text.size(), true, true);
        }

        int m_opens = 0;

    private:
        std::string m_name;
        std::string m_text;
    };

    std::string writtenText(const ccXmlNode& document)
    {
        DAZE::PMemoryStream stream(uint64_t(0), false);
        EXPECT_TRUE(Korrin::ctXmlWriter::writeStream(document, &stream));
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
    }

    bool sameVector(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }
    bool sameVector(const Vector3& a, const Vector3& b) { return a.getX() == b.getX() && a.getY() == b.getY() && a.getZ() == b.getZ(); }
    bool sameVector(const Vector4& a, const Vector4& b)
    {
        return a.getX() == b.getX() && a.getY() == b.getY() && a.getZ() == b.getZ() && a.getW() == b.getW();
    }

    void expectSameShape(const RtShape* a, const RtShape* b, const std::string& where)
    {
        ASSERT_NE(a, nullptr) << where;
        ASSERT_NE(b, nullptr) << where;
        const ccLibType* type = ccLibType::s_findByInstance(a);
        ASSERT_EQ(ccLibType::s_findByInstance(b), type) << where;
        EXPECT_STREQ(a->name.c_str(), b->name.c_str()) << where;
        EXPECT_EQ(a->name.m_hash, b->name.m_hash) << where;
        EXPECT_EQ(a->scale, b->scale) << where;
        if (type == &s_circleType)
            EXPECT_EQ(static_cast<const RtCircle*>(a)->radius, static_cast<const RtCircle*>(b)->radius) << where;
        else
            EXPECT_TRUE(sameVector(static_cast<const RtBox*>(a)->size, static_cast<const RtBox*>(b)->size)) << where;
    }

    // Every value of the two libraries equal, field by field and object by object.
    void expectSameLibrary(const RtLibrary& a, const RtLibrary& b)
    {
        EXPECT_EQ(a.i32, b.i32);
        EXPECT_EQ(a.u32, b.u32);
        EXPECT_EQ(a.i64, b.i64);
        EXPECT_EQ(a.u64, b.u64);
        EXPECT_EQ(a.i8, b.i8);
        EXPECT_EQ(a.flag, b.flag);
        for (auto member : {&RtLibrary::f, &RtLibrary::real, &RtLibrary::positive, &RtLibrary::percent, &RtLibrary::degrees,
                            &RtLibrary::gain, &RtLibrary::silence})
            EXPECT_EQ(a.*member, b.*member);
        EXPECT_TRUE(sameVector(a.v2, b.v2));
        EXPECT_TRUE(sameVector(a.v3, b.v3));
        EXPECT_TRUE(sameVector(a.v4, b.v4));
        EXPECT_TRUE(sameVector(a.color3, b.color3));
        EXPECT_TRUE(sameVector(a.color4, b.color4));
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.pivot, b.pivot);
        EXPECT_STREQ(a.title.c_str(), b.title.c_str());
        EXPECT_STREQ(a.file.c_str(), b.file.c_str());
        EXPECT_STREQ(a.tag.c_str(), b.tag.c_str());
        EXPECT_EQ(a.tag.m_crc, b.tag.m_crc);
        EXPECT_EQ(a.origin.x, b.origin.x);
        EXPECT_EQ(a.origin.angle, b.origin.angle);
        ASSERT_NE(a.anchor.get(), nullptr);
        ASSERT_NE(b.anchor.get(), nullptr);
        EXPECT_EQ(a.anchor->x, b.anchor->x);
        EXPECT_EQ(a.anchor->angle, b.anchor->angle);
        expectSameShape(a.shape.get(), b.shape.get(), "shape");
        EXPECT_EQ(a.partner.isLink(), b.partner.isLink());
        EXPECT_STREQ(a.partner.getLink(), b.partner.getLink());
        ASSERT_EQ(a.points.size(), b.points.size());
        for (uint32_t i = 0; i < a.points.size(); ++i)
        {
            EXPECT_EQ(a.points[i].x, b.points[i].x) << i;
            EXPECT_EQ(a.points[i].angle, b.points[i].angle) << i;
        }
        ASSERT_EQ(a.shapes.size(), b.shapes.size());
        for (uint32_t i = 0; i < a.shapes.size(); ++i)
            expectSameShape(a.shapes[i], b.shapes[i], "shapes " + std::to_string(i));
        ASSERT_EQ(a.entries.size(), b.entries.size());
        for (uint32_t i = 0; i < a.entries.size(); ++i)
        {
            EXPECT_STREQ(a.entries[i].id.c_str(), b.entries[i].id.c_str()) << i;
            EXPECT_EQ(a.entries[i].id.m_hash, b.entries[i].id.m_hash) << i;
            EXPECT_STREQ(a.entries[i].note.c_str(), b.entries[i].note.c_str()) << i;
            EXPECT_EQ(a.entries[i].count, b.entries[i].count) << i;
            EXPECT_EQ(b.entries.findByName(a.entries[i].id.c_str(), &s_entryType, entryNameAccessor), &b.entries[i]) << i;
        }
        ASSERT_EQ(a.slots.size(), b.slots.size());
        for (uint32_t i = 0; i < a.slots.size(); ++i)
        {
            EXPECT_EQ(a.slots[i].key.m_key, b.slots[i].key.m_key) << i;
            EXPECT_EQ(a.slots[i].mask, b.slots[i].mask) << i;
            const ccLibKey* found = b.slots.m_index.find(int32_t(a.slots[i].key.m_key));
            EXPECT_EQ(found, &b.slots[i].key) << i;
        }
    }

    class ctLibraryRoundTrip : public ::testing::Test
    {
    protected:
        void SetUp() override { m_systemBlocksAtStart = DAZE::PMemoryManager::getSystemBlockCount(); }

        void TearDown() override
        {
            m_reader.reset();
            m_image.reset();
            EXPECT_EQ(DAZE::PMemoryManager::getSystemBlockCount(), m_systemBlocksAtStart) << "a load image was not released";
        }

        // The hand-written text through the real parser and the real library reader, into this test's image.
        RtLibrary* readFromText()
        {
            TextOpener opener("roundtrip.sli", kLibraryText);
            ccXmlDocument* document = Korrin::ctXmlParser::loadDocument(ccFileName("roundtrip.sli"), &opener);
            EXPECT_NE(document, nullptr) << "the text parses";
            if (document == nullptr)
                return nullptr;
            m_image = std::make_unique<ccLinearAllocator>();
            m_state = {m_image.get(), nullptr, nullptr};
            m_reader = std::make_unique<ccLibXmlDeserializer>(document, true);
            m_reader->setLoadState(&m_state);
            const ccLibType* rootType = nullptr;
            void* root = m_reader->readLibrary(rootType);
            EXPECT_EQ(rootType, &s_libraryType);
            return static_cast<RtLibrary*>(root);
        }

        bool inImage(const void* address) const
        {
            const uint8_t* at = static_cast<const uint8_t*>(address);
            const uint8_t* base = static_cast<const uint8_t*>(m_image->getBase());
            return at >= base && at < base + m_image->getUsedSize();
        }

        uint64_t m_systemBlocksAtStart = 0;
        std::unique_ptr<ccLinearAllocator> m_image;
        ccLibLoadState m_state{nullptr, nullptr, nullptr};
        std::unique_ptr<ccLibXmlDeserializer> m_reader;
    };

    TEST_F(ctLibraryRoundTrip, EveryValueReadsAsWritten)
    {
        RtLibrary* library = readFromText();
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(library), &s_libraryType);
        EXPECT_TRUE(inImage(library));

        EXPECT_EQ(library->i32, -42);
        EXPECT_EQ(library->u32, 4000000000u);
        EXPECT_EQ(library->i64, -9000000000LL);
        EXPECT_EQ(library->u64, 18000000000000000000ULL);
        EXPECT_EQ(library->i8, -7);
        EXPECT_TRUE(library->flag);
        EXPECT_EQ(library->f, 1.25f);
        EXPECT_EQ(library->real, -2.5f);
        EXPECT_EQ(library->positive, 3.75f);
        EXPECT_EQ(library->percent, 0.125f) << "a percentage is kept as a fraction";
        EXPECT_EQ(library->degrees, 90.0f * kLibDegreesToRadians) << "degrees are kept in radians";
        EXPECT_EQ(library->degrees, 1.57079637f);
        EXPECT_EQ(library->gain, 10.0f) << "20 dB is a gain of 10";
        EXPECT_EQ(library->silence, 0.0f) << "-inf dB is a gain of 0";
        EXPECT_TRUE(sameVector(library->v2, Vector2f(1.5f, -2.0f)));
        EXPECT_TRUE(sameVector(library->v3, Vector3(1.0f, 2.0f, 3.0f)));
        EXPECT_TRUE(sameVector(library->v4, Vector4(0.5f, 0.25f, -1.0f, 8.0f)));
        EXPECT_TRUE(sameVector(library->color3, Vector3(255.0f, 128.0f, 0.0f))) << "colour components are cut to whole numbers";
        EXPECT_TRUE(sameVector(library->color4, Vector4(10.0f, 20.0f, 30.0f, 40.0f)));
        EXPECT_EQ(library->mode, 2u);
        EXPECT_EQ(library->pivot, 33u);

        EXPECT_STREQ(library->title.c_str(), "Round & trip");
        EXPECT_TRUE(inImage(library->title.c_str()));
        EXPECT_STREQ(library->file.c_str(), "rock.png") << "a file name is lower-cased";
        EXPECT_STREQ(library->tag.c_str(), "EnemyTag");
        EXPECT_EQ(library->tag.m_crc, computeCRC32("EnemyTag", 8));
        EXPECT_NE(library->tag.m_crc, 0u);

        EXPECT_EQ(library->origin.x, 3);
        EXPECT_EQ(library->origin.angle, 45.0f * kLibDegreesToRadians);
        ASSERT_NE(library->anchor.get(), nullptr);
        EXPECT_TRUE(inImage(library->anchor.get()));
        EXPECT_EQ(library->anchor->x, -8);
        EXPECT_EQ(library->anchor->angle, 180.0f * kLibDegreesToRadians);

        ASSERT_NE(library->shape.get(), nullptr);
        EXPECT_EQ(ccLibType::s_findByInstance(library->shape.get()), &s_circleType);
        EXPECT_STREQ(library->shape->name.c_str(), "c0");
        EXPECT_EQ(library->shape->scale, 2.0f);
        EXPECT_EQ(static_cast<RtCircle*>(library->shape.get())->radius, 0.75f);

        EXPECT_TRUE(library->partner.isLink());
        EXPECT_STREQ(library->partner.getLink(), "other_point");
        EXPECT_EQ(library->partner.getObject(), nullptr);
        EXPECT_EQ(library->partner.getLink(), m_image->intern("other_point")) << "a link is an interned name";

        ASSERT_EQ(library->points.size(), 2u);
        EXPECT_EQ(library->points[0].x, 1);
        EXPECT_EQ(library->points[0].angle, 30.0f * kLibDegreesToRadians);
        EXPECT_EQ(library->points[1].x, 2);
        EXPECT_EQ(library->points[1].angle, -90.0f * kLibDegreesToRadians);

        ASSERT_EQ(library->shapes.size(), 2u);
        EXPECT_EQ(ccLibType::s_findByInstance(library->shapes[0]), &s_boxType);
        EXPECT_EQ(ccLibType::s_findByInstance(library->shapes[1]), &s_circleType);
        EXPECT_STREQ(library->shapes[0]->name.c_str(), "b1");
        EXPECT_EQ(library->shapes[0]->scale, 0.5f);
        EXPECT_TRUE(sameVector(static_cast<RtBox*>(library->shapes[0])->size, Vector2f(4.0f, 6.0f)));
        EXPECT_STREQ(library->shapes[1]->name.c_str(), "c1");
        EXPECT_EQ(library->shapes[1]->scale, 1.0f);
        EXPECT_EQ(static_cast<RtCircle*>(library->shapes[1])->radius, 0.5f);

        ASSERT_EQ(library->entries.size(), 2u);
        EXPECT_STREQ(library->entries[0].id.c_str(), "alpha");
        EXPECT_STREQ(library->entries[0].note.c_str(), "first");
        EXPECT_EQ(library->entries[0].count, 5);
        EXPECT_STREQ(library->entries[1].id.c_str(), "beta");
        EXPECT_STREQ(library->entries[1].note.c_str(), "") << "a missing optional text takes its default";
        EXPECT_EQ(library->entries[1].count, 1) << "a missing optional number takes its default";
        EXPECT_EQ(library->entries.findByName("beta", &s_entryType, entryNameAccessor), &library->entries[1]);
        EXPECT_EQ(library->entries.findByName("gamma", &s_entryType, entryNameAccessor), nullptr);

        ASSERT_EQ(library->slots.size(), 2u);
        EXPECT_EQ(int32_t(library->slots[0].key.m_key), 7);
        EXPECT_EQ(library->slots[0].mask, 255u);
        EXPECT_EQ(int32_t(library->slots[1].key.m_key), -3);
        EXPECT_EQ(library->slots[1].mask, 1u);
        EXPECT_EQ(library->slots.m_index.find(-3), &library->slots[1].key);
        EXPECT_EQ(library->slots.m_index.find(7), &library->slots[0].key);
        EXPECT_EQ(library->slots.m_index.find(8), nullptr);
    }

    TEST_F(ctLibraryRoundTrip, WritingBackGivesTheCanonicalText)
    {
        RtLibrary* library = readFromText();
        ASSERT_NE(library, nullptr);
        ccLibXmlSerializer writer(ccFileName("roundtrip.sli"));
        ccLibWriteContext context{&writer, 0};
        ASSERT_TRUE(s_libraryType.writeInstance(library, &context, true));
        ASSERT_NE(writer.getDocument(), nullptr);
        EXPECT_EQ(writtenText(*writer.getDocument()), kWrittenText);
    }

    TEST_F(ctLibraryRoundTrip, TheWrittenTextReadsBackToTheSameValues)
    {
        RtLibrary* library = readFromText();
        ASSERT_NE(library, nullptr);
        TextOpener opener("again.sli", kWrittenText);
        ccXmlDocument* document = Korrin::ctXmlParser::loadDocument(ccFileName("again.sli"), &opener);
        ASSERT_NE(document, nullptr);
        ccLinearAllocator image;
        ccLibLoadState state{&image, nullptr, nullptr};
        ccLibXmlDeserializer reader(document, true);
        reader.setLoadState(&state);
        const ccLibType* rootType = nullptr;
        RtLibrary* again = static_cast<RtLibrary*>(reader.readLibrary(rootType));
        ASSERT_NE(again, nullptr);
        expectSameLibrary(*library, *again);
    }

    TEST_F(ctLibraryRoundTrip, TheBinaryImageLoadsBackToTheSameValues)
    {
        RtLibrary* fromXml = readFromText();
        ASSERT_NE(fromXml, nullptr);
        {
            ccLibTest::TestLibraryManager manager;
            manager.writeDataFile("data/roundtrip.sli", kLibraryText, 1000);
            TextOpener opener("roundtrip.sli", kLibraryText);
            manager.setDocument("roundtrip.sli",
                                [&opener](const ccFileName& fileName) { return Korrin::ctXmlParser::loadDocument(fileName, &opener); });

            bool written = false;
            ASSERT_TRUE(manager.loadLibrary(ccFileName("roundtrip.sli"), &written, false, false));
            EXPECT_TRUE(written) << "the image is written after the load from XML";
            EXPECT_TRUE(manager.hasDataFile("binlibrary/roundtrip.slb"));
            ASSERT_NE(s_libraryType.getLoadedData(), nullptr);
            expectSameLibrary(*fromXml, *static_cast<RtLibrary*>(s_libraryType.getLoadedData()));
            manager.unloadAll();
            EXPECT_EQ(s_libraryType.getLoadedData(), nullptr);

            written = true;
            ASSERT_TRUE(manager.loadLibrary(ccFileName("roundtrip.sli"), &written, false, false));
            EXPECT_FALSE(written);
            EXPECT_EQ(manager.m_documentLoads["roundtrip.sli"], 1) << "the second load comes from the image";
            EXPECT_EQ(manager.m_fileReads.back(), "roundtrip.slb");
            const ccLibraryInstance* instance = manager.findInstance(&s_libraryType);
            ASSERT_NE(instance, nullptr);
            RtLibrary* fromImage = static_cast<RtLibrary*>(instance->m_data);
            ASSERT_NE(fromImage, nullptr);
            EXPECT_EQ(s_libraryType.getLoadedData(), fromImage);
            EXPECT_EQ(ccLibType::s_findByInstance(fromImage), &s_libraryType);
            expectSameLibrary(*fromXml, *fromImage);

            // Every text, object and item buffer lies inside the relocated data block.
            const void* inside[] = {fromImage->title.c_str(),
                                    fromImage->file.c_str(),
                                    fromImage->tag.c_str(),
                                    fromImage->anchor.get(),
                                    fromImage->shape.get(),
                                    fromImage->shape->name.c_str(),
                                    fromImage->partner.getLink(),
                                    fromImage->points.data(),
                                    fromImage->shapes.m_items,
                                    fromImage->shapes[0],
                                    fromImage->shapes[1],
                                    fromImage->entries.data(),
                                    fromImage->entries[0].note.c_str(),
                                    fromImage->slots.m_items};
            for (size_t i = 0; i < std::size(inside); ++i)
                EXPECT_TRUE(instance->contains(inside[i])) << i;
            EXPECT_EQ(ccLibType::s_findByInstance(fromImage->shapes[0]), &s_boxType) << "type headers are restored";
            manager.unloadAll();
        }
        EXPECT_EQ(s_libraryType.getLoadedData(), nullptr);
    }
}
} // namespace ctLibraryRoundTrip_test
