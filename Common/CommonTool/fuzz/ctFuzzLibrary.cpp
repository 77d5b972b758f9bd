// The fixture library of the library fuzz targets: one class with a field of every scalar, enumeration,
// text, object, array, collection and run-time kind, with polymorphic items, keyed and named indexes, a
// resolved object, a chain of owned objects and hooks that fill the run-time values.
#include "Common/CommonTool/fuzz/ctFuzzLibrary.h"

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstddef>
#include <new>

namespace ctFuzz
{
    using namespace CommonCore;
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;

    namespace
    {
        constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};

        const ccTokenDictionaryBase<unsigned int> kModeTokens[] = {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}, {nullptr, 0}};
        const ccTokenDictionaryBase<unsigned int> kPivotTokens[] = {
            {"LEFT", 1}, {"CENTER", 2}, {"RIGHT", 4}, {"TOP", 8}, {"BOTTOM", 16}, {nullptr, 0},
        };
        enum class FzMode : uint32_t
        {
        };
        enum class FzPivot : uint32_t
        {
        };
        const ccLibFieldTypeEnum<FzMode> s_modeKind(kModeTokens, false);
        const ccLibFieldTypeEnum<FzPivot> s_pivotKind(kPivotTokens, true);

        struct FzPoint
        {
            int32_t x;
            float y;
        };

        struct FzKeyValue
        {
            int32_t key;
        };

        struct FzShape
        {
            virtual ~FzShape() = default;
            ccLibName name;
            float scale = 0.0f;
            ccLibString label;
        };

        struct FzCircle : FzShape
        {
            float radius = 0.0f;
            bool filled = false;
        };

        struct FzBox : FzShape
        {
            Vector2f size;
            ccLibPtr<FzPoint> corner;
        };

        // A chain of owned objects, as deep as the data makes it.
        struct FzNode
        {
            virtual ~FzNode() = default;
            int32_t value = 0;
            ccLibPolyPtr<FzNode> next;
        };

        struct FzEntry
        {
            ccLibName id;
            ccLibString note;
            int32_t count;
        };

        struct FzSlot
        {
            ccLibKey key;
            uint32_t mask;
        };

        struct FzKeyed
        {
            virtual ~FzKeyed() = default;
            ccLibKey key;
            ccLibTag tag;
        };

        struct FzLibrary
        {
            virtual ~FzLibrary() = default;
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
            FzPoint origin;
            ccLibPtr<FzPoint> anchor;
            ccLibPolyPtr<FzShape> shape;
            ccLibLinkOrPtr<FzPoint> partner;
            ccLibLinkOrPolyPtr<FzShape> other;
            ccLibResolvedPtr<FzShape> resolved;
            ccLibArray<FzPoint> points;
            ccLibPointerArray<FzShape> shapes;
            ccLibLinkOrPolyArray<FzShape> links;
            ccLibCollection<FzEntry> entries;
            ccLibKeyedCollection<FzSlot> slots;
            ccLibPointerCollection<FzShape> named;
            ccLibKeyedPointerCollection<FzKeyed> keyed;
            ccLibIndex index;
            ccLibRawPointerArray<void> raw;
            ccLibRuntimePtr<FzLibrary> self;
            ccLibPolyPtr<FzNode> chain;
        };

        template <typename T>
        void constructInPlace(void* buffer)
        {
            ::new (buffer) T();
        }

        ccAVLTreeNode* entryName(void* item) { return &static_cast<FzEntry*>(item)->id; }
        ccAVLTreeNode* slotKey(void* item) { return &static_cast<FzSlot*>(item)->key; }
        ccAVLTreeNode* shapeName(void* item) { return &static_cast<FzShape*>(item)->name; }
        ccAVLTreeNode* keyedKey(void* item) { return &static_cast<FzKeyed*>(item)->key; }
        const ccLibNameAccessor kEntryName = entryName;
        const ccLibNameAccessor kSlotKey = slotKey;
        const ccLibNameAccessor kShapeName = shapeName;
        const ccLibNameAccessor kKeyedKey = keyedKey;

        const char* emptyText(void*) { return ""; }

        void* resolveCircle(const char* text, ccLibLoadState* state);
        void libraryBinaryLoad(void* root, ccLibLoadState* state);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define FZ_FIELD(OWNER, TYPE, NAME, KIND, SUBTYPE, KEYFIELD, ACCESSOR, DEFAULT)                                                            \
    ccLibField s_##OWNER##_##NAME(&s_##OWNER##Type, #NAME, KIND, SUBTYPE, KEYFIELD, offsetof(TYPE, NAME), 0, kAnyVersion, DEFAULT,         \
                                  nullptr, ACCESSOR, nullptr, 0);

        ccLibType s_pointType("FuzzPoint", "point", sizeof(FzPoint), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
        FZ_FIELD(point, FzPoint, x, &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(point, FzPoint, y, &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, nullptr, nullptr)

        ccLibType s_keyValueType("FuzzKeyValue", "keyValue", sizeof(FzKeyValue), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr,
                                 nullptr, nullptr);
        ccLibField s_keyValue_key(&s_keyValueType, "key", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(FzKeyValue, key), 1,
                                  kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

        ccLibType s_shapeType("FuzzShape", "shape", sizeof(FzShape), constructInPlace<FzShape>, nullptr, 1, kAnyVersion, nullptr, nullptr,
                              nullptr, nullptr);
        ccLibField s_shape_name(&s_shapeType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(FzShape, name), 1,
                                kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        FZ_FIELD(shape, FzShape, scale, &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(shape, FzShape, label, &ccLibFieldTypeString::s_instance, nullptr, nullptr, nullptr, emptyText)
        ccLibType s_circleType("FuzzCircle", "circle", sizeof(FzCircle), constructInPlace<FzCircle>, &s_shapeType, 0, kAnyVersion, nullptr,
                               nullptr, nullptr, nullptr);
        FZ_FIELD(circle, FzCircle, radius, &ccLibFieldTypePercent::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(circle, FzCircle, filled, &ccLibFieldTypeBool::s_instance, nullptr, nullptr, nullptr, nullptr)
        ccLibType s_boxType("FuzzBox", "box", sizeof(FzBox), constructInPlace<FzBox>, &s_shapeType, 0, kAnyVersion, nullptr, nullptr,
                            nullptr, nullptr);
        FZ_FIELD(box, FzBox, size, &ccLibFieldTypeVector2::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(box, FzBox, corner, &ccLibFieldTypePtr::s_instance, &s_pointType, nullptr, nullptr, nullptr)

        ccLibType s_nodeType("FuzzNode", "node", sizeof(FzNode), constructInPlace<FzNode>, nullptr, 0, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr);
        FZ_FIELD(node, FzNode, value, &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(node, FzNode, next, &ccLibFieldTypePolyPtr::s_instance, &s_nodeType, nullptr, nullptr, nullptr)

        ccLibType s_entryType("FuzzEntry", "entry", sizeof(FzEntry), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
        ccLibField s_entry_id(&s_entryType, "id", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(FzEntry, id), 1, kAnyVersion,
                              nullptr, nullptr, nullptr, nullptr, 0);
        FZ_FIELD(entry, FzEntry, note, &ccLibFieldTypeString::s_instance, nullptr, nullptr, nullptr, emptyText)
        FZ_FIELD(entry, FzEntry, count, &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, nullptr, nullptr)

        ccLibType s_slotType("FuzzSlot", "slot", sizeof(FzSlot), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
        ccLibField s_slot_key(&s_slotType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr, offsetof(FzSlot, key), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        FZ_FIELD(slot, FzSlot, mask, &ccLibFieldTypeUInt32::s_instance, nullptr, nullptr, nullptr, nullptr)

        ccLibType s_keyedType("FuzzKeyed", "keyed", sizeof(FzKeyed), constructInPlace<FzKeyed>, nullptr, 0, kAnyVersion, nullptr, nullptr,
                              nullptr, nullptr);
        ccLibField s_keyed_key(&s_keyedType, "key", &ccLibFieldTypeKey::s_instance, &s_keyValueType, nullptr, offsetof(FzKeyed, key), 1,
                               kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        FZ_FIELD(keyed, FzKeyed, tag, &ccLibFieldTypeTag::s_instance, nullptr, nullptr, nullptr, emptyText)

        const ccLibFieldTypeResolvedPtr s_resolvedKind(resolveCircle);

        ccLibType s_libraryType("FuzzLibrary", "FuzzLibrary", sizeof(FzLibrary), constructInPlace<FzLibrary>, nullptr, 0, kAnyVersion,
                                nullptr, libraryBinaryLoad, nullptr, nullptr);
        FZ_FIELD(library, FzLibrary, i32, &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, u32, &ccLibFieldTypeUInt32::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, i64, &ccLibFieldTypeInt64::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, u64, &ccLibFieldTypeUInt64::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, i8, &ccLibFieldTypeInt8::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, flag, &ccLibFieldTypeBool::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, f, &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, real, &ccLibFieldTypeReal::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, positive, &ccLibFieldTypePositiveFloat::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, percent, &ccLibFieldTypePercent::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, degrees, &ccLibFieldTypeDegrees::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, gain, &ccLibFieldTypeDecibel::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, v2, &ccLibFieldTypeVector2::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, v3, &ccLibFieldTypeVector3::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, v4, &ccLibFieldTypeVector4::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, color3, &ccLibFieldTypeColor3::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, color4, &ccLibFieldTypeColor4::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, mode, &s_modeKind, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, pivot, &s_pivotKind, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, title, &ccLibFieldTypeString::s_instance, nullptr, nullptr, nullptr, emptyText)
        FZ_FIELD(library, FzLibrary, file, &ccLibFieldTypeFileName::s_instance, nullptr, nullptr, nullptr, emptyText)
        FZ_FIELD(library, FzLibrary, tag, &ccLibFieldTypeTag::s_instance, nullptr, nullptr, nullptr, emptyText)
        ccLibField s_library_origin(&s_libraryType, "origin", &ccLibFieldTypeObject::s_instance, &s_pointType, nullptr,
                                    offsetof(FzLibrary, origin), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
        FZ_FIELD(library, FzLibrary, anchor, &ccLibFieldTypePtr::s_instance, &s_pointType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, shape, &ccLibFieldTypePolyPtr::s_instance, &s_shapeType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, partner, &ccLibFieldTypeLinkOrPtr::s_instance, &s_pointType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, other, &ccLibFieldTypeLinkOrPolyPtr::s_instance, &s_shapeType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, resolved, &s_resolvedKind, &s_shapeType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, points, &ccLibFieldTypeArray::s_instance, &s_pointType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, shapes, &ccLibFieldTypePointerArray::s_instance, &s_shapeType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, links, &ccLibFieldTypeLinkOrPolyArray::s_instance, &s_shapeType, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, entries, &ccLibFieldTypeCollection::s_instance, &s_entryType, &s_entry_id, &kEntryName, nullptr)
        FZ_FIELD(library, FzLibrary, slots, &ccLibFieldTypeKeyedCollection::s_instance, &s_slotType, &s_slot_key, &kSlotKey, nullptr)
        FZ_FIELD(library, FzLibrary, named, &ccLibFieldTypePointerCollection::s_instance, &s_shapeType, &s_shape_name, &kShapeName, nullptr)
        FZ_FIELD(library, FzLibrary, keyed, &ccLibFieldTypeKeyedPointerCollection::s_instance, &s_keyedType, &s_keyed_key, &kKeyedKey,
                 nullptr)
        FZ_FIELD(library, FzLibrary, index, &ccLibFieldTypeIndex::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, raw, &ccLibFieldTypeRawPointerArray::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, self, &ccLibFieldTypeRuntimePtr::s_instance, nullptr, nullptr, nullptr, nullptr)
        FZ_FIELD(library, FzLibrary, chain, &ccLibFieldTypePolyPtr::s_instance, &s_nodeType, nullptr, nullptr, nullptr)

#undef FZ_FIELD
#pragma GCC diagnostic pop

        // The text of a resolved object names a circle, placed in the load image.
        void* resolveCircle(const char* text, ccLibLoadState* state)
        {
            if (state == nullptr || state->m_image == nullptr || text == nullptr)
                return nullptr;
            void* object = state->m_image->alloc(sizeof(FzCircle), true);
            if (object == nullptr)
                return nullptr;
            std::memset(object, 0, sizeof(FzCircle));
            s_circleType.setTypeHeader(object);
            FzCircle* circle = static_cast<FzCircle*>(object);
            circle->name.m_text = const_cast<char*>(state->m_image->intern(text));
            circle->name.m_hash = circle->name.m_text != nullptr ? ccHashedString::s_computeHash(circle->name.m_text) : 0;
            circle->scale = 1.0f;
            return object;
        }

        // The run-time values: the library's own address and a raw array in the image naming the root.
        void libraryBinaryLoad(void* root, ccLibLoadState* state)
        {
            FzLibrary* library = static_cast<FzLibrary*>(root);
            library->self.m_pointer = library;
            library->raw.resizeInImage(state->m_image, 2);
            if (library->raw.m_count == 2)
            {
                library->raw.m_items[0] = library;
                library->raw.m_items[1] = nullptr;
            }
        }
    }

    ccLibType& libraryType() { return s_libraryType; }

    uint64_t touchLibrary(const void* root)
    {
        if (root == nullptr)
            return 0;
        // The writer follows every object, array and text of the library.
        ccLibXmlSerializer writer(ccFileName("touch.sli"));
        ccLibWriteContext context = {&writer, 1};
        uint64_t count = s_libraryType.writeInstance(root, &context, true) ? 1 : 0;
        const FzLibrary* library = static_cast<const FzLibrary*>(root);
        // Lookups through the rebuilt indexes.
        for (uint32_t i = 0; i < library->entries.size(); ++i)
            count += library->entries.findByName(library->entries[i].id.c_str(), &s_entryType, entryName) != nullptr ? 1 : 0;
        for (uint32_t i = 0; i < library->named.size(); ++i)
        {
            const FzShape* shape = library->named[i];
            count += shape != nullptr && library->named.findByName(shape->name.c_str(), shapeName) != nullptr ? 1 : 0;
        }
        for (const ccLibKey& key : library->slots.m_index)
            count += key.m_key != 0 ? 1 : 0;
        for (const ccLibKey& key : library->keyed.m_index)
            count += key.m_key != 0 ? 1 : 0;
        return count;
    }
}
