// Prototypes: the node pools, node editing, cloning, compaction, creation from objects, and the
// application of a prototype onto memory (instantiation).
#include "Engine/World/WorldCore/wcoPrototype.h"

#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PFreeList.h"

#include <cstring>
#include <new>

namespace Korrin
{
    using CommonCore::ccEReflectedTypeKind;
    using CommonCore::ccEReflectedTypeKind_Class;
    using CommonCore::ccEReflectedTypeKind_Container;
    using CommonCore::ccEReflectedTypeKind_Fundamental;
    using CommonCore::ccQualifiedReflectedType;
    using CommonCore::ccReflectedClassType;
    using CommonCore::ccReflectedField;
    using CommonCore::ccReflectedFundamentalType;
    using CommonCore::ccReflectedTypeRegistry;
    using CommonCore::ccValueCodec;
    using DAZE::PMemoryStream;

    namespace
    {
        constexpr const char* kSourceFile = "Engine/World/WorldCore/wcoPrototype";

        // A pool of one node kind: the scene core's locked pool, since nodes are made and destroyed on
        // any thread. Unfreed nodes are also reported through the error hook, naming the pool.
        class NodePool
        {
        public:
            NodePool(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName) : m_list(elementSize, elementsPerBlock, typeName, 0) {}

            void* allocate() { return m_list.allocate(); }

            void free(void* element) { m_list.free(element); }

            // Reports the unfreed elements; returns their number.
            uint32_t reportUnfreedElements()
            {
                if (m_list.reportUnfreedElements(true) == DAZE::PE_NO_ERROR)
                    return 0;
                uint32_t inUse = m_list.getInUseCount();
                static bool s_enabled = true;
                const char* message =
                    CommonCore::formatErrorMessage("Freelist for type %s has %d unfreed elements", m_list.getTypeName(), int(inUse));
                CommonCore::errorMsg(CommonCore::ccEErrorType_Warning, CommonCore::ccEErrorCategory_Engine, kSourceFile, __LINE__,
                                     "Korrin::PrototypeNode::s_reportUnfreedNodes", nullptr, message, s_enabled, nullptr);
                return inUse;
            }

        private:
            DAZE::PFreeListThreadSafe m_list;
        };

        enum ENodePool : uint32_t
        {
            ENodePool_Value = 0,
            ENodePool_Class = 1,
            ENodePool_Container = 2,
            ENodePool_Count = 3,
        };

        NodePool* s_pools[ENodePool_Count] = {};

        void* allocateNode(ENodePool pool) { return s_pools[pool] != nullptr ? s_pools[pool]->allocate() : nullptr; }

        void freeNode(ENodePool pool, void* block)
        {
            if (block != nullptr && s_pools[pool] != nullptr)
                s_pools[pool]->free(block);
        }

        bool isKind(const ccQualifiedReflectedType& type, ccEReflectedTypeKind kind)
        {
            return type.type != nullptr && type.type->getKind() == kind;
        }

        const ccReflectedClassType* classOf(const ccQualifiedReflectedType& type)
        {
            return isKind(type, ccEReflectedTypeKind_Class) ? static_cast<const ccReflectedClassType*>(type.type) : nullptr;
        }

        const ccValueCodec* codecOf(const ccQualifiedReflectedType& type)
        {
            return isKind(type, ccEReflectedTypeKind_Fundamental) ? static_cast<const ccReflectedFundamentalType*>(type.type)->codec
                                                                  : nullptr;
        }

        bool rangeInside(uint64_t dataSize, uint32_t offset, uint32_t size) { return uint64_t(offset) + size <= dataSize; }

        // Same type record, pointer-ness and template arguments.
        bool sameType(const ccQualifiedReflectedType& a, const ccQualifiedReflectedType& b)
        {
            if (&a == &b)
                return true;
            if (a.type != b.type || a.isPointer != b.isPointer || a.templateArguments().size() != b.templateArguments().size())
                return false;
            for (uint32_t i = 0; i < a.templateArguments().size(); ++i)
            {
                if (!sameType(a.templateArguments()[i], b.templateArguments()[i]))
                    return false;
            }
            return true;
        }

        PMemoryStream* createDataStream()
        {
            void* block = CommonCore::memoryAlloc(sizeof(PMemoryStream), kSourceFile, __LINE__, "DAZE::PMemoryStream");
            return block != nullptr ? ::new (block) PMemoryStream(uint64_t(0), true) : nullptr;
        }

        void destroyDataStream(PMemoryStream* stream)
        {
            if (stream != nullptr)
            {
                stream->~PMemoryStream();
                CommonCore::memoryFree(stream, kSourceFile, __LINE__);
            }
        }

        // Checks every value range against the data and totals the live bytes.
        bool measureLiveData(const PrototypeNode& node, uint64_t dataSize, uint64_t& total)
        {
            if (const PrototypeValueNode* value = node.asValue())
            {
                if (value->hasValue() && !rangeInside(dataSize, value->getOffset(), value->getSize()))
                    return false;
                total += value->getSize();
                return true;
            }
            if (const ClassPrototype* classNode = node.asClass())
            {
                for (const PrototypeNode* child : classNode->getChildren())
                {
                    if (!measureLiveData(*child, dataSize, total))
                        return false;
                }
                return true;
            }
            if (const ContainerPrototype* container = node.asContainer())
            {
                for (const ContainerPrototype::Entry& entry : container->getEntries())
                {
                    if (!measureLiveData(*entry.node, dataSize, total))
                        return false;
                }
            }
            return true;
        }

