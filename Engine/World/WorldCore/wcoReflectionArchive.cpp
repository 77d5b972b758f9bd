// The reflection archive: little-endian primitives, the type collector and type table writer, the value
// writer, the prototype writer and the prototype builder that reads a value stream into a prototype.
#include "Engine/World/WorldCore/wcoReflectionArchive.h"

#include "Engine/World/WorldCore/wcoPrototype.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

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
    using CommonCore::ccReflectedType;
    using DAZE::PMemoryStream;

    namespace
    {
        constexpr const char* kSourceFile = "Engine/World/WorldCore/wcoReflectionArchive";
        // Marks a class whose smallest size is being worked out (it holds itself by value when met again).
        constexpr uint64_t kInProgress = UINT64_MAX;

        bool isKind(const ccQualifiedReflectedType& type, ccEReflectedTypeKind kind)
        {
            return type.type != nullptr && type.type->getKind() == kind;
        }

        uint64_t saturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

        uint64_t saturatingMultiply(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

        bool rewind(PMemoryStream& stream, uint64_t position) { return stream.seek(int64_t(position), nullptr, 0); }

        template <typename T>
        bool listOnce(CommonCore::ccVector<const T*>& list, const T* item, bool& added)
        {
            added = false;
            if (list.contains(item))
                return true;
            added = true;
            return list.push_back(item) != nullptr;
        }

        uint32_t ownSerializedFieldCount(const ccReflectedClassType& classType)
        {
            uint32_t count = 0;
            for (const ccReflectedField* field : classType.fields)
            {
                if (field->isSerialized != 0)
                    ++count;
            }
            return count;
        }
    }

    // ---- ReflectionArchiveFormat ----

    uint64_t ReflectionArchiveFormat::remaining(PMemoryStream& stream)
    {
        return stream.size() > stream.tell() ? stream.size() - stream.tell() : 0;
    }

    bool ReflectionArchiveFormat::writeBytes(PMemoryStream& stream, const void* data, uint64_t count)
    {
        return count == 0 || stream.write(data, count);
    }

    bool ReflectionArchiveFormat::writeU32(PMemoryStream& stream, uint32_t value)
    {
        const uint8_t bytes[kU32Size] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        return stream.write(bytes, kU32Size);
    }

    bool ReflectionArchiveFormat::writeBool8(PMemoryStream& stream, bool value)
    {
        const uint8_t byte = value ? kTrue : kFalse;
        return stream.write(&byte, kBool8Size);
    }

    bool ReflectionArchiveFormat::writeName(PMemoryStream& stream, const char* text, uint32_t length)
    {
        if (!writeU32(stream, length))
            return false;
        return length == 0 || (text != nullptr && stream.write(text, length));
    }

    bool ReflectionArchiveFormat::readU32(PMemoryStream& stream, uint32_t& value)
    {
        uint8_t bytes[kU32Size];
        if (remaining(stream) < kU32Size || stream.read(bytes, kU32Size) != kU32Size)
            return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }

    bool ReflectionArchiveFormat::readBool8(PMemoryStream& stream, bool& value)
    {
        uint8_t byte = 0;
        if (remaining(stream) < kBool8Size || stream.read(&byte, kBool8Size) != kBool8Size)
            return false;
        value = byte != 0;
        return true;
    }

    bool ReflectionArchiveFormat::readName(PMemoryStream& stream, const char*& text, uint32_t& length)
    {
        uint64_t start = stream.tell();
        uint32_t count = 0;
        if (!readU32(stream, count))
            return false;
        if (count > remaining(stream))
        {
            rewind(stream, start);
            return false;
        }
        const char* at = count != 0 ? reinterpret_cast<const char*>(stream.getBuffer() + stream.tell()) : "";
        if (count != 0 && !stream.skip(count))
        {
            rewind(stream, start);
            return false;
        }
        text = at;
        length = count;
        return true;
    }

    bool ReflectionArchiveFormat::readCount(PMemoryStream& stream, uint64_t minRecordSize, uint32_t& count)
    {
        uint64_t start = stream.tell();
        uint32_t value = 0;
        if (!readU32(stream, value))
            return false;
        if (saturatingMultiply(value, minRecordSize) > remaining(stream))
        {
            rewind(stream, start);
            return false;
        }
        count = value;
        return true;
    }

    // ---- ReflectionReadLimits ----

    void ReflectionReadLimits::start(const PMemoryStream& input)
    {
        const uint64_t bytes = input.size() > input.tell() ? input.size() - input.tell() : 0;
        start(input, saturatingAdd(ReflectionArchiveFormat::kElementBudgetBase, saturatingMultiply(bytes, ReflectionArchiveFormat::kElementsPerByte)),
              saturatingAdd(ReflectionArchiveFormat::kWorkBudgetBase, saturatingMultiply(bytes, ReflectionArchiveFormat::kWorkPerByte)));
    }

    void ReflectionReadLimits::start(const PMemoryStream& input, uint64_t elements, uint64_t work)
    {
        m_input = &input;
        m_elements = elements;
        m_work = work;
        m_failure = nullptr;
    }

    bool ReflectionReadLimits::takeElements(uint64_t count)
    {
        if (count > m_elements)
            return fail(kTooManyElements);
        m_elements -= count;
        return true;
    }

    bool ReflectionReadLimits::takeWork(uint64_t steps)
    {
        if (steps > m_work)
            return fail(kTooMuchWork);
        m_work -= steps;
        return true;
    }

    bool ReflectionReadLimits::checkDepth(uint32_t depth)
    {
        return depth <= ReflectionArchiveFormat::kMaxNestingDepth || fail(kTooDeep);
    }

    bool ReflectionReadLimits::fail(const char* reason)
    {
        if (m_failure != nullptr)
            return false;
        m_failure = reason;
        // Nothing else can be spent once a bound is broken.
        m_elements = 0;
        m_work = 0;
        const char* file = m_input != nullptr ? m_input->getName() : nullptr;
        const char* message = file != nullptr && file[0] != 0
                                  ? CommonCore::formatErrorMessage("Reading the reflection archive \"%s\" stopped: %s", file, reason)
                                  : CommonCore::formatErrorMessage("Reading a reflection archive stopped: %s", reason);
        // A flag of this call's own: readers on other threads share nothing here.
        bool enabled = true;
        CommonCore::errorMsg(CommonCore::ccEErrorType_Warning, CommonCore::ccEErrorCategory_Engine, kSourceFile, __LINE__,
                             "Korrin::ReflectionReadLimits::fail", nullptr, message, enabled, nullptr);
        return false;
    }

    bool ReflectionReadLimits::readCount(PMemoryStream& input, uint64_t minRecordSize, uint32_t& count)
    {
        uint32_t value = 0;
        if (!ReflectionArchiveFormat::readU32(input, value))
            return false;
        if (saturatingMultiply(value, minRecordSize) > ReflectionArchiveFormat::remaining(input))
            return fail(kCountBeyondBytes);
        count = value;
        return true;
    }

    bool ReflectionReadLimits::readName(PMemoryStream& input, const char*& text, uint32_t& length)
    {
        if (ReflectionArchiveFormat::readName(input, text, length))
            return true;
        // Refused with the length still there to look at: a short read or a length beyond the bytes.
        const uint64_t start = input.tell();
        uint32_t count = 0;
        if (ReflectionArchiveFormat::readU32(input, count))
        {
            rewind(input, start);
            return fail(kCountBeyondBytes);
        }
        return false;
    }

    // ---- ReflectionValueSizes ----

    ReflectionValueSizes::ReflectionValueSizes(const CommonCore::ccReflectedTypeRegistry& registry) : m_registry(registry) {}

    uint64_t ReflectionValueSizes::valueSize(const ccQualifiedReflectedType& type) { return valueSize(type, 0); }

    uint64_t ReflectionValueSizes::classSize(const ccReflectedClassType& classType) { return classSize(classType, 0); }

    uint64_t ReflectionValueSizes::valueSize(const ccQualifiedReflectedType& type, uint32_t depth)
    {
        if (type.type == nullptr)
            return 0;
        const ccEReflectedTypeKind kind = type.type->getKind();
        if (type.isPointer != 0)
            return kind == ccEReflectedTypeKind_Class ? ReflectionArchiveFormat::kPointerIdSize : 0;
        switch (kind)
        {
        case ccEReflectedTypeKind_Fundamental:
            return 1;
        case ccEReflectedTypeKind_Container:
            return ReflectionArchiveFormat::kSlotCountSize;
        case ccEReflectedTypeKind_Class:
            return classSize(*static_cast<const ccReflectedClassType*>(type.type), depth + 1);
        }
        return 0;
    }

    uint64_t ReflectionValueSizes::classSize(const ccReflectedClassType& classType, uint32_t depth)
    {
        if (depth > ReflectionArchiveFormat::kMaxNestingDepth || classType.registry != &m_registry || classType.registryIndex < 0 ||
            uint32_t(classType.registryIndex) >= m_registry.getTypeCount())
            return 0;
        if (m_classSizes.size() != m_registry.getTypeCount())
        {
            if (!m_classSizes.resize(m_registry.getTypeCount()))
            {
                m_classSizes.clearAndFree();
                return 0;
            }
            for (uint64_t& size : m_classSizes)
                size = 0;
        }
        uint64_t& known = m_classSizes[uint32_t(classType.registryIndex)];
        if (known == kInProgress)
            return 0;
        if (known != 0)
            return known - 1;
        known = kInProgress;
        uint64_t total = classType.parent != nullptr ? classSize(*classType.parent, depth + 1) : 0;
        for (const ccReflectedField* field : classType.fields)
        {
            if (field->isSerialized != 0)
                total = saturatingAdd(total, valueSize(field->type, depth));
        }
        // The vector was sized before the walk and is not resized during it, so the slot is still there.
        total = total < kInProgress - 1 ? total : kInProgress - 2;
        m_classSizes[uint32_t(classType.registryIndex)] = total + 1;
        return total;
    }

    uint64_t ReflectionValueSizes::slotsSize(const ccQualifiedReflectedType& containerType, uint64_t count)
    {
        const ccQualifiedReflectedType::TemplateArguments& arguments = containerType.templateArguments();
        if (arguments.empty() || count == 0)
            return 0;
        uint64_t group = 0;
        uint64_t partial = 0;
        const uint64_t rest = count % arguments.size();
        for (uint32_t i = 0; i < arguments.size(); ++i)
        {
            const uint64_t size = valueSize(arguments[i], 0);
            group = saturatingAdd(group, size);
            if (i < rest)
                partial = saturatingAdd(partial, size);
        }
        return saturatingAdd(saturatingMultiply(count / arguments.size(), group), partial);
    }

    // ---- ReflectionTypeCollector ----

    ReflectionTypeCollector::ReflectionTypeCollector() : ccReflectionVisitor(true) {}

    ReflectionTypeCollector::~ReflectionTypeCollector() = default;

    bool ReflectionTypeCollector::collectType(const ccReflectedType* type)
    {
        if (type == nullptr)
            return true;
        bool added = false;
        switch (type->getKind())
        {
        case ccEReflectedTypeKind_Fundamental:
            return listOnce(m_fundamentalTypes, type, added);
        case ccEReflectedTypeKind_Container:
            return listOnce(m_containerTypes, type, added);
        case ccEReflectedTypeKind_Class:
        {
            if (!listOnce(m_classTypes, type, added))
                return false;
            if (!added)
                return true;
            const ccReflectedClassType* classType = static_cast<const ccReflectedClassType*>(type);
            if (!collectType(classType->parent))
                return false;
            for (const ccReflectedField* field : classType->fields)
            {
                if (!collectQualifiedType(field->type))
                    return false;
            }
            return true;
        }
        }
        return true;
    }

    bool ReflectionTypeCollector::collectQualifiedType(const ccQualifiedReflectedType& type)
    {
        if (!collectType(type.type))
            return false;
        for (const ccQualifiedReflectedType& argument : type.templateArguments())
        {
            if (!collectQualifiedType(argument))
                return false;
        }
        return true;
    }

    bool ReflectionTypeCollector::visitPointer(void*, const ccQualifiedReflectedType& pointerType, const ccReflectedClassType* dynamicClass)
    {
        if (dynamicClass != nullptr && dynamicClass != pointerType.type)
            return collectType(dynamicClass);
        return true;
    }

    bool ReflectionTypeCollector::collectFromObject(const void* object, const ccReflectedClassType& classType)
    {
        return collectType(&classType) && visit(const_cast<void*>(object), classType);
    }

    bool ReflectionTypeCollector::collectFromPrototype(const Prototype& prototype)
    {
        if (!collectType(prototype.declaredClass()))
            return false;
        return prototype.getRoot() == nullptr || collectFromNode(*prototype.getRoot());
    }

    bool ReflectionTypeCollector::collectFromNode(const PrototypeNode& node)
    {
        if (const ClassPrototype* classNode = node.asClass())
        {
            const ccReflectedClassType* dynamicClass = classNode->getDynamicClass();
            if (dynamicClass != nullptr && dynamicClass != node.getType().type && !collectType(dynamicClass))
                return false;
            for (const PrototypeNode* child : classNode->getChildren())
            {
                if (!collectFromNode(*child))
                    return false;
            }
            return true;
        }
        if (const ContainerPrototype* container = node.asContainer())
        {
            for (const ContainerPrototype::Entry& entry : container->getEntries())
            {
                if (!collectFromNode(*entry.node))
                    return false;
            }
        }
        return true;
    }

    // ---- ReflectionTypeTableWriter ----

    ReflectionTypeTableWriter::ReflectionTypeTableWriter(PMemoryStream& output, const ReflectionTypeCollector& collector)
        : m_output(output), m_collector(collector)
    {
    }

    bool ReflectionTypeTableWriter::write()
    {
        using Format = ReflectionArchiveFormat;
        const ReflectionTypeCollector::TypeList& fundamentals = m_collector.getFundamentalTypes();
        const ReflectionTypeCollector::TypeList& classes = m_collector.getClassTypes();
        const ReflectionTypeCollector::TypeList& containers = m_collector.getContainerTypes();
        if (!Format::writeU32(m_output, fundamentals.size()) || !Format::writeU32(m_output, classes.size()) ||
            !Format::writeU32(m_output, containers.size()))
            return false;
        for (const ccReflectedType* type : fundamentals)
        {
            if (!Format::writeU32(m_output, type->id) || !Format::writeName(m_output, type->name.c_str(), type->name.len()))
                return false;
        }
        for (const ccReflectedType* type : classes)
        {
            if (!writeClass(*static_cast<const ccReflectedClassType*>(type)))
                return false;
        }
        for (const ccReflectedType* type : containers)
        {
            if (!Format::writeU32(m_output, type->id) || !Format::writeName(m_output, type->name.c_str(), type->name.len()))
                return false;
        }
        return true;
    }

    bool ReflectionTypeTableWriter::writeClass(const ccReflectedClassType& classType)
    {
        using Format = ReflectionArchiveFormat;
        uint32_t parentId = classType.parent != nullptr ? classType.parent->id : Format::kNoTypeId;
        if (!Format::writeU32(m_output, classType.id) || !Format::writeName(m_output, classType.name.c_str(), classType.name.len()) ||
            !Format::writeU32(m_output, classType.version) || !Format::writeU32(m_output, parentId) ||
            !Format::writeU32(m_output, classType.serializedFieldCount) || !Format::writeU32(m_output, ownSerializedFieldCount(classType)))
            return false;
        for (const ccReflectedField* field : classType.fields)
        {
            if (field->isSerialized == 0)
                continue;
            if (!Format::writeName(m_output, field->name.c_str(), field->name.len()) ||
                !Format::writeU32(m_output, uint32_t(field->serializationIndex)) || !writeQualifiedType(field->type))
                return false;
        }
        return true;
    }

    bool ReflectionTypeTableWriter::writeQualifiedType(const ccQualifiedReflectedType& type)
    {
        using Format = ReflectionArchiveFormat;
        const ccQualifiedReflectedType::TemplateArguments& arguments = type.templateArguments();
        if (!Format::writeU32(m_output, type.type != nullptr ? type.type->id : Format::kNoTypeId) ||
            !Format::writeBool8(m_output, type.isConst != 0) || !Format::writeBool8(m_output, type.isPointer != 0) ||
            !Format::writeBool8(m_output, type.isPointeeConst != 0) || !Format::writeU32(m_output, arguments.size()))
            return false;
        for (const ccQualifiedReflectedType& argument : arguments)
        {
            if (!writeQualifiedType(argument))
                return false;
        }
        return Format::writeBool8(m_output, type.enumSavedAsString != 0) && Format::writeBool8(m_output, type.bitfieldSavedAsString != 0);
    }

    // ---- ReflectionSerializer ----

    ReflectionSerializer::ReflectionSerializer(PMemoryStream& output) : ccReflectionVisitor(true), m_output(output) {}

    ReflectionSerializer::~ReflectionSerializer() = default;

    bool ReflectionSerializer::visitFundamental(void* value, const ccQualifiedReflectedType& type)
    {
        if (!isKind(type, ccEReflectedTypeKind_Fundamental))
            return false;
        const CommonCore::ccValueCodec* codec = static_cast<const ccReflectedFundamentalType*>(type.type)->codec;
        return codec != nullptr && codec->write(value, type, &m_output);
    }

    bool ReflectionSerializer::beginContainer(void* container, const ccQualifiedReflectedType& type)
    {
        return type.containerAccessor != nullptr && ReflectionArchiveFormat::writeU32(m_output, type.containerAccessor->size(container));
    }

    bool ReflectionSerializer::visitPointer(void*, const ccQualifiedReflectedType&, const ccReflectedClassType* dynamicClass)
    {
        return ReflectionArchiveFormat::writeU32(m_output, dynamicClass != nullptr ? dynamicClass->id : ReflectionArchiveFormat::kNoTypeId);
    }

    // ---- PrototypeWriter ----

    PrototypeWriter::PrototypeWriter(const Prototype& prototype, PMemoryStream& output) : m_prototype(prototype), m_output(output) {}

    bool PrototypeWriter::write()
    {
        using Format = ReflectionArchiveFormat;
        const ccReflectedClassType* declared = m_prototype.declaredClass();
        const ClassPrototype* root = m_prototype.getRoot();
        if (!Format::writeU32(m_output, declared != nullptr ? declared->id : Format::kNoTypeId) ||
            !Format::writeBool8(m_output, root != nullptr))
            return false;
        if (root == nullptr)
            return true;
        const PMemoryStream* data = m_prototype.getData();
        uint64_t size = m_prototype.getDataSize();
        if (!writeNode(*root) || size > UINT32_MAX || !Format::writeU32(m_output, uint32_t(size)))
            return false;
        return size == 0 || (data != nullptr && Format::writeBytes(m_output, data->getBuffer(), size));
    }

    bool PrototypeWriter::writeNode(const PrototypeNode& node)
    {
        using Format = ReflectionArchiveFormat;
        if (const PrototypeValueNode* value = node.asValue())
            return Format::writeU32(m_output, value->getSize()) && Format::writeU32(m_output, value->getOffset());
        if (const ClassPrototype* classNode = node.asClass())
        {
            if (node.getType().isPointer != 0)
            {
                const ccReflectedClassType* dynamicClass = classNode->getDynamicClass();
                if (!Format::writeU32(m_output, dynamicClass != nullptr ? dynamicClass->id : Format::kNoTypeId))
                    return false;
            }
            if (!Format::writeU32(m_output, classNode->getChildCount()))
                return false;
            for (const PrototypeNode* child : classNode->getChildren())
            {
                const ccReflectedField* field = child->getField();
                if (field == nullptr || field->serializationIndex < 0 || !Format::writeU32(m_output, uint32_t(field->serializationIndex)) ||
                    !writeNode(*child))
                    return false;
            }
            return true;
        }
        if (const ContainerPrototype* container = node.asContainer())
        {
            if (!Format::writeU32(m_output, container->getEntries().size()))
                return false;
            for (const ContainerPrototype::Entry& entry : container->getEntries())
            {
                if (!Format::writeU32(m_output, entry.id) || !writeNode(*entry.node))
                    return false;
            }
            return true;
        }
        return false;
    }

    // ---- PrototypeBuilder ----

    PrototypeBuilder::PrototypeBuilder(Prototype& prototype, PMemoryStream& input)
        : m_prototype(prototype), m_input(input), m_ownSizes(prototype.getRegistry()), m_limits(&m_ownLimits), m_sizes(&m_ownSizes),
          m_ownRead(true)
    {
    }

    PrototypeBuilder::PrototypeBuilder(Prototype& prototype, PMemoryStream& input, ReflectionReadLimits& limits, ReflectionValueSizes& sizes)
        : m_prototype(prototype), m_input(input), m_ownSizes(prototype.getRegistry()), m_limits(&limits), m_sizes(&sizes), m_ownRead(false)
    {
    }

    bool PrototypeBuilder::build()
    {
        if (m_ownRead)
            m_limits->start(m_input);
        ClassPrototype* root = m_prototype.getRoot();
        if (root == nullptr)
        {
            root = m_prototype.createRoot(nullptr);
            return root != nullptr && m_limits->takeElements(1) && readNode(*root, m_prototype.getRootType(), 0);
        }
        const ccReflectedClassType* dynamicClass = root->getDynamicClass();
        if (dynamicClass == nullptr)
            return true;
        return readNode(*root, m_prototype.getRootType().getDereferencedType(dynamicClass), 0);
    }

    bool PrototypeBuilder::readNode(PrototypeNode& node, const ccQualifiedReflectedType& type, uint32_t depth)
    {
        using Format = ReflectionArchiveFormat;
        if (type.type == nullptr || !m_limits->checkDepth(depth) || !m_limits->takeWork(1))
            return false;
        ccEReflectedTypeKind kind = type.type->getKind();
        if (type.isPointer != 0)
        {
            if (kind != ccEReflectedTypeKind_Class)
                return true;
            ClassPrototype* classNode = node.asClass();
            uint32_t classId = 0;
            if (classNode == nullptr || !Format::readU32(m_input, classId))
                return false;
            if (classId == Format::kNoTypeId)
                return true;
            const ccReflectedClassType* dynamicClass = m_prototype.getRegistry().findType(classId);
            if (dynamicClass == nullptr || !classNode->setDynamicClass(dynamicClass))
                return false;
            return readNode(node, type.getDereferencedType(dynamicClass), depth);
        }

        switch (kind)
        {
        case ccEReflectedTypeKind_Fundamental:
        {
            PrototypeValueNode* value = node.asValue();
            return value != nullptr && value->setValueFromStream(m_input);
        }
        case ccEReflectedTypeKind_Class:
        {
            // The node's effective class is the class read (or derives from it), whose hierarchy readClass
            // walks meeting each field once: the children are appended without looking for a child of the
            // same field, which would cost as much as the children already there.
            ClassPrototype* classNode = node.asClass();
            const ccReflectedClassType* classType = static_cast<const ccReflectedClassType*>(type.type);
            return classNode != nullptr && classNode->getEffectiveClass() != nullptr && classType->isBaseOf(classNode->getEffectiveClass()) &&
                   readClass(*classNode, *classType, classNode->getChildCount() == 0, depth);
        }
        case ccEReflectedTypeKind_Container:
        {
            ContainerPrototype* container = node.asContainer();
            uint32_t count = 0;
            if (container == nullptr || !Format::readU32(m_input, count))
                return false;
            // Every slot takes its smallest stored size at least, and one element of the budget even when that
            // is nothing: a count that cannot fit is refused before any node is made for it.
            if (!m_limits->takeWork(type.templateArguments().size()))
                return false;
            if (m_sizes->slotsSize(type, count) > Format::remaining(m_input))
                return m_limits->fail(ReflectionReadLimits::kCountBeyondBytes);
            if (!m_limits->takeElements(count))
                return false;
            for (uint32_t slot = 0; slot < count; ++slot)
            {
                PrototypeNode* entry = container->addEntry(slot);
                if (entry == nullptr || !readNode(*entry, entry->getType(), depth + 1))
                    return false;
            }
            return true;
        }
        }
        return false;
    }

    bool PrototypeBuilder::readClass(ClassPrototype& node, const ccReflectedClassType& classType, bool fresh, uint32_t depth)
    {
        // Every class level is a step, even one without fields.
        if (!m_limits->checkDepth(depth) || !m_limits->takeWork(1))
            return false;
        if (classType.parent != nullptr && !readClass(node, *classType.parent, fresh, depth + 1))
            return false;
        // The children are paid for before room is made for them.
        if (!m_limits->takeElements(classType.fields.size()) || !node.reserveChildren(node.getChildCount() + classType.fields.size()))
            return false;
        for (const ccReflectedField* field : classType.fields)
        {
            if (field->isSerialized == 0)
                continue;
            // A node that had children before the read (a root given to build) may hold one for the field.
            PrototypeNode* child = fresh ? node.appendChildForField(*field) : node.addChildForField(*field);
            if (child == nullptr || !readNode(*child, field->type, depth + 1))
                return false;
        }
        return true;
    }

    // ---- Archives ----

    bool writeReflectedObject(const void* object, const ccReflectedClassType& classType, PMemoryStream& output)
    {
        ReflectionTypeCollector collector;
        if (!collector.collectFromObject(object, classType))
            return false;
        ReflectionTypeTableWriter tableWriter(output, collector);
        if (!tableWriter.write())
            return false;
        ReflectionSerializer serializer(output);
        return serializer.visit(const_cast<void*>(object), classType);
    }

    bool writePrototypeArchive(Prototype& prototype, PMemoryStream& output)
    {
        if (!prototype.compact())
            return false;
        ReflectionTypeCollector collector;
        if (!collector.collectFromPrototype(prototype))
            return false;
        ReflectionTypeTableWriter tableWriter(output, collector);
        PrototypeWriter prototypeWriter(prototype, output);
        return tableWriter.write() && prototypeWriter.write();
    }
}
