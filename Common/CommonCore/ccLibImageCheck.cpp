// ccLibImageCheck: walks a library image's data block from its root object with the registered classes,
// derives every pointer slot and typed object the image must list, checks counts, objects, buffers and
// texts against the data, then relocates the block and rebuilds its collection indexes.
#include "Common/CommonCore/ccLibImageCheck.h"

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccVector.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace CommonCore
{
    namespace
    {
        // How the image check treats the values of a field kind.
        enum class EKind
        {
            Plain,
            Bool,
            Text,
            Name,
            Key,
            Object,
            Ptr,
            PolyPtr,
            ResolvedPtr,
            LinkOrPtr,
            LinkOrPolyPtr,
            Array,
            PointerArray,
            LinkOrPolyArray,
            Collection,
            KeyedCollection,
            PointerCollection,
            KeyedPointerCollection,
            Index,
            RawPointerArray,
            RuntimePtr,
            Unknown,
        };

        EKind kindOf(const ccLibFieldType* type)
        {
            struct SEntry
            {
                const ccLibFieldType* type;
                EKind kind;
            };
            static const SEntry s_kinds[] = {
                {&ccLibFieldTypeString::s_instance, EKind::Text},
                {&ccLibFieldTypeFileName::s_instance, EKind::Text},
                {&ccLibFieldTypeTag::s_instance, EKind::Text},
                {&ccLibFieldTypeName::s_instance, EKind::Name},
                {&ccLibFieldTypeKey::s_instance, EKind::Key},
                {&ccLibFieldTypeObject::s_instance, EKind::Object},
                {&ccLibFieldTypePtr::s_instance, EKind::Ptr},
                {&ccLibFieldTypePolyPtr::s_instance, EKind::PolyPtr},
                {&ccLibFieldTypeLinkOrPtr::s_instance, EKind::LinkOrPtr},
                {&ccLibFieldTypeLinkOrPolyPtr::s_instance, EKind::LinkOrPolyPtr},
                {&ccLibFieldTypeArray::s_instance, EKind::Array},
                {&ccLibFieldTypePointerArray::s_instance, EKind::PointerArray},
                {&ccLibFieldTypeLinkOrPolyArray::s_instance, EKind::LinkOrPolyArray},
                {&ccLibFieldTypeCollection::s_instance, EKind::Collection},
                {&ccLibFieldTypeKeyedCollection::s_instance, EKind::KeyedCollection},
                {&ccLibFieldTypePointerCollection::s_instance, EKind::PointerCollection},
                {&ccLibFieldTypeKeyedPointerCollection::s_instance, EKind::KeyedPointerCollection},
                {&ccLibFieldTypeIndex::s_instance, EKind::Index},
                {&ccLibFieldTypeRawPointerArray::s_instance, EKind::RawPointerArray},
                {&ccLibFieldTypeRuntimePtr::s_instance, EKind::RuntimePtr},
                {&ccLibFieldTypeBool::s_instance, EKind::Bool},
                {&ccLibFieldTypeInt32::s_instance, EKind::Plain},
                {&ccLibFieldTypeUInt32::s_instance, EKind::Plain},
                {&ccLibFieldTypeInt64::s_instance, EKind::Plain},
                {&ccLibFieldTypeUInt64::s_instance, EKind::Plain},
                {&ccLibFieldTypeInt8::s_instance, EKind::Plain},
                {&ccLibFieldTypeFloat::s_instance, EKind::Plain},
                {&ccLibFieldTypeReal::s_instance, EKind::Plain},
                {&ccLibFieldTypePositiveFloat::s_instance, EKind::Plain},
                {&ccLibFieldTypePercent::s_instance, EKind::Plain},
                {&ccLibFieldTypeDegrees::s_instance, EKind::Plain},
                {&ccLibFieldTypeDecibel::s_instance, EKind::Plain},
                {&ccLibFieldTypeVector2::s_instance, EKind::Plain},
                {&ccLibFieldTypeVector3::s_instance, EKind::Plain},
                {&ccLibFieldTypeVector4::s_instance, EKind::Plain},
                {&ccLibFieldTypeColor3::s_instance, EKind::Plain},
                {&ccLibFieldTypeColor4::s_instance, EKind::Plain},
            };
            for (const SEntry& entry : s_kinds)
            {
                if (entry.type == type)
                    return entry.kind;
            }
            // Enumerations are plain 32-bit words; a resolved object is an owned polymorphic object.
            if (dynamic_cast<const ccLibFieldTypeEnumBase*>(type) != nullptr)
                return EKind::Plain;
            if (dynamic_cast<const ccLibFieldTypeResolvedPtr*>(type) != nullptr)
                return EKind::ResolvedPtr;
            return EKind::Unknown;
        }

        // Offset of a member inside its value form, measured on a value built on the stack.
        template <typename T, typename M>
        uint32_t memberOffset(M T::*member)
        {
            T probe;
            return uint32_t(reinterpret_cast<const uint8_t*>(&(probe.*member)) - reinterpret_cast<const uint8_t*>(&probe));
        }

        uint32_t loadLE32(const uint8_t* at)
        {
            return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        }

        // Sorts records by a 32-bit key, equal keys keeping their order: one counting pass over the four key
        // bytes, then one scatter through the scratch bytes per byte position where the keys differ (offsets
        // into one data block mostly share their top byte). Linear in the count; false when the scratch could
        // not be had (the list is then unchanged).
        template <typename T, typename KeyOf>
        bool radixSort(ccVector<T>& list, ccVector<uint8_t>& scratch, KeyOf keyOf)
        {
            static_assert(std::is_trivially_copyable_v<T>);
            uint32_t count = list.size();
            if (count < 2)
                return true;
            uint64_t bytes = uint64_t(count) * sizeof(T);
            if (bytes > UINT32_MAX || (scratch.size() < bytes && !scratch.resize(uint32_t(bytes))))
                return false;
            uint32_t histogram[4][256] = {};
            for (uint32_t i = 0; i < count; ++i)
            {
                uint32_t key = keyOf(list[i]);
                ++histogram[0][key & 0xFFu];
                ++histogram[1][(key >> 8) & 0xFFu];
                ++histogram[2][(key >> 16) & 0xFFu];
                ++histogram[3][key >> 24];
            }
            uint8_t* from = reinterpret_cast<uint8_t*>(list.data());
            uint8_t* to = scratch.data();
            uint32_t firstKey = keyOf(list[0]);
            for (uint32_t pass = 0; pass < 4; ++pass)
            {
                uint32_t shift = 8 * pass;
                if (histogram[pass][(firstKey >> shift) & 0xFFu] == count)
                    continue;
                uint32_t next[256];
                uint32_t sum = 0;
                for (uint32_t digit = 0; digit < 256; ++digit)
                {
                    next[digit] = sum;
                    sum += histogram[pass][digit];
                }
                for (uint32_t i = 0; i < count; ++i)
                {
                    T item;
                    std::memcpy(&item, from + uint64_t(i) * sizeof(T), sizeof(T));
                    std::memcpy(to + uint64_t(next[(keyOf(item) >> shift) & 0xFFu]++) * sizeof(T), &item, sizeof(T));
                }
                std::swap(from, to);
            }
            if (from != reinterpret_cast<uint8_t*>(list.data()))
                std::memcpy(list.data(), from, bytes);
            return true;
        }

        // An object's class as its walk needs it: from the field, from the object's header, or both.
        struct SVisit
        {
            uint32_t offset;
            const ccLibType* type;
            bool recordType;
        };

        // Bytes of the data that one object or buffer placed on its own occupies.
        struct SExtent
        {
            uint64_t begin;
            uint64_t end;
        };

        struct STyped
        {
            uint32_t offset;
            const ccLibType* type;
        };

        // A text: where it starts, where its terminator lies, its name hash and its place in the index order.
        struct SText
        {
            uint32_t begin;
            uint32_t end;
            uint32_t hash;
            uint32_t rank;
        };

        // A field of a class as the walk visits it: the field, the class that declares it, and its kind.
        struct SStep
        {
            const ccLibField* field;
            const ccLibType* owner;
            EKind kind;
        };

        // A class's fields in walk order: a range of the step list.
        struct SPlan
        {
            const ccLibType* type;
            uint32_t first;
            uint32_t count;
        };

        // A collection whose index is built again once the block is relocated: its value, the field, and
        // the range of its items' nodes in the node list.
        struct SCollection
        {
            uint32_t value;
            const ccLibField* field;
            bool keyed;
            uint32_t firstNode;
            uint32_t nodeCount;
        };

        class ImageWalk
        {
        public:
            ImageWalk(const ccLibImageCheck::SBlock& block, char* reason, uint32_t reasonSize)
                : m_block(block), m_data(block.data), m_size(block.dataSize), m_reason(reason), m_reasonSize(reasonSize)
            {
                m_units = uint64_t(block.dataSize) * ccLibImageCheck::kUnitsPerDataByte + ccLibImageCheck::kUnitsBase;
                m_nameTextOffset = memberOffset(&ccLibName::m_text);
                m_nameHashOffset = memberOffset(&ccLibName::m_hash);
                m_keyOffset = memberOffset(&ccLibKey::m_key);
                m_linkFlagOffset = memberOffset(&ccLibLinkOrPtrBase::m_isLink);
                m_resolvedStateOffset = memberOffset(&ccLibResolvedPtrBase::m_loadState);
                m_itemsOffset = memberOffset(&ccLibArrayBase::m_items);
                m_pointerItemsOffset = memberOffset(&ccLibPointerArrayBase::m_items);
                m_entriesOffset = memberOffset(&ccLibLinkOrPolyArrayBase::m_entries);
                m_rawItemsOffset = memberOffset(&ccLibRawPointerArrayBase::m_items);
                m_collectionItemsOffset = memberOffset(&ccLibCollectionBase::m_items);
                m_collectionIndexOffset = memberOffset(&ccLibCollectionBase::m_index);
                m_pointerCollectionItemsOffset = memberOffset(&ccLibPointerCollectionBase::m_items);
                m_pointerCollectionIndexOffset = memberOffset(&ccLibPointerCollectionBase::m_index);
            }

            const char* run()
            {
                if ((reinterpret_cast<uintptr_t>(m_data) & 15u) != 0)
                    return fail("its data block is not aligned");
                // The lists the walk must find, at the sizes the image gives (its relocation section holds
                // four bytes for each): a sound image fills them without growing them.
                (void)m_slots.reserve(m_block.slotCount);
                (void)m_typed.reserve(m_block.typedCount);
                if (!placeObject(m_block.rootOffset, m_block.rootType))
                    return m_reason;
                while (!m_visits.empty())
                {
                    SVisit visit = m_visits.back();
                    m_visits.pop_back();
                    if (!walkObject(visit))
                        return m_reason;
                }
                reserveSortScratch();
                if (!compareLists() || !checkExtents() || !checkTexts() || !checkNames())
                    return m_reason;
                relocate();
                if (!buildIndexes())
                    return m_reason;
                return nullptr;
            }

        private:
            // ---- Reporting and the budget ----

            const char* fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
            {
                if (!m_failed && m_reason != nullptr && m_reasonSize != 0)
                {
                    va_list args;
                    va_start(args, format);
                    std::vsnprintf(m_reason, m_reasonSize, format, args);
                    va_end(args);
                }
                m_failed = true;
                return m_reason;
            }

            bool charge(uint64_t units)
            {
                if (units > m_units)
                {
                    fail("checking it would take more work than its size allows");
                    return false;
                }
                m_units -= units;
                return true;
            }

            // The scratch of every sort below, at the size of the largest list, had once (a sort without it
            // falls back to a comparison sort).
            void reserveSortScratch()
            {
                uint64_t largest =
                    std::max<uint64_t>(uint64_t(m_slots.size()) * sizeof(uint32_t), uint64_t(m_typed.size()) * sizeof(STyped));
                largest = std::max<uint64_t>(largest, uint64_t(m_extents.size()) * sizeof(SExtent));
                largest = std::max<uint64_t>(largest, uint64_t(m_textTargets.size()) * sizeof(uint32_t));
                largest = std::max<uint64_t>(largest, uint64_t(std::max(m_names.size(), m_keys.size())) * sizeof(uint32_t));
                uint64_t nodes = 0;
                for (const SCollection& collection : m_collections)
                    nodes = std::max<uint64_t>(nodes, collection.nodeCount);
                // A collection's items are sorted as a key of 8 bytes and a node of 4, padded to 16.
                largest = std::max<uint64_t>(largest, nodes * 16);
                if (largest <= UINT32_MAX)
                    (void)m_sortScratch.resize(uint32_t(largest));
            }

            // Stable by the key either way: the radix sort, or a merge sort when its scratch cannot be had.
            template <typename T, typename KeyOf>
            void sortByKey(ccVector<T>& list, KeyOf keyOf)
            {
                if (!radixSort(list, m_sortScratch, keyOf))
                    std::stable_sort(list.begin(), list.end(), [&keyOf](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
            }

            template <typename T>
            bool push(ccVector<T>& list, const T& value)
            {
                if (list.push_back(value) != nullptr)
                    return true;
                fail("the memory to check it could not be had");
                return false;
            }

            // ---- Reading the data ----

            bool inData(uint64_t offset, uint64_t size) const { return offset <= m_size && size <= m_size - offset; }

            bool need(uint64_t offset, uint64_t size, const ccLibField* field)
            {
                if (inData(offset, size))
                    return true;
                fail("field \"%s\" lies outside its data block", field->getName());
                return false;
            }

            uint64_t word(uint64_t offset) const
            {
                uint64_t value = 0;
                std::memcpy(&value, m_data + offset, sizeof(value));
                return value;
            }

            uint32_t word32(uint64_t offset) const
            {
                uint32_t value = 0;
                std::memcpy(&value, m_data + offset, sizeof(value));
                return value;
            }

            // A pointer slot the image must list; its content (an offset into the data, 0 for null) must
            // aim inside the data past the reserved bytes.
            bool addSlot(uint64_t slot, const ccLibField* field, uint64_t& target)
            {
                if (!need(slot, sizeof(uint64_t), field))
                    return false;
                target = word(slot);
                if (target != 0 && (target < m_block.rootOffset || target >= m_size))
                {
                    fail("a pointer of field \"%s\" aims outside its data block", field->getName());
                    return false;
                }
                return push(m_slots, uint32_t(slot));
            }

            bool addTextSlot(uint64_t slot, const ccLibField* field)
            {
                uint64_t target = 0;
                if (!addSlot(slot, field, target))
                    return false;
                return target == 0 || push(m_textTargets, uint32_t(target));
            }

            // An object placed on its own (16-byte aligned, like every object of the image allocator): its
            // bytes are an extent of their own, and it is walked with its class.
            bool placeObject(uint64_t offset, const ccLibType* type)
            {
                if (type == nullptr)
                {
                    fail("an object has no class");
                    return false;
                }
                uint64_t size = type->getSize() != 0 ? type->getSize() : 1;
                if ((offset & 15u) != 0 || offset < m_block.rootOffset || !inData(offset, size))
                {
                    fail("an object of class \"%s\" lies outside its data block", type->getName());
                    return false;
                }
                return push(m_extents, SExtent{offset, offset + size}) && push(m_visits, SVisit{uint32_t(offset), type, true});
            }

            // A buffer of count items of itemSize bytes (an item of no bytes still costs a unit).
            bool placeBuffer(uint64_t offset, uint64_t count, uint64_t itemSize, const ccLibField* field)
            {
                uint64_t size = count * itemSize;
                if (offset == 0 || (offset & 15u) != 0 || !inData(offset, size != 0 ? size : 1) ||
                    (itemSize != 0 && count > (m_size - offset) / itemSize))
                {
                    fail("the %llu items of field \"%s\" do not fit its data block", static_cast<unsigned long long>(count),
                         field->getName());
                    return false;
                }
                return charge(count) && push(m_extents, SExtent{offset, offset + (size != 0 ? size : 1)});
            }

            // The class of an object that a field of itemClass owns: the item class itself when it has no
            // type header, else the registered class of the header, which must derive from the item class.
            const ccLibType* classAt(const ccLibType* itemClass, uint64_t offset, const ccLibField* field)
            {
                if (itemClass == nullptr)
                {
                    fail("field \"%s\" has no class", field->getName());
                    return nullptr;
                }
                if (itemClass->getConstruct() == nullptr)
                    return itemClass;
                if (!need(offset, sizeof(uint64_t), field))
                    return nullptr;
                uint64_t hash = word(offset);
                const ccLibType* type = hash <= UINT32_MAX ? ccLibType::s_findByHash(uint32_t(hash)) : nullptr;
                bool derived = false;
                for (const ccLibType* at = type; at != nullptr && !derived; at = at->getParent())
                    derived = at == itemClass;
                if (type == nullptr || type->getConstruct() == nullptr || type->isAbstract() || !derived)
                {
                    fail("an object of field \"%s\" is of an unknown class or of one that does not derive from \"%s\"", field->getName(),
                         itemClass->getName());
                    return nullptr;
                }
                return type;
            }

            // The name or key node of a collection's item: through the field's name accessor, else at its
            // key field, else the item itself; it must lie inside the item.
            bool nodeOf(uint64_t item, const ccLibType* itemClass, const ccLibField* field, uint64_t nodeSize, uint64_t& node)
            {
                const ccLibNameAccessor* accessor = field->getNameAccessor();
                if (accessor != nullptr && *accessor != nullptr)
                {
                    uint64_t offset = 0;
                    if (!accessorOffset(*accessor, itemClass, field, item, offset))
                        return false;
                    node = item + offset;
                }
                else if (field->getKeyField() != nullptr)
                    node = item + field->getKeyField()->getOffset();
                else
                    node = item;
                uint64_t itemSize = itemClass != nullptr ? itemClass->getSize() : 0;
                if (node < item || node - item > itemSize || itemSize - (node - item) < nodeSize || !inData(node, nodeSize))
                {
                    fail("the index node of an item of field \"%s\" lies outside the item", field->getName());
                    return false;
                }
                return true;
            }

            // Where a name accessor finds the node inside an item of a class. An item with a type header is not
            // an object before relocation (its header holds a hash), so the accessor is asked about an instance
            // built for the purpose, once per field and class.
            bool accessorOffset(ccLibNameAccessor accessor, const ccLibType* itemClass, const ccLibField* field, uint64_t item,
                                uint64_t& offset)
            {
                if (itemClass == nullptr || itemClass->getConstruct() == nullptr)
                {
                    offset = uint64_t(reinterpret_cast<const uint8_t*>(accessor(m_data + item)) - (m_data + item));
                    return true;
                }
                for (const SAccessorOffset& known : m_accessorOffsets)
                {
                    if (known.field == field && known.type == itemClass)
                    {
                        offset = known.offset;
                        return true;
                    }
                }
                uint64_t size = itemClass->getSize() > sizeof(uint64_t) ? itemClass->getSize() : sizeof(uint64_t);
                void* probe = memoryAlloc(size, "Common/CommonCore/ccLibImageCheck", __LINE__, itemClass->getName());
                if (probe == nullptr)
                    return fail("the memory to check it could not be had") == nullptr;
                std::memset(probe, 0, size);
                // Like the registration's scratch instance, the probe is not destroyed: a constructed library
                // object owns nothing yet.
                itemClass->getConstruct()(probe);
                offset = uint64_t(reinterpret_cast<const uint8_t*>(accessor(probe)) - static_cast<const uint8_t*>(probe));
                memoryFree(probe, "Common/CommonCore/ccLibImageCheck", __LINE__);
                return push(m_accessorOffsets, SAccessorOffset{field, itemClass, offset});
            }

            // ---- The walk ----

            bool walkObject(const SVisit& visit)
            {
                if (!charge(1))
                    return false;
                const ccLibType* type = visit.type;
                if (visit.recordType && type->getConstruct() != nullptr)
                {
                    if (!inData(visit.offset, sizeof(uint64_t)) || word(visit.offset) != type->getNameHash())
                        return fail("the type header of an object of class \"%s\" names another class", type->getName()) == nullptr;
                    if (!push(m_typed, STyped{visit.offset, type}))
                        return false;
                }
                SPlan plan = {};
                if (!planOf(type, plan))
                    return false;
                for (uint32_t i = 0; i < plan.count; ++i)
                {
                    const SStep step = m_steps[plan.first + i];
                    if (!charge(1) || !walkField(step.field, step.kind, uint64_t(visit.offset) + step.field->getOffset(), step.owner))
                        return false;
                }
                return true;
            }

            // The fields of a class and of its parents in walk order, each with the kind its values are checked
            // as: found once per class of the image, then looked up by the class's address.
            bool planOf(const ccLibType* type, SPlan& plan)
            {
                uint32_t mask = m_plans.size() - 1;
                if (m_plans.size() != 0)
                {
                    for (uint32_t at = planSlot(type) & mask;; at = (at + 1) & mask)
                    {
                        if (m_plans[at].type == type)
                        {
                            plan = m_plans[at];
                            return true;
                        }
                        if (m_plans[at].type == nullptr)
                            break;
                    }
                }
                plan = SPlan{type, m_steps.size(), 0};
                for (const ccLibType* at = type; at != nullptr; at = at->getParent())
                {
                    for (const ccLibField* field = at->getFields(); field != nullptr; field = field->getNext())
                    {
                        if (!push(m_steps, SStep{field, at, kindOf(field->getFieldType())}))
                            return false;
                        ++plan.count;
                    }
                }
                // The table stays at most half full.
                if (2 * (m_planCount + 1) > m_plans.size())
                {
                    ccVector<SPlan> grown;
                    uint32_t capacity = m_plans.size() != 0 ? 2 * m_plans.size() : 16;
                    if (!grown.resize(capacity))
                        return fail("the memory to check it could not be had") == nullptr;
                    for (const SPlan& known : m_plans)
                    {
                        if (known.type != nullptr)
                            insertPlan(grown, known);
                    }
                    m_plans = std::move(grown);
                }
                insertPlan(m_plans, plan);
                ++m_planCount;
                return true;
            }

            static uint32_t planSlot(const ccLibType* type)
            {
                uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(type));
                return uint32_t((bits * 0x9E3779B97F4A7C15ull) >> 40);
            }

            static void insertPlan(ccVector<SPlan>& table, const SPlan& plan)
            {
                uint32_t mask = table.size() - 1;
                uint32_t at = planSlot(plan.type) & mask;
                while (table[at].type != nullptr)
                    at = (at + 1) & mask;
                table[at] = plan;
            }

            bool walkOwned(uint64_t slot, const ccLibField* field, bool polymorphic)
            {
                uint64_t target = 0;
                if (!addSlot(slot, field, target))
                    return false;
                if (target == 0)
                    return true;
                const ccLibType* type = polymorphic ? classAt(field->getSubType(), target, field) : field->getSubType();
                return type != nullptr && placeObject(target, type);
            }

            bool walkLinkOrOwned(uint64_t value, const ccLibField* field, bool polymorphic)
            {
                if (!need(value, m_linkFlagOffset + sizeof(uint32_t), field))
                    return false;
                uint32_t flag = word32(value + m_linkFlagOffset);
                if (flag > 1)
                    return fail("the link flag of field \"%s\" is neither 0 nor 1", field->getName()) == nullptr;
                if (flag == 1)
                    return addTextSlot(value, field);
                return walkOwned(value, field, polymorphic);
            }

            // Count and buffer slot of an array form; the buffer holds count items of itemSize bytes.
            bool walkBuffer(uint64_t value, uint32_t itemsOffset, uint64_t itemSize, const ccLibField* field, uint32_t& count,
                            uint64_t& buffer)
            {
                if (!need(value, sizeof(uint32_t), field))
                    return false;
                count = word32(value);
                if (!addSlot(value + itemsOffset, field, buffer))
                    return false;
                return count == 0 || placeBuffer(buffer, count, itemSize, field);
            }

            bool walkInlineItems(uint64_t value, uint32_t itemsOffset, const ccLibField* field, uint32_t& count, uint64_t& buffer)
            {
                const ccLibType* itemClass = field->getSubType();
                if (itemClass == nullptr)
                    return fail("field \"%s\" has no class", field->getName()) == nullptr;
                if (!walkBuffer(value, itemsOffset, itemClass->getSize(), field, count, buffer))
                    return false;
                for (uint32_t i = 0; i < count; ++i)
                {
                    if (!push(m_visits, SVisit{uint32_t(buffer + uint64_t(i) * itemClass->getSize()), itemClass, true}))
                        return false;
                }
                return true;
            }

            bool walkPointerItems(uint64_t value, uint32_t itemsOffset, const ccLibField* field, uint32_t& count, uint64_t& buffer)
            {
                if (!walkBuffer(value, itemsOffset, sizeof(uint64_t), field, count, buffer))
                    return false;
                for (uint32_t i = 0; i < count; ++i)
                {
                    uint64_t entry = buffer + 8 * uint64_t(i);
                    if (word(entry) != 0 && !walkOwned(entry, field, true))
                        return false;
                }
                return true;
            }

            // The index header's six links and, for each item, its node's three links; the collection is
            // filed for the index to be built again.
            bool walkIndex(uint64_t value, uint32_t indexOffset, const ccLibField* field, bool keyed, uint32_t count, uint64_t buffer,
                           bool inlineItems)
            {
                uint64_t target = 0;
                for (uint32_t i = 0; i < 6; ++i)
                {
                    if (!addSlot(value + indexOffset + 8 * uint64_t(i), field, target))
                        return false;
                }
                SCollection collection = {uint32_t(value), field, keyed, m_nodes.size(), 0};
                uint64_t nodeSize = keyed ? sizeof(ccLibKey) : sizeof(ccLibName);
                for (uint32_t i = 0; i < count; ++i)
                {
                    uint64_t item = 0;
                    const ccLibType* itemClass = field->getSubType();
                    if (inlineItems)
                    {
                        item = buffer + uint64_t(i) * itemClass->getSize();
                    }
                    else
                    {
                        item = word(buffer + 8 * uint64_t(i));
                        if (item == 0)
                            continue;
                        itemClass = classAt(itemClass, item, field);
                        if (itemClass == nullptr)
                            return false;
                    }
                    uint64_t node = 0;
                    if (!nodeOf(item, itemClass, field, nodeSize, node))
                        return false;
                    for (uint32_t link = 0; link < 3; ++link)
                    {
                        if (!addSlot(node + 8 * uint64_t(link), field, target))
                            return false;
                    }
                    if (!push(m_nodes, uint32_t(node)))
                        return false;
                    ++collection.nodeCount;
                }
                return push(m_collections, collection);
            }

            bool walkField(const ccLibField* field, EKind kind, uint64_t value, const ccLibType* owner)
            {
                uint64_t target = 0;
                uint32_t count = 0;
                uint64_t buffer = 0;
                switch (kind)
                {
                case EKind::Plain:
                    return true;
                case EKind::Bool:
                    if (!need(value, 1, field))
                        return false;
                    if (m_data[value] > 1)
                        return fail("boolean field \"%s\" holds neither 0 nor 1", field->getName()) == nullptr;
                    return true;
                case EKind::Text:
                    return addTextSlot(value, field);
                case EKind::Name:
                    if (!need(value, sizeof(ccLibName), field) || !addTextSlot(value + m_nameTextOffset, field))
                        return false;
                    return push(m_names, uint32_t(value));
                case EKind::Key:
                    if (field->getSubType() == nullptr || !need(value, sizeof(ccLibKey), field))
                        return fail("key field \"%s\" has no class or lies outside its data", field->getName()) == nullptr;
                    return push(m_keys, uint32_t(value)) &&
                           push(m_visits, SVisit{uint32_t(value + m_keyOffset), field->getSubType(), false});
                case EKind::Object:
                    if (field->getSubType() == nullptr)
                        return fail("field \"%s\" has no class", field->getName()) == nullptr;
                    return push(m_visits, SVisit{uint32_t(value), field->getSubType(), true});
                case EKind::Ptr:
                    return walkOwned(value, field, false);
                case EKind::PolyPtr:
                    return walkOwned(value, field, true);
                case EKind::ResolvedPtr:
                    // The second word holds a load state only while a default is set.
                    if (!need(value, m_resolvedStateOffset + sizeof(uint64_t), field))
                        return false;
                    if (word(value + m_resolvedStateOffset) != 0)
                        return fail("field \"%s\" holds a load state", field->getName()) == nullptr;
                    return walkOwned(value, field, true);
                case EKind::LinkOrPtr:
                    return walkLinkOrOwned(value, field, false);
                case EKind::LinkOrPolyPtr:
                    return walkLinkOrOwned(value, field, true);
                case EKind::Array:
                    return walkInlineItems(value, m_itemsOffset, field, count, buffer);
                case EKind::PointerArray:
                    return walkPointerItems(value, m_pointerItemsOffset, field, count, buffer);
                case EKind::LinkOrPolyArray:
                {
                    if (field->getSubType() == nullptr)
                        return fail("field \"%s\" has no class", field->getName()) == nullptr;
                    if (!walkBuffer(value, m_entriesOffset, sizeof(ccLibLinkOrPtrBase), field, count, buffer))
                        return false;
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        uint64_t entry = buffer + uint64_t(i) * sizeof(ccLibLinkOrPtrBase);
                        if (word(entry) != 0 && !walkLinkOrOwned(entry, field, true))
                            return false;
                        if (word(entry) == 0 && word32(entry + m_linkFlagOffset) > 1)
                            return fail("the link flag of field \"%s\" is neither 0 nor 1", field->getName()) == nullptr;
                    }
                    return true;
                }
                case EKind::Collection:
                case EKind::KeyedCollection:
                    return walkInlineItems(value, m_collectionItemsOffset, field, count, buffer) &&
                           walkIndex(value, m_collectionIndexOffset, field, kind == EKind::KeyedCollection, count, buffer, true);
                case EKind::PointerCollection:
                case EKind::KeyedPointerCollection:
                    return walkPointerItems(value, m_pointerCollectionItemsOffset, field, count, buffer) &&
                           walkIndex(value, m_pointerCollectionIndexOffset, field, kind == EKind::KeyedPointerCollection, count, buffer,
                                     false);
                case EKind::Index:
                    for (uint32_t i = 0; i < 6; ++i)
                    {
                        if (!addSlot(value + 8 * uint64_t(i), field, target))
                            return false;
                    }
                    return true;
                case EKind::RawPointerArray:
                    if (!walkBuffer(value, m_rawItemsOffset, sizeof(uint64_t), field, count, buffer))
                        return false;
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        uint64_t entry = buffer + 8 * uint64_t(i);
                        if (word(entry) != 0 && !addSlot(entry, field, target))
                            return false;
                    }
                    return true;
                case EKind::RuntimePtr:
                    return addSlot(value, field, target);
                case EKind::Unknown:
                    break;
                }
                return fail("field \"%s\" of class \"%s\" is of a kind that binary images cannot hold", field->getName(),
                            owner->getName()) == nullptr;
            }

            // ---- What the walk found against what the image says ----

            bool compareLists()
            {
                sortByKey(m_slots, [](uint32_t slot) { return slot; });
                if (std::adjacent_find(m_slots.begin(), m_slots.end()) != m_slots.end())
                    return fail("two of its values share a pointer slot") == nullptr;
                if (m_slots.size() != m_block.slotCount)
                    return fail("it lists %u pointer slots where its classes give %u", m_block.slotCount, m_slots.size()) == nullptr;
                for (uint32_t i = 0; i < m_slots.size(); ++i)
                {
                    if (loadLE32(m_block.relocation + 4 * uint64_t(i)) != m_slots[i])
                        return fail("its pointer slot list is not the one its classes give") == nullptr;
                }
                sortByKey(m_typed, [](const STyped& typed) { return typed.offset; });
                for (uint32_t i = 1; i < m_typed.size(); ++i)
                {
                    if (m_typed[i].offset == m_typed[i - 1].offset)
                        return fail("two of its objects share a type header") == nullptr;
                }
                if (m_typed.size() != m_block.typedCount)
                    return fail("it lists %u typed objects where its classes give %u", m_block.typedCount, m_typed.size()) == nullptr;
                const uint8_t* typedList = m_block.relocation + 4 * uint64_t(m_block.slotCount);
                for (uint32_t i = 0; i < m_typed.size(); ++i)
                {
                    if (loadLE32(typedList + 4 * uint64_t(i)) != m_typed[i].offset)
                        return fail("its typed object list is not the one its classes give") == nullptr;
                }
                return true;
            }

            bool checkExtents()
            {
                // Every extent lies inside the data, so its start fits 32 bits.
                sortByKey(m_extents, [](const SExtent& extent) { return uint32_t(extent.begin); });
                for (uint32_t i = 1; i < m_extents.size(); ++i)
                {
                    if (m_extents[i].begin < m_extents[i - 1].end)
                        return fail("two of its objects or buffers overlap") == nullptr;
                }
                return true;
            }

            // Every text lies outside the objects and buffers and apart from the other texts, and is
            // terminated before the next of them: relocation cannot touch it and each byte is read once.
            bool checkTexts()
            {
                sortByKey(m_textTargets, [](uint32_t target) { return target; });
                uint32_t* uniqueEnd = std::unique(m_textTargets.begin(), m_textTargets.end());
                uint32_t count = uint32_t(uniqueEnd - m_textTargets.begin());
                if (!m_texts.reserve(count))
                    return fail("the memory to check it could not be had") == nullptr;
                uint32_t extent = 0;
                for (uint32_t i = 0; i < count; ++i)
                {
                    uint64_t begin = m_textTargets[i];
                    while (extent < m_extents.size() && m_extents[extent].end <= begin)
                        ++extent;
                    uint64_t limit = m_size;
                    if (extent < m_extents.size())
                    {
                        if (m_extents[extent].begin <= begin)
                            return fail("a text lies inside an object") == nullptr;
                        limit = m_extents[extent].begin;
                    }
                    if (i + 1 < count)
                        limit = std::min<uint64_t>(limit, m_textTargets[i + 1]);
                    const void* terminator = std::memchr(m_data + begin, 0, limit - begin);
                    if (terminator == nullptr)
                        return fail("a text is not terminated before the next object or text") == nullptr;
                    uint32_t end = uint32_t(static_cast<const uint8_t*>(terminator) - m_data);
                    const char* text = reinterpret_cast<const char*>(m_data + begin);
                    m_texts.push_back(SText{uint32_t(begin), end, ccHashedString::s_computeHash(text), 0});
                }
                // Ranks in the order of the name indexes; equal texts share a rank. The texts are ordered by
                // hash in linear time, then each run of one hash by a stable merge in which each text takes
                // part in a logarithmic number of comparisons, so the work stays near the data's size.
                ccVector<uint32_t> order;
                if (!order.resize(count))
                    return fail("the memory to check it could not be had") == nullptr;
                for (uint32_t i = 0; i < count; ++i)
                    order[i] = i;
                auto keyOf = [this](uint32_t i) {
                    return ccLibNameKey{m_texts[i].hash, reinterpret_cast<const char*>(m_data + m_texts[i].begin), 0};
                };
                sortByKey(order, [this](uint32_t i) { return m_texts[i].hash; });
                for (uint32_t first = 0; first < count;)
                {
                    uint32_t last = first + 1;
                    while (last < count && m_texts[order[last]].hash == m_texts[order[first]].hash)
                        ++last;
                    if (last - first > 1)
                        std::stable_sort(order.begin() + first, order.begin() + last,
                                         [&keyOf](uint32_t a, uint32_t b) { return ccLibNameIndexTraits::less(keyOf(a), keyOf(b)); });
                    first = last;
                }
                uint32_t rank = 0;
                for (uint32_t i = 0; i < count; ++i)
                {
                    if (i != 0 && ccLibNameIndexTraits::less(keyOf(order[i - 1]), keyOf(order[i])))
                        ++rank;
                    m_texts[order[i]].rank = rank;
                }
                return true;
            }

            const SText* findText(uint64_t begin) const
            {
                const SText* found =
                    std::lower_bound(m_texts.begin(), m_texts.end(), begin, [](const SText& text, uint64_t at) { return text.begin < at; });
                return found != m_texts.end() && found->begin == begin ? found : nullptr;
            }

            // Each name's hash is its text's; each indexed item's node is one of the walked names (its text
            // was checked) or, for keys, one of the walked keys.
            bool checkNames()
            {
                for (uint32_t node : m_names)
                {
                    uint64_t text = word(uint64_t(node) + m_nameTextOffset);
                    uint32_t hash = word32(uint64_t(node) + m_nameHashOffset);
                    const SText* found = text != 0 ? findText(text) : nullptr;
                    if (text != 0 ? found == nullptr || found->hash != hash : hash != 0)
                        return fail("the hash of a name is not the hash of its text") == nullptr;
                }
                sortByKey(m_names, [](uint32_t node) { return node; });
                sortByKey(m_keys, [](uint32_t node) { return node; });
                for (const SCollection& collection : m_collections)
                {
                    const ccVector<uint32_t>& known = collection.keyed ? m_keys : m_names;
                    for (uint32_t i = 0; i < collection.nodeCount; ++i)
                    {
                        uint32_t node = m_nodes[collection.firstNode + i];
                        if (!std::binary_search(known.begin(), known.end(), node))
                            return fail("an item of field \"%s\" is indexed by a node that is not its %s", collection.field->getName(),
                                        collection.keyed ? "key" : "name") == nullptr;
                    }
                }
                return true;
            }

            // ---- Relocation and indexes ----

            void relocate()
            {
                uintptr_t base = reinterpret_cast<uintptr_t>(m_data);
                for (uint32_t slot : m_slots)
                {
                    uint64_t target = word(slot);
                    uintptr_t pointer = target != 0 ? base + uintptr_t(target) : 0;
                    std::memcpy(m_data + slot, &pointer, sizeof(pointer));
                }
                for (const STyped& typed : m_typed)
                    typed.type->setTypeHeader(m_data + typed.offset);
            }

            // Every name and key node starts outside any index; each collection's items are then filed in
            // index order by linking each after the previous one, so no stored link is ever followed and no
            // text is compared again. A second item of the same name or key, or an item without a name,
            // refuses the image as it fails the XML read.
            bool buildIndexes()
            {
                for (uint32_t node : m_names)
                    reinterpret_cast<ccAVLTreeNode*>(m_data + node)->setSelfLinked();
                for (uint32_t node : m_keys)
                    reinterpret_cast<ccAVLTreeNode*>(m_data + node)->setSelfLinked();
                struct SOrdered
                {
                    int64_t key;
                    uint32_t node;
                };
                ccVector<SOrdered> ordered;
                for (const SCollection& collection : m_collections)
                {
                    uint32_t indexOffset = collection.field->getFieldType() == &ccLibFieldTypeCollection::s_instance ||
                                                   collection.field->getFieldType() == &ccLibFieldTypeKeyedCollection::s_instance
                                               ? m_collectionIndexOffset
                                               : m_pointerCollectionIndexOffset;
                    ccAVLTreeBase* index = reinterpret_cast<ccAVLTreeBase*>(m_data + collection.value + indexOffset);
                    index->init();
                    ordered.clear();
                    for (uint32_t i = 0; i < collection.nodeCount; ++i)
                    {
                        uint32_t node = m_nodes[collection.firstNode + i];
                        int64_t key = 0;
                        if (collection.keyed)
                        {
                            key = int32_t(word32(uint64_t(node) + m_keyOffset));
                        }
                        else
                        {
                            const ccLibName* name = reinterpret_cast<const ccLibName*>(m_data + node);
                            if (!name->isValid())
                                return fail("an item of field \"%s\" has no name", collection.field->getName()) == nullptr;
                            uint64_t text = uint64_t(reinterpret_cast<const uint8_t*>(name->m_text) - m_data);
                            key = findText(text)->rank;
                        }
                        if (!push(ordered, SOrdered{key, node}))
                            return false;
                    }
                    // Keys are signed 32-bit keys (ordered as unsigned words once their sign bit is flipped) or
                    // unsigned ranks.
                    uint32_t flip = collection.keyed ? 0x80000000u : 0u;
                    sortByKey(ordered, [flip](const SOrdered& entry) { return uint32_t(entry.key) ^ flip; });
                    ccAVLTreeNode* previous = nullptr;
                    for (uint32_t i = 0; i < ordered.size(); ++i)
                    {
                        if (i != 0 && ordered[i].key == ordered[i - 1].key)
                            return fail("two items of field \"%s\" have the same %s", collection.field->getName(),
                                        collection.keyed ? "key" : "name") == nullptr;
                        ccAVLTreeNode* node = reinterpret_cast<ccAVLTreeNode*>(m_data + ordered[i].node);
                        if (previous == nullptr)
                            index->link(index->rootSlot(), node, true);
                        else
                            index->link(previous, node, false);
                        previous = node;
                    }
                }
                return true;
            }

            const ccLibImageCheck::SBlock& m_block;
            uint8_t* m_data;
            uint64_t m_size;
            char* m_reason;
            uint32_t m_reasonSize;
            bool m_failed = false;
            uint64_t m_units = 0;

            uint32_t m_nameTextOffset = 0;
            uint32_t m_nameHashOffset = 0;
            uint32_t m_keyOffset = 0;
            uint32_t m_linkFlagOffset = 0;
            uint32_t m_resolvedStateOffset = 0;
            uint32_t m_itemsOffset = 0;
            uint32_t m_pointerItemsOffset = 0;
            uint32_t m_entriesOffset = 0;
            uint32_t m_rawItemsOffset = 0;
            uint32_t m_collectionItemsOffset = 0;
            uint32_t m_collectionIndexOffset = 0;
            uint32_t m_pointerCollectionItemsOffset = 0;
            uint32_t m_pointerCollectionIndexOffset = 0;

            ccVector<SVisit> m_visits;
            ccVector<uint32_t> m_slots;
            ccVector<STyped> m_typed;
            ccVector<SExtent> m_extents;
            ccVector<uint32_t> m_textTargets;
            ccVector<SText> m_texts;
            // Offsets of the walked name and key nodes.
            ccVector<uint32_t> m_names;
            ccVector<uint32_t> m_keys;
            ccVector<uint32_t> m_nodes;
            ccVector<SCollection> m_collections;
            struct SAccessorOffset
            {
                const ccLibField* field;
                const ccLibType* type;
                uint64_t offset;
            };
            ccVector<SAccessorOffset> m_accessorOffsets;
            ccVector<SStep> m_steps;
            // Open addressing by the class's address, a power of two in size (empty entries have no class).
            ccVector<SPlan> m_plans;
            uint32_t m_planCount = 0;
            ccVector<uint8_t> m_sortScratch;
        };
    }

    const char* ccLibImageCheck::s_checkAndRelocate(const SBlock& block, char* reason, uint32_t reasonSize)
    {
        if (block.data == nullptr || block.rootType == nullptr || reason == nullptr || reasonSize == 0)
            return "it cannot be checked";
        ImageWalk walk(block, reason, reasonSize);
        return walk.run();
    }
}