        // ---- Application onto memory ----

        // Hands an object taken out of a pointer back to the caller, with its dynamic class. Room for it
        // was reserved beforehand, so this cannot fail.
        void handBack(PrototypeInstantiationContext& context, void* object, const ccQualifiedReflectedType& pointerType)
        {
            if (object == nullptr)
                return;
            const ccReflectedClassType* declared = classOf(pointerType);
            const ccReflectedClassType* objectClass = nullptr;
            if (declared != nullptr && declared->registry != nullptr)
                objectClass = declared->registry->resolveDynamicClass(declared, object);
            context.replacedObjects.push_back(PrototypeInstantiationContext::ReplacedObject{object, objectClass});
        }

        // Room for count more hand-backs, growing geometrically.
        bool reserveHandBack(PrototypeInstantiationContext& context, uint32_t count)
        {
            CommonCore::ccVector<PrototypeInstantiationContext::ReplacedObject>& list = context.replacedObjects;
            uint64_t needed = uint64_t(list.size()) + count;
            if (needed <= list.capacity())
                return true;
            uint64_t doubled = uint64_t(list.capacity()) * 2;
            uint64_t capacity = doubled > needed ? doubled : needed;
            capacity = capacity < 8 ? 8 : capacity;
            return capacity <= UINT32_MAX && list.reserve(uint32_t(capacity));
        }

        // The walks over the objects held within a value: the first counts them, the second takes them out.
        // Both follow classes and containers held by value and stop at pointers.
        struct SHeldWalk
        {
            PrototypeInstantiationContext* context;
            uint64_t count;
            uint32_t depth;
        };

        bool walkHeld(SHeldWalk& walk, void* value, const ccQualifiedReflectedType& type, bool take);

        bool countHeldSlot(void* context, const void* slot, const ccQualifiedReflectedType& slotType)
        {
            return walkHeld(*static_cast<SHeldWalk*>(context), const_cast<void*>(slot), slotType, false);
        }

        bool takeHeldSlot(void* context, void* slot, const ccQualifiedReflectedType& slotType)
        {
            return walkHeld(*static_cast<SHeldWalk*>(context), slot, slotType, true);
        }

        bool walkHeldFields(SHeldWalk& walk, void* object, const ccReflectedClassType& classType, bool take)
        {
            if (classType.parent != nullptr && !walkHeldFields(walk, object, *classType.parent, take))
                return false;
            for (const ccReflectedField* field : classType.fields)
            {
                if (field->isSerialized != 0 && !walkHeld(walk, field->getFieldAddress(object), field->type, take))
                    return false;
            }
            return true;
        }

        bool walkHeld(SHeldWalk& walk, void* value, const ccQualifiedReflectedType& type, bool take)
        {
            if (type.type == nullptr)
                return true;
            if (walk.depth > ReflectionArchiveFormat::kMaxNestingDepth)
                return false;
            if (type.isPointer != 0)
            {
                if (!isKind(type, ccEReflectedTypeKind_Class))
                    return true;
                void*& object = *static_cast<void**>(value);
                if (object == nullptr)
                    return true;
                if (!take)
                {
                    ++walk.count;
                    return true;
                }
                handBack(*walk.context, object, type);
                object = nullptr;
                return true;
            }
            ++walk.depth;
            bool walked = true;
            switch (type.type->getKind())
            {
            case ccEReflectedTypeKind_Class:
                walked = walkHeldFields(walk, value, *static_cast<const ccReflectedClassType*>(type.type), take);
                break;
            case ccEReflectedTypeKind_Container:
                if (type.containerAccessor != nullptr)
                {
                    if (take)
                    {
                        walked = type.containerAccessor->forEachElement(value, type, &takeHeldSlot, &walk);
                    }
                    else
                    {
                        const void* readOnly = value;
                        walked = type.containerAccessor->forEachElement(readOnly, type, &countHeldSlot, &walk);
                    }
                }
                break;
            case ccEReflectedTypeKind_Fundamental:
                break;
            }
            --walk.depth;
            return walked;
        }

        bool applyNode(PrototypeInstantiationContext& context, const PrototypeNode& node, void* destination,
                       const ccQualifiedReflectedType& type);

        bool applyPointer(PrototypeInstantiationContext& context, const PrototypeNode& node, void* destination,
                          const ccQualifiedReflectedType& type)
        {
            if (!isKind(type, ccEReflectedTypeKind_Class))
                return true;
            const ClassPrototype* classNode = node.asClass();
            if (classNode == nullptr)
                return false;
            void*& pointer = *static_cast<void**>(destination);
            void* previous = pointer;
            if (previous != nullptr && !reserveHandBack(context, 1))
                return false;
            const ccReflectedClassType* dynamicClass = classNode->getDynamicClass();
            if (dynamicClass == nullptr)
            {
                pointer = nullptr;
                handBack(context, previous, type);
                return true;
            }
            // Without a factory, or when it yields nothing, there is no object to fill: the application fails
            // and the pointer keeps its object.
            if (dynamicClass->factory == nullptr)
                return false;
            void* object = dynamicClass->factory->create(*dynamicClass, context.factoryContext);
            if (object == nullptr)
                return false;
            pointer = object;
            handBack(context, previous, type);
            return applyNode(context, node, object, type.getDereferencedType(dynamicClass));
        }

