// The scene core's part in reflection: the name-hash entry of scene objects as a reflected type with its
// value codec.
#include "SceneCore/Core/DAZEReflectedTypes.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PObjectFactoryBase.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstddef>
#include <cstring>

CC_DECLARE_REFLECTED_TYPE(DAZE::PObject, DAZE::kObjectClassId, "PObject");
CC_DECLARE_REFLECTED_TYPE(DAZE::PNode, DAZE::kNodeClassId, "PNode");

namespace DAZE
{
    namespace
    {
        uint64_t bytesLeft(const PMemoryStream* stream) { return stream->tell() < stream->size() ? stream->size() - stream->tell() : 0; }

        class ObjectHashEntryCodec final : public CommonCore::ccValueCodec
        {
        public:
            bool read(void* destination, const CommonCore::ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                return destination != nullptr && readObjectHashEntryName(*static_cast<PObjectHashEntry*>(destination), input);
            }

            bool write(const void* source, const CommonCore::ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                return source != nullptr && writeObjectHashEntryName(*static_cast<const PObjectHashEntry*>(source), output);
            }

            // Copies the stored length and name in steps of a local buffer; reports 4 + length.
            bool transfer(PMemoryStream* output, PMemoryStream* input, const CommonCore::ccQualifiedReflectedType&,
                          uint32_t* byteCount) const override
            {
                uint32_t length = 0;
                if (input == nullptr || output == nullptr || input->read(&length, sizeof(length)) != sizeof(length) ||
                    length > bytesLeft(input) || !output->write(&length, sizeof(length)))
                    return false;
                char chunk[256];
                for (uint32_t done = 0; done < length;)
                {
                    const uint32_t step = length - done < sizeof(chunk) ? length - done : uint32_t(sizeof(chunk));
                    if (input->read(chunk, step) != step || !output->write(chunk, step))
                        return false;
                    done += step;
                }
                if (byteCount != nullptr)
                    *byteCount = uint32_t(sizeof(length) + uint64_t(length));
                return true;
            }

            // The value of the entry is its name.
            bool getValue(void* destination, const CommonCore::ccQualifiedReflectedType&, const void* fieldAddress) const override
            {
                if (destination == nullptr || fieldAddress == nullptr)
                    return false;
                *static_cast<const char**>(destination) = static_cast<const PObjectHashEntry*>(fieldAddress)->name;
                return true;
            }

            bool setValue(const void* source, const CommonCore::ccQualifiedReflectedType&, void* fieldAddress) const override
            {
                if (source == nullptr || fieldAddress == nullptr)
                    return false;
                static_cast<PObjectHashEntry*>(fieldAddress)->name = *static_cast<const char* const*>(source);
                return true;
            }
        };

        const ObjectHashEntryCodec s_objectHashEntryCodec;

        constinit const PReflectedClassRecord* s_firstClassRecord = nullptr;

        // Nodes made by the reflection reader are created in the reader's database.
        class NodeFactory final : public CommonCore::ccReflectedClassFactory
        {
        public:
            void* create(const CommonCore::ccReflectedClassType&, const CommonCore::ccFactoryContext& context) const override
            {
                // The context's first member points to the record whose first member is the database.
                PObjectFactoryBase::SFactoryContext own{static_cast<PObjectFactoryBase::SDatabaseRecord*>(context.database)};
                return PObjectFactoryBase::createPObject(&PNode::s_element, &own);
            }
        };

        const NodeFactory s_nodeFactory;
    }

    // ---- Reflected class records ----

    PReflectedClassRecord::PReflectedClassRecord(uint32_t classId, const PReflectedClassRecord* base)
        : CommonCore::ccReflectedClassInfo(classId), m_next(s_firstClassRecord), m_base(base)
    {
        s_firstClassRecord = this;
    }

    const CommonCore::ccReflectedClassInfo* PReflectedClassRecord::resolve(const void* instance) const
    {
        if (instance == nullptr)
            return nullptr;
        return static_cast<const CommonCore::ccReflectedClassInfo*>(static_cast<const PObject*>(instance)->getReflectedClass());
    }

    const PReflectedClassRecord* PReflectedClassRecord::s_getFirst() { return s_firstClassRecord; }

    namespace
    {
        // Made during static initialisation in this order, so the node's record is the first of the list;
        // each also tells its class which record and id to answer.
        struct SClassRecords
        {
            PReflectedClassRecord object{kObjectClassId, nullptr};
            PReflectedClassRecord node{kNodeClassId, &object};
            SClassRecords()
            {
                PObject::s_reflectedClass = &object;
                PObject::s_reflectedClassId = kObjectClassId;
                PNode::s_reflectedClass = &node;
                PNode::s_reflectedClassId = kNodeClassId;
            }
        };
        const SClassRecords s_classRecords;
    }

