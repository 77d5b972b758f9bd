// The fixture library of the library benchmarks. The classes follow the round-trip tests' fixture: every
// scalar, enumeration, text and object kind, here on each item of a large named collection.
#include "ccLibBenchFixture.h"

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <new>

namespace LibBench
{
    namespace
    {
        using namespace CommonCore;
        using Vectormath::Aos::Vector3;
        using Vectormath::Aos::Vector4;

        constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};

        const ccTokenDictionaryBase<unsigned int> kModeTokens[] = {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}, {nullptr, 0}};
        const ccTokenDictionaryBase<unsigned int> kPivotTokens[] = {
            {"HORI_LEFT", 1},     {"HORI_CENTER", 2},   {"HORI_RIGHT", 4}, {"VERTI_TOP", 8},
            {"VERTI_CENTER", 16}, {"VERTI_BOTTOM", 32}, {nullptr, 0},
        };
        enum class BenchMode : uint32_t
        {
        };
        enum class BenchPivot : uint32_t
        {
        };
        const ccLibFieldTypeEnum<BenchMode> s_modeKind(kModeTokens, false);
        const ccLibFieldTypeEnum<BenchPivot> s_pivotKind(kPivotTokens, true);

        // The key class of the slots: one 32-bit key read from the slot's own element.
        struct BenchKeyValue
        {
            int32_t key;
        };

        // A plain record without a type header.
        struct BenchPoint
        {
            int32_t x;
            float angle;
        };

        struct BenchShape
        {
            virtual ~BenchShape() = default;
            ccLibName name;
            float scale = 0.0f;
        };

        struct BenchCircle : BenchShape
        {
            float radius = 0.0f;
        };

        struct BenchBox : BenchShape
        {
            Vector2f size;
        };

        // One item of the named collection: every field kind.
        struct BenchItem
        {
            ccLibName id;
            ccLibString note;
            int32_t count;
            int32_t i32;
            uint32_t u32;
            int64_t i64;
            uint64_t u64;
            int8_t i8;
            bool flag;
            float f;
            float real;
            float positive;
            float percent;
            float degrees;
            float gain;
            float silence;
            Vector2f v2;
            Vector3 v3;
            Vector4 v4;
            Vector3 color3;
            Vector4 color4;
            uint32_t mode;
            uint32_t pivot;
            ccLibString title;
            ccLibFileName file;
            ccLibTag tag;
            BenchPoint origin;
            ccLibPtr<BenchPoint> anchor;
            ccLibPolyPtr<BenchShape> shape;
            ccLibLinkOrPtr<BenchPoint> partner;
            ccLibArray<BenchPoint> points;
            ccLibPointerArray<BenchShape> shapes;
        };

        // A keyed collection item.
        struct BenchSlot
        {
            ccLibKey key;
            uint32_t mask;
        };

        struct BenchLibrary
        {
            virtual ~BenchLibrary() = default;
            ccLibString title;
            ccLibCollection<BenchItem> items;
            ccLibKeyedCollection<BenchSlot> slots;
        };

        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        ccAVLTreeNode* itemNameAccessor(void* item) { return &static_cast<BenchItem*>(item)->id; }
        ccAVLTreeNode* slotKeyAccessor(void* item) { return &static_cast<BenchSlot*>(item)->key; }
        const ccLibNameAccessor kItemNameAccessor = itemNameAccessor;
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

        ccLibType s_keyValueType("BenchKeyValue", "keyValue", sizeof(BenchKeyValue), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                                 nullptr, nullptr);
        ccLibField s_keyValueKey(&s_keyValueType, "key", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(BenchKeyValue, key),
                                 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

        ccLibType s_pointType("BenchPoint", "point", sizeof(BenchPoint), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                              nullptr);
        ccLibField s_pointX(&s_pointType, "x", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(BenchPoint, x), 1, kAnyVersion,
                            nullptr, nullptr, nullptr, nullptr, 0);
        ccLibField s_pointAngle(&s_pointType, "angle", &ccLibFieldTypeDegrees::s_instance, nullptr, nullptr, offsetof(BenchPoint, angle), 1,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

        ccLibType s_shapeType("BenchShape", "shape", sizeof(BenchShape), constructInPlace<BenchShape>, nullptr, 1, kAnyVersion, nullptr,
                              nullptr, nullptr, nullptr);
        ccLibField s_shapeName(&s_shapeType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(BenchShape, name), 1,
                               kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        ccLibField s_shapeScale(&s_shapeType, "scale", &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, offsetof(BenchShape, scale), 1,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        ccLibType s_circleType("BenchCircle", "circle", sizeof(BenchCircle), constructInPlace<BenchCircle>, &s_shapeType, 0, kAnyVersion,
                               nullptr, nullptr, nullptr, nullptr);
        ccLibField s_circleRadius(&s_circleType, "radius", &ccLibFieldTypePercent::s_instance, nullptr, nullptr,
                                  offsetof(BenchCircle, radius), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        ccLibType s_boxType("BenchBox", "box", sizeof(BenchBox), constructInPlace<BenchBox>, &s_shapeType, 0, kAnyVersion, nullptr, nullptr,
                            nullptr, nullptr);
        ccLibField s_boxSize(&s_boxType, "size", &ccLibFieldTypeVector2::s_instance, nullptr, nullptr, offsetof(BenchBox, size), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

        ccLibType s_itemType("BenchItem", "item", sizeof(BenchItem), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);

#define BENCH_ITEM_FIELD(NAME, KIND, SUBTYPE)                                                                                              \
    ccLibField s_item_##NAME(&s_itemType, #NAME, KIND, SUBTYPE, nullptr, offsetof(BenchItem, NAME), 1, kAnyVersion, nullptr, nullptr,      \
                             nullptr, nullptr, 0);

        BENCH_ITEM_FIELD(id, &ccLibFieldTypeName::s_instance, nullptr)
        ccLibField s_itemNote(&s_itemType, "note", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(BenchItem, note), 0,
                              kAnyVersion, noteDefault, noteIsDefault, nullptr, nullptr, 0);
        ccLibField s_itemCount(&s_itemType, "count", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(BenchItem, count), 0,
                               kAnyVersion, countDefault, countIsDefault, nullptr, nullptr, 0);
        BENCH_ITEM_FIELD(i32, &ccLibFieldTypeInt32::s_instance, nullptr)
        BENCH_ITEM_FIELD(u32, &ccLibFieldTypeUInt32::s_instance, nullptr)
        BENCH_ITEM_FIELD(i64, &ccLibFieldTypeInt64::s_instance, nullptr)
        BENCH_ITEM_FIELD(u64, &ccLibFieldTypeUInt64::s_instance, nullptr)
        BENCH_ITEM_FIELD(i8, &ccLibFieldTypeInt8::s_instance, nullptr)
        BENCH_ITEM_FIELD(flag, &ccLibFieldTypeBool::s_instance, nullptr)
        BENCH_ITEM_FIELD(f, &ccLibFieldTypeFloat::s_instance, nullptr)
        BENCH_ITEM_FIELD(real, &ccLibFieldTypeReal::s_instance, nullptr)
        BENCH_ITEM_FIELD(positive, &ccLibFieldTypePositiveFloat::s_instance, nullptr)
        BENCH_ITEM_FIELD(percent, &ccLibFieldTypePercent::s_instance, nullptr)
        BENCH_ITEM_FIELD(degrees, &ccLibFieldTypeDegrees::s_instance, nullptr)
        BENCH_ITEM_FIELD(gain, &ccLibFieldTypeDecibel::s_instance, nullptr)
        BENCH_ITEM_FIELD(silence, &ccLibFieldTypeDecibel::s_instance, nullptr)
        BENCH_ITEM_FIELD(v2, &ccLibFieldTypeVector2::s_instance, nullptr)
        BENCH_ITEM_FIELD(v3, &ccLibFieldTypeVector3::s_instance, nullptr)
        BENCH_ITEM_FIELD(v4, &ccLibFieldTypeVector4::s_instance, nullptr)
        BENCH_ITEM_FIELD(color3, &ccLibFieldTypeColor3::s_instance, nullptr)
        BENCH_ITEM_FIELD(color4, &ccLibFieldTypeColor4::s_instance, nullptr)
        BENCH_ITEM_FIELD(mode, &s_modeKind, nullptr)
        BENCH_ITEM_FIELD(pivot, &s_pivotKind, nullptr)
        BENCH_ITEM_FIELD(title, &ccLibFieldTypeString::s_instance, nullptr)
        BENCH_ITEM_FIELD(file, &ccLibFieldTypeFileName::s_instance, nullptr)
        BENCH_ITEM_FIELD(tag, &ccLibFieldTypeTag::s_instance, nullptr)
        BENCH_ITEM_FIELD(origin, &ccLibFieldTypeObject::s_instance, &s_pointType)
        BENCH_ITEM_FIELD(anchor, &ccLibFieldTypePtr::s_instance, &s_pointType)
        BENCH_ITEM_FIELD(shape, &ccLibFieldTypePolyPtr::s_instance, &s_shapeType)
        BENCH_ITEM_FIELD(partner, &ccLibFieldTypeLinkOrPtr::s_instance, &s_pointType)
        BENCH_ITEM_FIELD(points, &ccLibFieldTypeArray::s_instance, &s_pointType)
        BENCH_ITEM_FIELD(shapes, &ccLibFieldTypePointerArray::s_instance, &s_shapeType)

#undef BENCH_ITEM_FIELD

        ccLibType s_slotType("BenchSlot", "slot", sizeof(BenchSlot), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
        ccLibField s_slotKey(&s_slotType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr, offsetof(BenchSlot, key), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        ccLibField s_slotMask(&s_slotType, "mask", &ccLibFieldTypeUInt32::s_instance, nullptr, nullptr, offsetof(BenchSlot, mask), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

        ccLibType s_libraryType("BenchLibrary", "BenchLibrary", sizeof(BenchLibrary), constructInPlace<BenchLibrary>, nullptr, 0,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr);
        ccLibField s_libraryTitle(&s_libraryType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr,
                                  offsetof(BenchLibrary, title), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        ccLibField s_libraryItems(&s_libraryType, "items", &ccLibFieldTypeCollection::s_instance, &s_itemType, &s_item_id,
                                  offsetof(BenchLibrary, items), 1, kAnyVersion, nullptr, nullptr, &kItemNameAccessor, nullptr, 0);
        ccLibField s_librarySlots(&s_libraryType, "slots", &ccLibFieldTypeKeyedCollection::s_instance, &s_slotType, &s_slotKey,
                                  offsetof(BenchLibrary, slots), 1, kAnyVersion, nullptr, nullptr, &kSlotKeyAccessor, nullptr, 0);

#pragma GCC diagnostic pop

        // Appends printf-formatted text.
        __attribute__((format(printf, 2, 3))) void appendf(std::string& text, const char* format, ...)
        {
            char buffer[512];
            va_list arguments;
            va_start(arguments, format);
            int length = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
            va_end(arguments);
            if (length > 0)
                text.append(buffer, std::size_t(length) < sizeof(buffer) ? std::size_t(length) : sizeof(buffer) - 1);
        }

        // A decimal with up to three fraction digits, written loosely ("12", "12.5", "12.125").
        void appendDecimal(std::string& text, int32_t thousandths)
        {
            const char* sign = thousandths < 0 ? "-" : "";
            uint32_t magnitude = thousandths < 0 ? uint32_t(-int64_t(thousandths)) : uint32_t(thousandths);
            uint32_t whole = magnitude / 1000;
            uint32_t fraction = magnitude % 1000;
            if (fraction == 0)
                appendf(text, "%s%u", sign, whole);
            else if (fraction % 100 == 0)
                appendf(text, "%s%u.%u", sign, whole, fraction / 100);
            else
                appendf(text, "%s%u.%03u", sign, whole, fraction);
        }

        void appendPoint(std::string& text, const char* element, uint32_t i, uint32_t salt)
        {
            appendf(text, "<%s x=\"%d\" angle=\"", element, int32_t(i % 1000) - 500 + int32_t(salt));
            appendDecimal(text, int32_t((i * 37 + salt * 11) % 360000) - 180000);
            text += "\"/>";
        }

        void appendShape(std::string& text, uint32_t i, uint32_t salt)
        {
            if ((i + salt) % 2 == 0)
            {
                appendf(text, "<circle name=\"c%u_%u\" scale=\"", i, salt);
                appendDecimal(text, int32_t(500 + (i * 13 + salt) % 4000));
                text += "\" radius=\"";
                appendDecimal(text, int32_t((i * 7 + salt * 3) % 100000));
                text += "\"/>";
            }
            else
            {
                appendf(text, "<box name=\"b%u_%u\" scale=\"", i, salt);
                appendDecimal(text, int32_t(250 + (i * 17 + salt) % 3000));
                text += "\" size=\"";
                appendDecimal(text, int32_t((i * 29 + salt) % 64000));
                text += "; ";
                appendDecimal(text, int32_t((i * 31 + salt * 5) % 48000));
                text += "\"/>";
            }
        }

        const char* const kModes[] = {"Once", "Loop", "PingPong"};
        const char* const kPivots[] = {"HORI_LEFT | VERTI_BOTTOM", "HORI_CENTER", "VERTI_TOP | HORI_RIGHT", "VERTI_CENTER | HORI_CENTER"};
    }

    CommonCore::ccLibType& libraryType() { return s_libraryType; }

    std::string makeLibraryText(uint32_t itemCount)
    {
        std::string text;
        text.reserve(std::size_t(itemCount) * 1100 + 1024);
        text += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
        text += "<BenchLibrary title=\"Benchmark library &amp; fixture\">\n";
        text += "  <items>\n";
        for (uint32_t i = 0; i < itemCount; ++i)
        {
            appendf(text, "    <item id=\"item_%05u\"", i);
            // Every third item leaves its optional note and count out.
            if (i % 3 != 0)
                appendf(text, " note=\"note %u &lt;%u&gt;\" count=\"%u\"", i, i % 17, 2 + i % 9);
            appendf(text, " i32=\"%d\" u32=\"%u\" i64=\"%lld\" u64=\"%llu\" i8=\"%d\" flag=\"%s\"\n", -int32_t(i) * 7, 4000000000u - i,
                    -9000000000LL - int64_t(i), 18000000000000000000ULL + uint64_t(i), int32_t(i % 256) - 128,
                    i % 2 == 0 ? "true" : "false");
            text += "      f=\"";
            appendDecimal(text, int32_t(i * 125 % 100000));
            text += "\" real=\"";
            appendDecimal(text, -int32_t(i * 250 % 100000));
            text += "\" positive=\"";
            appendDecimal(text, int32_t(i * 375 % 100000));
            text += "\" percent=\"";
            appendDecimal(text, int32_t(i * 500 % 100000));
            text += "\" degrees=\"";
            appendDecimal(text, int32_t(i * 1000 % 360000));
            text += "\" gain=\"";
            appendDecimal(text, int32_t(i % 40000) - 20000);
            text += "\" silence=\"-inf\" v2=\"";
            appendDecimal(text, int32_t(i * 1500 % 100000));
            text += "; ";
            appendDecimal(text, -2000);
            text += "\" v3=\"1; 2; ";
            appendDecimal(text, int32_t(i * 3));
            text += "\" v4=\"0.5; 0.25; -1; ";
            appendDecimal(text, int32_t(i * 8));
            appendf(text, "\"\n      color3=\"%u.9; 128.5; 0\" color4=\"10.2; 20; %u; 40.99\" mode=\"%s\" pivot=\"%s\"", i % 256, i % 200,
                    kModes[i % 3], kPivots[i % 4]);
            appendf(text, " title=\"Item number %u of the benchmark library\" file=\"Item_Texture_%05u.PNG\" tag=\"ItemTag%u\">\n", i, i,
                    i % 64);
            text += "      ";
            appendPoint(text, "origin", i, 1);
            text += "\n      ";
            appendPoint(text, "anchor", i, 2);
            text += "\n      <shape>";
            appendShape(text, i, 0);
            text += "</shape>\n      ";
            if (i % 2 == 0)
                appendf(text, "<partner libraryLink=\"item_%05u\"/>", (i + 1) % itemCount);
            else
                appendPoint(text, "partner", i, 3);
            text += "\n      <points>";
            for (uint32_t p = 0; p < 3; ++p)
                appendPoint(text, "point", i, 4 + p);
            text += "</points>\n      <shapes>";
            for (uint32_t s = 1; s <= 2; ++s)
                appendShape(text, i, s);
            text += "</shapes>\n    </item>\n";
        }
        text += "  </items>\n  <slots>\n";
        for (uint32_t i = 0; i < itemCount; ++i)
            appendf(text, "    <slot key=\"%d\" mask=\"%u\"/>\n", int32_t(i * 7919 % 1000003) - 500000, i * 2654435761u);
        text += "  </slots>\n</BenchLibrary>\n";
        return text;
    }

    uint32_t itemCountOf(const void* root) { return root != nullptr ? static_cast<const BenchLibrary*>(root)->items.size() : 0; }

    uint32_t slotCountOf(const void* root) { return root != nullptr ? static_cast<const BenchLibrary*>(root)->slots.size() : 0; }
}