        bool applyContainer(PrototypeInstantiationContext& context, const ContainerPrototype& node, void* container,
                            const ccQualifiedReflectedType& type)
        {
            const CommonCore::ccContainerAccessor* accessor = type.containerAccessor;
            const ccQualifiedReflectedType::TemplateArguments& arguments = type.templateArguments();
            if (accessor == nullptr || arguments.empty())
                return false;
            const ContainerPrototype::Entries& entries = node.getEntries();
            uint64_t slotCount = entries.empty() ? 0 : uint64_t(entries.back().id) + 1;
            if (slotCount > UINT32_MAX)
                return false;

            if (accessor->isFixedSize())
            {
                uint32_t size = accessor->size(container);
                uint64_t count = slotCount < size ? slotCount : size;
                for (const ContainerPrototype::Entry& entry : entries)
                {
                    if (entry.id >= count)
                        break;
                    void* slot = accessor->elementAt(container, entry.id);
                    if (slot == nullptr || !applyNode(context, *entry.node, slot, arguments[entry.id % arguments.size()]))
                        return false;
                }
                return true;
            }

            // Emptying the container drops its elements: the objects held anywhere within them go back to
            // the caller first.
            if (!context.takeHeldObjects(container, type) || !accessor->prepare(container, uint32_t(slotCount)))
                return false;
            uint32_t next = 0;
            for (uint32_t i = 0; i < slotCount; ++i)
            {
                void* slot = accessor->append(container);
                if (slot == nullptr)
                    return false;
                if (next < entries.size() && entries[next].id == i)
                {
                    if (!applyNode(context, *entries[next].node, slot, arguments[i % arguments.size()]))
                        return false;
                    ++next;
                }
                accessor->commit(container, slot);
            }
            return true;
        }

        bool applyNode(PrototypeInstantiationContext& context, const PrototypeNode& node, void* destination,
                       const ccQualifiedReflectedType& type)
        {
            if (type.type == nullptr)
                return false;
            if (type.isPointer != 0)
                return applyPointer(context, node, destination, type);

            switch (type.type->getKind())
            {
            case ccEReflectedTypeKind_Fundamental:
            {
                const PrototypeValueNode* value = node.asValue();
                return value != nullptr && value->getValue(destination, nullptr);
            }
            case ccEReflectedTypeKind_Class:
            {
                const ClassPrototype* classNode = node.asClass();
                if (classNode == nullptr)
                    return false;
                for (const PrototypeNode* child : classNode->getChildren())
                {
                    const ccReflectedField* field = child->getField();
                    if (field == nullptr || !applyNode(context, *child, field->getFieldAddress(destination), field->type))
                        return false;
                }
                return true;
            }
            case ccEReflectedTypeKind_Container:
            {
                const ContainerPrototype* container = node.asContainer();
                return container != nullptr && applyContainer(context, *container, destination, type);
            }
            }
            return false;
        }
    }

    // ---- PrototypeInstantiationContext ----

    bool PrototypeInstantiationContext::takeObject(void*& pointer, const ccQualifiedReflectedType& pointerType)
    {
        if (pointer == nullptr || pointerType.isPointer == 0 || !isKind(pointerType, ccEReflectedTypeKind_Class))
            return true;
        if (!reserveHandBack(*this, 1))
            return false;
        handBack(*this, pointer, pointerType);
        pointer = nullptr;
        return true;
    }

    bool PrototypeInstantiationContext::takeHeldObjects(void* value, const ccQualifiedReflectedType& type)
    {
        // Counted first, so that room for all of them is made before the first is taken out.
        SHeldWalk walk{this, 0, 0};
        if (!walkHeld(walk, value, type, false))
            return false;
        if (walk.count == 0)
            return true;
        if (walk.count > UINT32_MAX || !reserveHandBack(*this, uint32_t(walk.count)))
            return false;
        walk.depth = 0;
        return walkHeld(walk, value, type, true);
    }

    // ---- PrototypeNode ----

    PrototypeNode::PrototypeNode(Prototype& prototype, const ccQualifiedReflectedType& type, const ccReflectedField* field)
        : m_prototype(&prototype), m_type(&type), m_field(field)
    {
    }

    PrototypeNode::~PrototypeNode() = default;

    PrototypeValueNode* PrototypeNode::asValue()
    {
        return isKind(*m_type, ccEReflectedTypeKind_Fundamental) ? static_cast<PrototypeValueNode*>(this) : nullptr;
    }

    const PrototypeValueNode* PrototypeNode::asValue() const
    {
        return isKind(*m_type, ccEReflectedTypeKind_Fundamental) ? static_cast<const PrototypeValueNode*>(this) : nullptr;
    }

    ClassPrototype* PrototypeNode::asClass()
    {
        return isKind(*m_type, ccEReflectedTypeKind_Class) ? static_cast<ClassPrototype*>(this) : nullptr;
    }

    const ClassPrototype* PrototypeNode::asClass() const
    {
        return isKind(*m_type, ccEReflectedTypeKind_Class) ? static_cast<const ClassPrototype*>(this) : nullptr;
    }

    ContainerPrototype* PrototypeNode::asContainer()
    {
        return isKind(*m_type, ccEReflectedTypeKind_Container) ? static_cast<ContainerPrototype*>(this) : nullptr;
    }

    const ContainerPrototype* PrototypeNode::asContainer() const
    {
        return isKind(*m_type, ccEReflectedTypeKind_Container) ? static_cast<const ContainerPrototype*>(this) : nullptr;
    }