    const PReflectedClassRecord& getObjectClassRecord() { return s_classRecords.object; }
    const PReflectedClassRecord& getNodeClassRecord() { return s_classRecords.node; }

    const void* PNode::s_reflectedClass = nullptr;
    uint32_t PNode::s_reflectedClassId = 0;

    const void* PNode::getReflectedClass() const { return s_reflectedClass; }

    uint32_t PNode::getReflectedClassId() const { return s_reflectedClassId; }

// The fields are private: their offsets are taken by the classes' own registration functions. Both
// classes have no virtual base, so the offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    void PObject::s_registerReflectedType(CommonCore::ccReflectedTypeBuilder& builder)
    {
        // Only the name-hash entry is numbered among the class's serialised fields.
        builder.beginClassType(0, kObjectClassId, "PObject", nullptr, &s_classRecords.object)
            .addField(CommonCore::ccReflectionDetail::describe(kObjectHashEntryTypeId, "DAZE::PObjectHashEntry"), "hashEntry",
                      offsetof(PObject, m_hashEntry))
            .addField<PObject*>("ownerObject", offsetof(PObject, m_ownerObject))
            .setNotSerialized()
            .addField<bool>("isTransient", offsetof(PObject, m_isTransient))
            .setNotSerialized();
    }

    void PNode::s_registerReflectedType(CommonCore::ccReflectedTypeBuilder& builder)
    {
        const CommonCore::ccQualifiedTypeDescription bounds =
            CommonCore::ccReflectionDetail::describe(CommonCore::ccReflectedTypeIds::kVector3, "Vector3");
        builder.beginClassType(kObjectClassId, kNodeClassId, "PNode", &s_nodeFactory, &s_classRecords.node)
            .addField<PNode*>("firstChild", offsetof(PNode, m_firstChild))
            .setNotSerialized()
            .addField<PNode*>("nextSibling", offsetof(PNode, m_nextSibling))
            .setNotSerialized()
            .addField<uint32_t>("nodeMask", offsetof(PNode, m_nodeMask))
            .addField<bool>("isEnabled", offsetof(PNode, m_isEnabled))
            .addField<bool>("isSocketed", offsetof(PNode, m_isSocketed))
            .setNotSerialized()
            .addField<PMatrix4>("matrix", offsetof(PNode, m_matrix))
            .addField<PMatrix4>("globalMatrix", offsetof(PNode, m_globalMatrix))
            .setNotSerialized()
            .addField(bounds, "boundsMin", offsetof(PNode, m_boundsMin))
            .addField(bounds, "boundsMax", offsetof(PNode, m_boundsMax));
    }

#pragma GCC diagnostic pop

    const CommonCore::ccValueCodec& getObjectHashEntryCodec() { return s_objectHashEntryCodec; }

    bool writeObjectHashEntryName(const PObjectHashEntry& entry, PMemoryStream* output)
    {
        if (output == nullptr)
            return false;
        const uint32_t length = entry.name != nullptr ? static_cast<uint32_t>(std::strlen(entry.name)) : 0;
        if (!output->write(&length, sizeof(length)))
            return false;
        return length == 0 || output->write(entry.name, length);
    }

    bool readObjectHashEntryName(PObjectHashEntry& entry, PMemoryStream* input)
    {
        uint32_t length = 0;
        if (input == nullptr || input->read(&length, sizeof(length)) != sizeof(length))
            return false;
        if (length == 0)
            return true;
        // The bytes must be in the stream before the buffer is taken.
        if (length > bytesLeft(input))
            return false;
        char* name = static_cast<char*>(PStringHeap2::s_allocate(std::size_t(length) + 1, "PObjectHashEntry", __LINE__));
        if (name == nullptr)
            return false;
        if (input->read(name, length) != length)
        {
            PStringHeap2::s_get()->free(name);
            return false;
        }
        name[length] = '\0';
        entry.name = name;
        return true;
    }

    void registerDAZEReflectedTypes(CommonCore::ccReflectedTypeBuilder& builder)
    {
        builder.registerFundamentalType(kObjectHashEntryTypeId, "DAZE::PObjectHashEntry", &s_objectHashEntryCodec);
        // Filed at the next step, before the class whose field refers to it.
        builder.finish();
        PObject::s_registerReflectedType(builder);
        PNode::s_registerReflectedType(builder);
        builder.finish();
    }
}