    PrototypeNode* PrototypeNode::s_create(Prototype& prototype, const ccQualifiedReflectedType& type, const ccReflectedField* field)
    {
        if (type.type == nullptr)
            return nullptr;
        switch (type.type->getKind())
        {
        case ccEReflectedTypeKind_Fundamental:
            return new PrototypeValueNode(prototype, type, field);
        case ccEReflectedTypeKind_Class:
            return new ClassPrototype(prototype, type, field);
        case ccEReflectedTypeKind_Container:
            return new ContainerPrototype(prototype, type, field);
        }
        return nullptr;
    }

    bool PrototypeNode::s_createNodePools()
    {
        struct SPoolLayout
        {
            uint32_t elementSize;
            uint32_t elementsPerBlock;
            const char* name;
        };
        static constexpr SPoolLayout kLayouts[ENodePool_Count] = {
            {sizeof(PrototypeValueNode), 100, "PrototypeValueNode"},
            {sizeof(ClassPrototype), 50, "ClassPrototype"},
            {sizeof(ContainerPrototype), 83, "ContainerPrototype"},
        };
        if (s_pools[0] != nullptr)
            return true;
        for (uint32_t i = 0; i < ENodePool_Count; ++i)
        {
            void* block = CommonCore::memoryAlloc(sizeof(NodePool), kSourceFile, __LINE__, "NodePool");
            if (block == nullptr)
            {
                s_destroyNodePools();
                return false;
            }
            s_pools[i] = ::new (block) NodePool(kLayouts[i].elementSize, kLayouts[i].elementsPerBlock, kLayouts[i].name);
        }
        return true;
    }

    uint32_t PrototypeNode::s_reportUnfreedNodes()
    {
        uint32_t total = 0;
        for (NodePool* pool : s_pools)
        {
            if (pool != nullptr)
                total += pool->reportUnfreedElements();
        }
        return total;
    }

    void PrototypeNode::s_destroyNodePools()
    {
        s_reportUnfreedNodes();
        for (NodePool*& pool : s_pools)
        {
            if (pool != nullptr)
            {
                pool->~NodePool();
                CommonCore::memoryFree(pool, kSourceFile, __LINE__);
                pool = nullptr;
            }
        }
    }

    // ---- PrototypeValueNode ----

    PrototypeValueNode::PrototypeValueNode(Prototype& prototype, const ccQualifiedReflectedType& type, const ccReflectedField* field)
        : PrototypeNode(prototype, type, field)
    {
    }

    PrototypeValueNode::~PrototypeValueNode() = default;

    void* PrototypeValueNode::operator new(std::size_t) noexcept { return allocateNode(ENodePool_Value); }

    void PrototypeValueNode::operator delete(void* block) noexcept { freeNode(ENodePool_Value, block); }

    const uint8_t* PrototypeValueNode::getBytes() const
    {
        const PMemoryStream* data = m_prototype->getData();
        if (m_size == 0 || data == nullptr || !rangeInside(data->size(), m_offset, m_size))
            return nullptr;
        return data->getBuffer() + m_offset;
    }

    bool PrototypeValueNode::getValue(void* destination, void* readContext) const
    {
        const uint8_t* bytes = getBytes();
        const ccValueCodec* codec = codecOf(*m_type);
        if (bytes == nullptr || codec == nullptr)
            return false;
        PMemoryStream input(const_cast<uint8_t*>(bytes), m_size, false, true);
        return codec->read(destination, *m_type, readContext, &input);
    }

    bool PrototypeValueNode::setValueFromStream(PMemoryStream& stream)
    {
        const ccValueCodec* codec = codecOf(*m_type);
        PMemoryStream* data = m_prototype->getData();
        if (codec == nullptr || data == nullptr)
            return false;
        uint64_t before = data->size();
        if (!data->seek(0, nullptr, 2))
            return false;
        uint32_t byteCount = 0;
        if (!codec->transfer(data, &stream, *m_type, &byteCount))
            return false;
        uint64_t after = data->size();
        // Offsets are 32-bit: a value that would end beyond them is taken back out.
        if (after > UINT32_MAX)
        {
            data->resize(before);
            return false;
        }
        if (after == before)
            return false;
        m_offset = uint32_t(before);
        m_size = uint32_t(after - before);
        return true;
    }

    bool PrototypeValueNode::setFrom(const PrototypeValueNode& other)
    {
        if (!other.hasValue() || other.m_type->type == nullptr || m_type->type == nullptr || other.m_type->type->id != m_type->type->id)
            return false;
        const PMemoryStream* source = other.m_prototype->getData();
        uint32_t offset = 0;
        if (source == nullptr || !m_prototype->appendDataFrom(*source, other.m_offset, other.m_size, offset))
            return false;
        m_offset = offset;
        m_size = other.m_size;
        return true;
    }

    void PrototypeValueNode::setRaw(uint32_t size, uint32_t offset)
    {
        m_size = size;
        m_offset = offset;
    }

    bool PrototypeValueNode::equals(const PrototypeValueNode& other) const
    {
        if (m_size != other.m_size)
            return false;
        if (m_size == 0)
            return true;
        const uint8_t* mine = getBytes();
        const uint8_t* theirs = other.getBytes();
        return mine != nullptr && theirs != nullptr && std::memcmp(mine, theirs, m_size) == 0;
    }

    PrototypeNode* PrototypeValueNode::clone(Prototype& target, bool) const
    {
        if (&target.getRegistry() != &m_prototype->getRegistry() || getBytes() == nullptr)
            return nullptr;
        PrototypeValueNode* node = new PrototypeValueNode(target, *m_type, m_field);
        if (node == nullptr)
            return nullptr;
        uint32_t offset = 0;
        if (!target.appendDataFrom(*m_prototype->getData(), m_offset, m_size, offset))
        {
            delete node;
            return nullptr;
        }
        node->setRaw(m_size, offset);
        return node;
    }

    bool PrototypeValueNode::rebase(const PMemoryStream& oldData)
    {
        if (m_size == 0)
            return true;
        uint32_t offset = 0;
        if (!m_prototype->appendDataFrom(oldData, m_offset, m_size, offset))
            return false;
        m_offset = offset;
        return true;
    }

    // ---- ClassPrototype ----

    ClassPrototype::ClassPrototype(Prototype& prototype, const ccQualifiedReflectedType& type, const ccReflectedField* field)
        : PrototypeNode(prototype, type, field)
    {
    }

    ClassPrototype::~ClassPrototype() { clearChildren(); }

    void* ClassPrototype::operator new(std::size_t) noexcept { return allocateNode(ENodePool_Class); }

    void ClassPrototype::operator delete(void* block) noexcept { freeNode(ENodePool_Class, block); }

    const ccReflectedClassType* ClassPrototype::getEffectiveClass() const
    {
        if (m_dynamicClass != nullptr)
            return m_dynamicClass;
        return m_type->isPointer != 0 ? nullptr : classOf(*m_type);
    }

    const ccReflectedClassType* ClassPrototype::getClass() const { return m_dynamicClass != nullptr ? m_dynamicClass : classOf(*m_type); }

    int32_t ClassPrototype::findChildIndex(const char* fieldName) const
    {
        if (fieldName == nullptr)
            return -1;
        for (uint32_t i = 0; i < m_children.size(); ++i)
        {
            const ccReflectedField* field = m_children[i]->getField();
            if (field != nullptr && std::strcmp(field->name.c_str() != nullptr ? field->name.c_str() : "", fieldName) == 0)
                return int32_t(i);
        }
        return -1;
    }

    bool ClassPrototype::hasChildForField(const ccReflectedField& field) const
    {
        for (const PrototypeNode* child : m_children)
        {
            if (child->getField() == &field)
                return true;
        }
        return false;
    }

    const ccReflectedField* ClassPrototype::findAddableField(const char* fieldName, uint32_t kind) const
    {
        const ccReflectedClassType* effective = getEffectiveClass();
        if (effective == nullptr || fieldName == nullptr)
            return nullptr;
        const ccReflectedField* field = effective->findField(fieldName, true);
        if (field == nullptr || !isKind(field->type, ccEReflectedTypeKind(kind)))
            return nullptr;
        return field;
    }

    PrototypeNode* ClassPrototype::addChildForField(const ccReflectedField& field)
    {
        const ccReflectedClassType* effective = getEffectiveClass();
        if (effective == nullptr || field.isSerialized == 0 || field.ownerClass == nullptr || !field.ownerClass->isBaseOf(effective) ||
            hasChildForField(field))
            return nullptr;
        return appendChildForField(field);
    }

    PrototypeNode* ClassPrototype::appendChildForField(const ccReflectedField& field)
    {
        PrototypeNode* node = s_create(*m_prototype, field.type, &field);
        if (node == nullptr)
            return nullptr;
        if (m_children.push_back(node) == nullptr)
        {
            delete node;
            return nullptr;
        }
        return node;
    }

    PrototypeNode* ClassPrototype::addChild(const char* fieldName)
    {
        const ccReflectedClassType* effective = getEffectiveClass();
        if (effective == nullptr || fieldName == nullptr)
            return nullptr;
        const ccReflectedField* field = effective->findField(fieldName, true);
        return field != nullptr ? addChildForField(*field) : nullptr;
    }

    PrototypeValueNode* ClassPrototype::addValue(const char* fieldName)
    {
        const ccReflectedField* field = findAddableField(fieldName, ccEReflectedTypeKind_Fundamental);
        PrototypeNode* node = field != nullptr ? addChildForField(*field) : nullptr;
        return node != nullptr ? node->asValue() : nullptr;
    }

    ClassPrototype* ClassPrototype::addClass(const char* fieldName)
    {
        const ccReflectedField* field = findAddableField(fieldName, ccEReflectedTypeKind_Class);
        PrototypeNode* node = field != nullptr ? addChildForField(*field) : nullptr;
        return node != nullptr ? node->asClass() : nullptr;
    }

    ContainerPrototype* ClassPrototype::addContainer(const char* fieldName)
    {
        const ccReflectedField* field = findAddableField(fieldName, ccEReflectedTypeKind_Container);
        PrototypeNode* node = field != nullptr ? addChildForField(*field) : nullptr;
        return node != nullptr ? node->asContainer() : nullptr;
    }

    PrototypeNode* ClassPrototype::findChild(const char* fieldName)
    {
        int32_t index = findChildIndex(fieldName);
        return index >= 0 ? m_children[uint32_t(index)] : nullptr;
    }

    const PrototypeNode* ClassPrototype::findChild(const char* fieldName) const
    {
        int32_t index = findChildIndex(fieldName);
        return index >= 0 ? m_children[uint32_t(index)] : nullptr;
    }

    PrototypeValueNode* ClassPrototype::findValue(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asValue() : nullptr;
    }

    const PrototypeValueNode* ClassPrototype::findValue(const char* fieldName) const
    {
        const PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asValue() : nullptr;
    }

    ClassPrototype* ClassPrototype::findClass(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asClass() : nullptr;
    }

    const ClassPrototype* ClassPrototype::findClass(const char* fieldName) const
    {
        const PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asClass() : nullptr;
    }

    ContainerPrototype* ClassPrototype::findContainer(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asContainer() : nullptr;
    }

    const ContainerPrototype* ClassPrototype::findContainer(const char* fieldName) const
    {
        const PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asContainer() : nullptr;
    }

    PrototypeValueNode* ClassPrototype::findOrAddValue(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asValue() : addValue(fieldName);
    }

    ClassPrototype* ClassPrototype::findOrAddClass(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asClass() : addClass(fieldName);
    }

    ContainerPrototype* ClassPrototype::findOrAddContainer(const char* fieldName)
    {
        PrototypeNode* node = findChild(fieldName);
        return node != nullptr ? node->asContainer() : addContainer(fieldName);
    }

    bool ClassPrototype::addChildNode(PrototypeNode* node)
    {
        if (node == nullptr || &node->getPrototype() != m_prototype)
            return false;
        const ccReflectedField* field = node->getField();
        const ccReflectedClassType* effective = getEffectiveClass();
        if (field == nullptr || effective == nullptr || field->isSerialized == 0 || field->ownerClass == nullptr ||
            !field->ownerClass->isBaseOf(effective) || hasChildForField(*field))
            return false;
        return m_children.push_back(node) != nullptr;
    }

    bool ClassPrototype::reserveChildren(uint32_t count) { return m_children.reserve(count); }

    bool ClassPrototype::removeChild(const char* fieldName)
    {
        int32_t index = findChildIndex(fieldName);
        if (index < 0)
            return false;
        delete m_children[uint32_t(index)];
        m_children.removeAt(uint32_t(index));
        return true;
    }

    void ClassPrototype::clearChildren()
    {
        for (PrototypeNode* child : m_children)
            delete child;
        m_children.clear();
    }

    bool ClassPrototype::setDynamicClass(const ccReflectedClassType* dynamicClass)
    {
        if (m_type->isPointer == 0)
            return false;
        if (dynamicClass != nullptr)
        {
            const ccReflectedClassType* declared = classOf(*m_type);
            if (dynamicClass->registry != &m_prototype->getRegistry() || declared == nullptr || !declared->isBaseOf(dynamicClass))
                return false;
        }
        clearChildren();
        m_dynamicClass = dynamicClass;
        return true;
    }

    bool ClassPrototype::setDynamicClassById(uint32_t typeId) { return setDynamicClass(m_prototype->getRegistry().findType(typeId)); }

    PrototypeNode* ClassPrototype::clone(Prototype& target, bool deep) const
    {
        if (&target.getRegistry() != &m_prototype->getRegistry())
            return nullptr;
        const ccQualifiedReflectedType& type = m_prototype->getRoot() == this ? target.getRootType() : *m_type;
        ClassPrototype* node = new ClassPrototype(target, type, m_field);
        if (node == nullptr)
            return nullptr;
        if (m_dynamicClass != nullptr && !node->setDynamicClass(m_dynamicClass))
        {
            delete node;
            return nullptr;
        }
        if (deep)
        {
            if (!node->reserveChildren(m_children.size()))
            {
                delete node;
                return nullptr;
            }
            for (const PrototypeNode* child : m_children)
            {
                PrototypeNode* copy = child->clone(target, true);
                if (copy == nullptr || !node->addChildNode(copy))
                {
                    delete copy;
                    delete node;
                    return nullptr;
                }
            }
        }
        return node;
    }

    bool ClassPrototype::rebase(const PMemoryStream& oldData)
    {
        for (PrototypeNode* child : m_children)
        {
            if (!child->rebase(oldData))
                return false;
        }
        return true;
    }

    // ---- ContainerPrototype ----

    PrototypeValueNode* ContainerPrototype::Entry::asValue() const { return node != nullptr ? node->asValue() : nullptr; }

    ClassPrototype* ContainerPrototype::Entry::asClass() const { return node != nullptr ? node->asClass() : nullptr; }

    ContainerPrototype* ContainerPrototype::Entry::asContainer() const { return node != nullptr ? node->asContainer() : nullptr; }

    ContainerPrototype::ContainerPrototype(Prototype& prototype, const ccQualifiedReflectedType& type, const ccReflectedField* field)
        : PrototypeNode(prototype, type, field)
    {
    }

    ContainerPrototype::~ContainerPrototype() { clearEntries(); }

    void* ContainerPrototype::operator new(std::size_t) noexcept { return allocateNode(ENodePool_Container); }

    void ContainerPrototype::operator delete(void* block) noexcept { freeNode(ENodePool_Container, block); }

    uint32_t ContainerPrototype::getTemplateArgumentCount() const { return m_type->templateArguments().size(); }

    const ccQualifiedReflectedType* ContainerPrototype::getSlotType(uint32_t id) const
    {
        const ccQualifiedReflectedType::TemplateArguments& arguments = m_type->templateArguments();
        return arguments.empty() ? nullptr : &arguments[id % arguments.size()];
    }

    uint32_t ContainerPrototype::lowerBound(uint32_t id) const
    {
        uint32_t low = 0;
        uint32_t high = m_entries.size();
        while (low < high)
        {
            uint32_t middle = low + (high - low) / 2;
            if (m_entries[middle].id < id)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    PrototypeNode* ContainerPrototype::addEntry(uint32_t id)
    {
        const ccQualifiedReflectedType* slotType = getSlotType(id);
        if (slotType == nullptr)
            return nullptr;
        uint32_t position = lowerBound(id);
        if (position < m_entries.size() && m_entries[position].id == id)
            return nullptr;
        PrototypeNode* node = s_create(*m_prototype, *slotType, nullptr);
        if (node == nullptr)
            return nullptr;
        if (m_entries.insert(position, Entry{id, node}) == nullptr)
        {
            delete node;
            return nullptr;
        }
        return node;
    }

    PrototypeValueNode* ContainerPrototype::addValue(uint32_t id)
    {
        const ccQualifiedReflectedType* slotType = getSlotType(id);
        if (slotType == nullptr || !isKind(*slotType, ccEReflectedTypeKind_Fundamental))
            return nullptr;
        PrototypeNode* node = addEntry(id);
        return node != nullptr ? node->asValue() : nullptr;
    }

    ClassPrototype* ContainerPrototype::addClass(uint32_t id)
    {
        const ccQualifiedReflectedType* slotType = getSlotType(id);
        if (slotType == nullptr || !isKind(*slotType, ccEReflectedTypeKind_Class))
            return nullptr;
        PrototypeNode* node = addEntry(id);
        return node != nullptr ? node->asClass() : nullptr;
    }

    ContainerPrototype* ContainerPrototype::addContainer(uint32_t id)
    {
        const ccQualifiedReflectedType* slotType = getSlotType(id);
        if (slotType == nullptr || !isKind(*slotType, ccEReflectedTypeKind_Container))
            return nullptr;
        PrototypeNode* node = addEntry(id);
        return node != nullptr ? node->asContainer() : nullptr;
    }

    ContainerPrototype::Entry* ContainerPrototype::findEntry(uint32_t id)
    {
        uint32_t position = lowerBound(id);
        return position < m_entries.size() && m_entries[position].id == id ? &m_entries[position] : nullptr;
    }

    const ContainerPrototype::Entry* ContainerPrototype::findEntry(uint32_t id) const
    {
        uint32_t position = lowerBound(id);
        return position < m_entries.size() && m_entries[position].id == id ? &m_entries[position] : nullptr;
    }

    PrototypeNode* ContainerPrototype::findNode(uint32_t id) const
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->node : nullptr;
    }

    PrototypeValueNode* ContainerPrototype::findValue(uint32_t id) const
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asValue() : nullptr;
    }

    ClassPrototype* ContainerPrototype::findClass(uint32_t id) const
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asClass() : nullptr;
    }

    ContainerPrototype* ContainerPrototype::findContainer(uint32_t id) const
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asContainer() : nullptr;
    }

    PrototypeValueNode* ContainerPrototype::findOrAddValue(uint32_t id)
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asValue() : addValue(id);
    }

    ClassPrototype* ContainerPrototype::findOrAddClass(uint32_t id)
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asClass() : addClass(id);
    }

    ContainerPrototype* ContainerPrototype::findOrAddContainer(uint32_t id)
    {
        const Entry* entry = findEntry(id);
        return entry != nullptr ? entry->asContainer() : addContainer(id);
    }

    bool ContainerPrototype::insertEntry(uint32_t id, PrototypeNode* node)
    {
        const ccQualifiedReflectedType* slotType = getSlotType(id);
        if (node == nullptr || &node->getPrototype() != m_prototype || slotType == nullptr || !sameType(node->getType(), *slotType))
            return false;
        uint32_t position = lowerBound(id);
        if (position < m_entries.size() && m_entries[position].id == id)
            return false;
        return m_entries.insert(position, Entry{id, node}) != nullptr;
    }

    bool ContainerPrototype::removeEntry(uint32_t id)
    {
        uint32_t position = lowerBound(id);
        if (position >= m_entries.size() || m_entries[position].id != id)
            return false;
        delete m_entries[position].node;
        m_entries.removeAt(position);
        return true;
    }

    bool ContainerPrototype::removeElement(uint32_t id)
    {
        uint32_t count = getTemplateArgumentCount();
        if (count == 0)
            return false;
        uint64_t first = uint64_t(id) - id % count;
        bool removed = false;
        for (uint64_t slot = first; slot < first + count && slot <= UINT32_MAX; ++slot)
        {
            if (removeEntry(uint32_t(slot)))
                removed = true;
        }
        return removed;
    }

    void ContainerPrototype::clearEntries()
    {
        for (Entry& entry : m_entries)
            delete entry.node;
        m_entries.clear();
    }

    PrototypeNode* ContainerPrototype::clone(Prototype& target, bool deep) const
    {
        if (&target.getRegistry() != &m_prototype->getRegistry())
            return nullptr;
        ContainerPrototype* node = new ContainerPrototype(target, *m_type, m_field);
        if (node == nullptr)
            return nullptr;
        if (deep)
        {
            if (!node->m_entries.reserve(m_entries.size()))
            {
                delete node;
                return nullptr;
            }
            for (const Entry& entry : m_entries)
            {
                PrototypeNode* copy = entry.node->clone(target, true);
                if (copy == nullptr || !node->insertEntry(entry.id, copy))
                {
                    delete copy;
                    delete node;
                    return nullptr;
                }
            }
        }
        return node;
    }

    bool ContainerPrototype::rebase(const PMemoryStream& oldData)
    {
        for (Entry& entry : m_entries)
        {
            if (!entry.node->rebase(oldData))
                return false;
        }
        return true;
    }

    // ---- Prototype ----

    Prototype::Prototype(const ccReflectedTypeRegistry& registry, const ccReflectedClassType* declaredClass)
        : m_registry(&registry), m_data(createDataStream())
    {
        m_rootType.type = declaredClass;
        m_rootType.isPointer = 1;
    }

    Prototype::~Prototype()
    {
        delete m_root;
        m_root = nullptr;
        destroyDataStream(m_data);
    }

    void* Prototype::operator new(std::size_t size) noexcept
    {
        return CommonCore::memoryAlloc(size, kSourceFile, __LINE__, "Korrin::Prototype");
    }

    void Prototype::operator delete(void* block) noexcept
    {
        if (block != nullptr)
            CommonCore::memoryFree(block, kSourceFile, __LINE__);
    }

    const ccReflectedClassType* Prototype::declaredClass() const { return classOf(m_rootType); }

    uint64_t Prototype::getDataSize() const { return m_data != nullptr ? m_data->size() : 0; }

    ClassPrototype* Prototype::createRoot(const ccReflectedClassType* dynamicClass)
    {
        if (m_root != nullptr || declaredClass() == nullptr)
            return nullptr;
        PrototypeNode* node = PrototypeNode::s_create(*this, m_rootType, nullptr);
        ClassPrototype* root = node != nullptr ? node->asClass() : nullptr;
        if (root == nullptr)
        {
            delete node;
            return nullptr;
        }
        if (dynamicClass != nullptr && !root->setDynamicClass(dynamicClass))
        {
            delete root;
            return nullptr;
        }
        m_root = root;
        return root;
    }

    bool Prototype::appendData(const void* bytes, uint32_t size, uint32_t& offset)
    {
        if (m_data == nullptr)
            return false;
        uint64_t end = m_data->size();
        if (end + size > UINT32_MAX || !m_data->seek(0, nullptr, 2) || !m_data->write(bytes, size))
            return false;
        offset = uint32_t(end);
        return true;
    }

    bool Prototype::appendDataFrom(const PMemoryStream& source, uint32_t sourceOffset, uint32_t size, uint32_t& offset)
    {
        if (m_data == nullptr || !rangeInside(source.size(), sourceOffset, size))
            return false;
        if (size == 0)
        {
            offset = uint32_t(m_data->size());
            return m_data->size() <= UINT32_MAX;
        }
        // Copying within the same data: make room first so that the source bytes do not move mid-copy.
        if (&source == m_data && !m_data->reserve(m_data->size() + size))
            return false;
        return appendData(source.getBuffer() + sourceOffset, size, offset);
    }

    Prototype* Prototype::clone() const
    {
        Prototype* copy = new Prototype(*m_registry, declaredClass());
        if (copy == nullptr)
            return nullptr;
        if (copy->m_data == nullptr)
        {
            delete copy;
            return nullptr;
        }
        if (m_root != nullptr)
        {
            PrototypeNode* root = m_root->clone(*copy, true);
            if (root == nullptr)
            {
                delete copy;
                return nullptr;
            }
            copy->m_root = root->asClass();
        }
        return copy;
    }

    bool Prototype::compact()
    {
        if (m_data == nullptr)
            return false;
        uint64_t live = 0;
        if (m_root != nullptr && !measureLiveData(*m_root, m_data->size(), live))
            return false;
        PMemoryStream* fresh = createDataStream();
        // With the room taken up front the rebase cannot run out of memory half-way.
        if (fresh == nullptr || (live != 0 && !fresh->reserve(live)))
        {
            destroyDataStream(fresh);
            return false;
        }
        PMemoryStream* old = m_data;
        m_data = fresh;
        bool rebased = m_root == nullptr || m_root->rebase(*old);
        destroyDataStream(old);
        return rebased;
    }

    Prototype* Prototype::s_createFromObject(const void* object, const ccReflectedClassType& classType)
    {
        if (classType.registry == nullptr)
            return nullptr;
        PMemoryStream stream(uint64_t(0), true);
        ReflectionSerializer writer(stream);
        if (!writer.visit(const_cast<void*>(object), classType) || !stream.seek(0, nullptr, 0))
            return nullptr;
        Prototype* prototype = new Prototype(*classType.registry, &classType);
        if (prototype == nullptr)
            return nullptr;
        PrototypeBuilder builder(*prototype, stream);
        if (prototype->getData() == nullptr || !builder.build())
        {
            delete prototype;
            return nullptr;
        }
        return prototype;
    }

    bool Prototype::instantiate(PrototypeInstantiationContext& context, void*& object) const
    {
        object = nullptr;
        if (m_root == nullptr)
            return false;
        return applyNode(context, *m_root, &object, m_rootType);
    }

    bool Prototype::instantiateAs(PrototypeInstantiationContext& context, void*& object, uint32_t classId) const
    {
        const ccReflectedClassType* requested = m_registry->findType(classId);
        if (requested == nullptr || !requested->isBaseOf(declaredClass()))
            return false;
        return instantiate(context, object);
    }

    bool Prototype::applyTo(PrototypeInstantiationContext& context, void* object, const ccReflectedClassType& classType) const
    {
        if (m_root == nullptr || object == nullptr || m_root->getDynamicClass() != &classType)
            return false;
        ccQualifiedReflectedType plain;
        plain.type = &classType;
        return applyNode(context, *m_root, object, plain);
    }
}
