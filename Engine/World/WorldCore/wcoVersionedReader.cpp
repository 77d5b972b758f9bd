// The readers of a reflection archive's data, through the match of its type table against the current
// registry, and the conversion of a prototype of the stored layout into one of the current layout.
#include "Engine/World/WorldCore/wcoVersionedReader.h"

#include "Engine/World/WorldCore/wcoPrototype.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"

#include <algorithm>

namespace Korrin
{
    using CommonCore::ccContainerAccessor;
    using CommonCore::ccEReflectedTypeKind_Class;
    using CommonCore::ccEReflectedTypeKind_Container;
    using CommonCore::ccEReflectedTypeKind_Fundamental;
    using CommonCore::ccQualifiedReflectedType;
    using CommonCore::ccReflectedClassType;
    using CommonCore::ccReflectedField;
    using CommonCore::ccReflectedFundamentalType;
    using CommonCore::ccReflectedType;
    using DAZE::PMemoryStream;
    using Format = ReflectionArchiveFormat;

    namespace
    {
        // The codec of a stored fundamental type: the current type's, given when the table was matched. A type
        // the current build does not know has none, and its values can be neither read nor skipped.
        const CommonCore::ccValueCodec* codecOf(const ccQualifiedReflectedType& type)
        {
            return type.type != nullptr && type.type->getKind() == ccEReflectedTypeKind_Fundamental
                       ? static_cast<const ccReflectedFundamentalType*>(type.type)->codec
                       : nullptr;
        }

        // Conversion of one stored node into the current node made for it.
        class PrototypeConverter
        {
        public:
            explicit PrototypeConverter(const ReflectionMatchTable& matchTable) : m_matchTable(matchTable) {}

            bool convert(PrototypeNode& current, const PrototypeNode& stored, uint32_t depth)
            {
                if (depth > Format::kMaxNestingDepth)
                    return false;
                const ccQualifiedReflectedType& storedType = stored.getType();
                if (storedType.type == nullptr)
                    return false;
                if (storedType.isPointer != 0)
                {
                    if (storedType.type->getKind() != ccEReflectedTypeKind_Class)
                        return true;
                    return convertPointer(current, stored, depth);
                }
                switch (storedType.type->getKind())
                {
                case ccEReflectedTypeKind_Class:
                {
                    ClassPrototype* currentClass = current.asClass();
                    const ClassPrototype* storedClass = stored.asClass();
                    return currentClass != nullptr && storedClass != nullptr &&
                           convertClass(*currentClass, *storedClass, *static_cast<const ccReflectedClassType*>(storedType.type), depth);
                }
                case ccEReflectedTypeKind_Container:
                    return convertContainer(current, stored, depth);
                case ccEReflectedTypeKind_Fundamental:
                {
                    PrototypeValueNode* currentValue = current.asValue();
                    const PrototypeValueNode* storedValue = stored.asValue();
                    return currentValue != nullptr && storedValue != nullptr && storedValue->hasValue() && currentValue->setFrom(*storedValue);
                }
                }
                return false;
            }

        private:
            bool convertPointer(PrototypeNode& current, const PrototypeNode& stored, uint32_t depth)
            {
                ClassPrototype* currentClass = current.asClass();
                const ClassPrototype* storedClass = stored.asClass();
                if (currentClass == nullptr || storedClass == nullptr)
                    return false;
                const ccReflectedClassType* storedDynamic = storedClass->getDynamicClass();
                if (storedDynamic == nullptr)
                    return true;
                // A pointed class that is gone, or no longer derives from the pointer's class, leaves the pointer null.
                const ClassMatch* match = m_matchTable.findClassMatch(storedDynamic);
                if (match == nullptr || !currentClass->setDynamicClass(match->currentClass))
                    return true;
                return convertClass(*currentClass, *storedClass, *storedDynamic, depth);
            }

            bool convertClass(ClassPrototype& current, const ClassPrototype& stored, const ccReflectedClassType& storedClass, uint32_t depth)
            {
                if (!current.reserveChildren(stored.getChildCount()))
                    return false;
                for (const PrototypeNode* storedChild : stored.getChildren())
                {
                    const ccReflectedField* storedField = storedChild->getField();
                    if (storedField == nullptr || storedField->ownerClass == nullptr || storedField->index < 0)
                        continue;
                    const ClassMatch* ownerMatch = m_matchTable.findClassMatch(storedField->ownerClass);
                    if (ownerMatch == nullptr || uint32_t(storedField->index) >= storedField->ownerClass->fields.size())
                        continue;
                    const ccReflectedField* currentField = ownerMatch->fieldMatches[storedField->index].currentField;
                    if (currentField == nullptr)
                        continue;
                    PrototypeNode* currentChild = current.addChildForField(*currentField);
                    if (currentChild == nullptr)
                        continue;
                    if (!convert(*currentChild, *storedChild, depth + 1))
                        return false;
                }

                const ClassMatch* storedMatch = m_matchTable.findClassMatch(&storedClass);
                if (storedMatch == nullptr || !storedMatch->chainNeedsConversion)
                    return true;
                // Most derived first: each class of the current hierarchy whose stored form needs conversion
                // converts its own part, seeing the whole nodes.
                uint32_t steps = Format::kMaxNestingDepth + 1;
                for (const ccReflectedClassType* level = current.getEffectiveClass(); level != nullptr && steps != 0; level = level->parent, --steps)
                {
                    const ClassMatch* levelMatch = m_matchTable.findClassMatchByStoredId(level->id);
                    if (levelMatch != nullptr && levelMatch->needsConversion && level->conversionHook != nullptr)
                        level->conversionHook(levelMatch->storedClass->version, &current, const_cast<ClassPrototype*>(&stored));
                }
                return true;
            }

            bool convertContainer(PrototypeNode& current, const PrototypeNode& stored, uint32_t depth)
            {
                ContainerPrototype* currentContainer = current.asContainer();
                const ContainerPrototype* storedContainer = stored.asContainer();
                if (currentContainer == nullptr || storedContainer == nullptr)
                    return false;
                for (const ContainerPrototype::Entry& entry : storedContainer->getEntries())
                {
                    PrototypeNode* currentEntry = currentContainer->addEntry(entry.id);
                    if (currentEntry == nullptr || !convert(*currentEntry, *entry.node, depth + 1))
                        return false;
                }
                return true;
            }

            const ReflectionMatchTable& m_matchTable;
        };
    }

    // ---- Conversion ----

    bool ReflectionMatchTable::convertPrototype(Prototype& current, const Prototype& stored) const
    {
        const ccReflectedClassType* currentDeclared = current.declaredClass();
        const ccReflectedClassType* storedDeclared = stored.declaredClass();
        if (currentDeclared == nullptr || storedDeclared == nullptr || currentDeclared->id != storedDeclared->id || current.getRoot() != nullptr)
            return false;
        const ClassPrototype* storedRoot = stored.getRoot();
        if (storedRoot == nullptr)
            return true;
        ClassPrototype* currentRoot = current.createRoot(nullptr);
        return currentRoot != nullptr && PrototypeConverter(*this).convert(*currentRoot, *storedRoot, 0);
    }

    // ---- PrototypeReader ----

    PrototypeReader::PrototypeReader(const ReflectionMatchTable& matchTable, PMemoryStream& input) : m_matchTable(matchTable), m_input(input) {}

    Prototype* PrototypeReader::read()
    {
        m_limits.start(m_input);
        m_valueEnd = 0;
        m_valueBytes = 0;
        m_serialIndices.clear();
        uint32_t declaredId = 0;
        if (!Format::readU32(m_input, declaredId))
            return nullptr;
        const ccReflectedClassType* storedClass = m_matchTable.getStoredRegistry().findType(declaredId);
        if (storedClass == nullptr)
            return nullptr;
        Prototype* stored = new Prototype(m_matchTable.getStoredRegistry(), storedClass);
        if (stored == nullptr)
            return nullptr;

        bool hasRoot = false;
        bool read = stored->getData() != nullptr && Format::readBool8(m_input, hasRoot);
        if (read && hasRoot)
        {
            ClassPrototype* root = stored->createRoot(nullptr);
            uint32_t dataSize = 0;
            read = root != nullptr && m_limits.takeElements(1) && readNode(*root, 0) && Format::readU32(m_input, dataSize);
            if (read && dataSize > Format::remaining(m_input))
                read = m_limits.fail(ReflectionReadLimits::kCountBeyondBytes);
            // Every value node must address bytes of the data that follows the nodes, and together they may
            // not copy more than it holds.
            if (read && m_valueBytes > dataSize)
                read = m_limits.fail(ReflectionReadLimits::kValuesBeyondData);
            read = read && m_valueEnd <= dataSize && stored->getData()->resize(dataSize);
            read = read && (dataSize == 0 || m_input.read(stored->getData()->getBuffer(), dataSize) == dataSize);
        }

        const ClassMatch* match = read ? m_matchTable.findClassMatch(storedClass) : nullptr;
        Prototype* current = match != nullptr ? new Prototype(m_matchTable.getCurrentRegistry(), match->currentClass) : nullptr;
        if (current == nullptr || current->getData() == nullptr || !m_matchTable.convertPrototype(*current, *stored))
        {
            delete current;
            current = nullptr;
        }
        delete stored;
        return current;
    }

    bool PrototypeReader::readNode(PrototypeNode& node, uint32_t depth)
    {
        if (!m_limits.checkDepth(depth) || !m_limits.takeWork(1))
            return false;
        if (ClassPrototype* classNode = node.asClass())
        {
            if (node.getType().isPointer != 0)
            {
                uint32_t dynamicId = 0;
                if (!Format::readU32(m_input, dynamicId))
                    return false;
                if (dynamicId != Format::kNoTypeId)
                {
                    const ccReflectedClassType* dynamicClass = m_matchTable.getStoredRegistry().findType(dynamicId);
                    if (dynamicClass == nullptr || !classNode->setDynamicClass(dynamicClass))
                        return false;
                }
            }
            uint32_t childCount = 0;
            if (!m_limits.readCount(m_input, Format::kChildKeySize + Format::kMinNodeSize, childCount) || !m_limits.takeElements(childCount) ||
                !classNode->reserveChildren(childCount))
                return false;
            const ccReflectedClassType* nodeClass = classNode->getEffectiveClass();
            if (childCount != 0 && (nodeClass == nullptr || classNode->getChildCount() != 0))
                return false;
            // A field may have one child only. Rather than looking through the children for each one added,
            // the node's serial indices are kept on a stack shared by the whole read (the children's own
            // indices come and go above them) and checked for repeats at once when the node is done.
            const uint32_t first = m_serialIndices.size();
            for (uint32_t i = 0; i < childCount; ++i)
            {
                uint32_t serialIndex = 0;
                if (!Format::readU32(m_input, serialIndex) || serialIndex > uint32_t(INT32_MAX))
                    return false;
                // Found in the node's class hierarchy by its serial index, the field is a serializable one of it.
                const ccReflectedField* field = nodeClass->findFieldBySerialIndex(int32_t(serialIndex));
                PrototypeNode* child = field != nullptr && m_serialIndices.push_back(serialIndex) != nullptr ? classNode->appendChildForField(*field) : nullptr;
                if (child == nullptr || !readNode(*child, depth + 1))
                    return false;
            }
            uint32_t* indices = m_serialIndices.data() + first;
            std::sort(indices, indices + childCount);
            for (uint32_t i = 1; i < childCount; ++i)
            {
                if (indices[i] == indices[i - 1])
                    return false;
            }
            while (m_serialIndices.size() > first)
                m_serialIndices.pop_back();
            return true;
        }
        if (ContainerPrototype* container = node.asContainer())
        {
            uint32_t entryCount = 0;
            if (!m_limits.readCount(m_input, Format::kEntryKeySize + Format::kMinNodeSize, entryCount))
                return false;
            // Writers store the entries in id order; so they are read, each one appended. Instantiating the
            // container makes every slot up to the last id, so each entry pays for the slots up to its own.
            uint64_t nextId = 0;
            for (uint32_t i = 0; i < entryCount; ++i)
            {
                uint32_t id = 0;
                if (!Format::readU32(m_input, id) || id < nextId || !m_limits.takeElements(uint64_t(id) + 1 - nextId))
                    return false;
                nextId = uint64_t(id) + 1;
                PrototypeNode* entry = container->addEntry(id);
                if (entry == nullptr || !readNode(*entry, depth + 1))
                    return false;
            }
            return true;
        }
        if (PrototypeValueNode* value = node.asValue())
        {
            uint32_t size = 0;
            uint32_t offset = 0;
            if (!Format::readU32(m_input, size) || !Format::readU32(m_input, offset))
                return false;
            value->setRaw(size, offset);
            m_valueBytes += size;
            if (size != 0 && uint64_t(offset) + size > m_valueEnd)
                m_valueEnd = uint64_t(offset) + size;
            return true;
        }
        return false;
    }

    // ---- ReflectionObjectReader ----

    ReflectionObjectReader::ReflectionObjectReader(const ReflectionMatchTable& matchTable, const CommonCore::ccFactoryContext& factoryContext,
                                                   void* readContext, PMemoryStream& input)
        : m_matchTable(matchTable), m_readContext(readContext), m_input(input), m_scratch(0, false), m_sizes(matchTable.getStoredRegistry())
    {
        m_instantiation.factoryContext = factoryContext;
    }

    bool ReflectionObjectReader::readObject(void*& object, const ccReflectedClassType& currentClass)
    {
        m_limits.start(m_input);
        const ClassMatch* match = m_matchTable.findClassMatchByStoredId(currentClass.id);
        if (match == nullptr)
            return false;
        ccQualifiedReflectedType pointerType;
        pointerType.type = match->storedClass;
        pointerType.isPointer = 1;
        // The out pointer is the caller's: whatever it held is not the reader's to hand back.
        return readPointer(object, pointerType, nullptr, 0);
    }

    bool ReflectionObjectReader::readValue(void* destination, const ccQualifiedReflectedType& storedType, const ccQualifiedReflectedType* currentType,
                                           uint32_t depth)
    {
        if (!m_limits.checkDepth(depth) || !m_limits.takeWork(1))
            return false;
        if (storedType.type == nullptr)
            return true;
        if (storedType.isPointer != 0)
        {
            // Pointers to anything but a class are not stored.
            if (storedType.type->getKind() != ccEReflectedTypeKind_Class)
                return true;
            return readPointer(*static_cast<void**>(destination), storedType, currentType, depth);
        }
        switch (storedType.type->getKind())
        {
        case ccEReflectedTypeKind_Fundamental:
        {
            const CommonCore::ccValueCodec* codec = codecOf(storedType);
            return codec != nullptr && codec->read(destination, storedType, m_readContext, &m_input);
        }
        case ccEReflectedTypeKind_Container:
            return readContainer(destination, storedType, currentType, depth);
        case ccEReflectedTypeKind_Class:
            return readClassValue(destination, *static_cast<const ccReflectedClassType*>(storedType.type), depth);
        }
        return false;
    }

    bool ReflectionObjectReader::readPointer(void*& pointer, const ccQualifiedReflectedType& storedType, const ccQualifiedReflectedType* currentType,
                                             uint32_t depth)
    {
        uint32_t classId = 0;
        if (!Format::readU32(m_input, classId))
            return false;
        // What the pointer held goes back to the caller before it is overwritten.
        if (currentType != nullptr && !m_instantiation.takeObject(pointer, *currentType))
            return false;
        pointer = nullptr;
        if (classId == Format::kNoTypeId)
            return true;
        const ccReflectedClassType* storedDynamic = m_matchTable.getStoredRegistry().findType(classId);
        if (storedDynamic == nullptr)
            return false;
        const ClassMatch* declaredMatch = m_matchTable.findClassMatch(storedType.type);
        const ClassMatch* dynamicMatch = m_matchTable.findClassMatch(storedDynamic);
        if (declaredMatch == nullptr || dynamicMatch == nullptr || !declaredMatch->currentClass->isBaseOf(dynamicMatch->currentClass))
            return skipClass(*storedDynamic, depth + 1);
        // Without a factory, or when it yields nothing, there is no object to read into. Each object made is
        // an element of the read, whatever its size.
        const ccReflectedClassType& currentDynamic = *dynamicMatch->currentClass;
        if (!m_limits.takeElements(1))
            return false;
        void* created = currentDynamic.factory != nullptr ? currentDynamic.factory->create(currentDynamic, m_instantiation.factoryContext) : nullptr;
        if (created == nullptr)
            return false;
        pointer = created;
        return readClassValue(created, *storedDynamic, depth + 1);
    }

    bool ReflectionObjectReader::readSlotCount(const ccQualifiedReflectedType& containerType, uint32_t& count)
    {
        const uint32_t argumentCount = containerType.templateArguments().size();
        if (argumentCount == 0 || !Format::readU32(m_input, count) || !m_limits.takeWork(argumentCount))
            return false;
        // Every slot takes its smallest stored size at least, and one element of the budget even when that is
        // nothing: a count that cannot fit is refused before room is made for it.
        if (m_sizes.slotsSize(containerType, count) > Format::remaining(m_input))
            return m_limits.fail(ReflectionReadLimits::kCountBeyondBytes);
        return m_limits.takeElements(count);
    }

    bool ReflectionObjectReader::readContainer(void* container, const ccQualifiedReflectedType& storedType, const ccQualifiedReflectedType* currentType,
                                               uint32_t depth)
    {
        const ccContainerAccessor* accessor = storedType.containerAccessor;
        uint32_t count = 0;
        if (accessor == nullptr || !readSlotCount(storedType, count))
            return false;
        const ccQualifiedReflectedType::TemplateArguments& arguments = storedType.templateArguments();
        // The stored field matched the current one argument for argument, so slot types correspond.
        const ccQualifiedReflectedType::TemplateArguments* currentArguments =
            currentType != nullptr && currentType->templateArguments().size() == arguments.size() ? &currentType->templateArguments() : nullptr;
        const bool fixedSize = accessor->isFixedSize();
        // Emptying the container drops its elements: the objects held within them go back to the caller first.
        if (!fixedSize && ((currentType != nullptr && !m_instantiation.takeHeldObjects(container, *currentType)) || !accessor->prepare(container, count)))
            return false;
        const uint32_t capacity = fixedSize ? accessor->size(container) : count;
        for (uint32_t i = 0; i < count; ++i)
        {
            const ccQualifiedReflectedType& slotType = arguments[i % arguments.size()];
            if (i >= capacity)
            {
                if (!skipValue(slotType, depth + 1))
                    return false;
                continue;
            }
            void* slot = fixedSize ? accessor->elementAt(container, i) : accessor->append(container);
            const ccQualifiedReflectedType* currentSlotType = currentArguments != nullptr ? &(*currentArguments)[i % arguments.size()] : nullptr;
            if (slot == nullptr || !readValue(slot, slotType, currentSlotType, depth + 1))
                return false;
            if (!fixedSize)
                accessor->commit(container, slot);
        }
        return true;
    }

    bool ReflectionObjectReader::readClassValue(void* object, const ccReflectedClassType& storedClass, uint32_t depth)
    {
        if (!m_limits.checkDepth(depth))
            return false;
        const ClassMatch* match = m_matchTable.findClassMatch(&storedClass);
        if (match == nullptr)
            return skipClass(storedClass, depth);
        if (match->chainNeedsConversion)
            return readThroughPrototypes(object, *match);
        return readFields(object, storedClass, *match->currentClass, depth);
    }

    bool ReflectionObjectReader::readFields(void* object, const ccReflectedClassType& storedClass, const ccReflectedClassType& targetClass,
                                            uint32_t depth)
    {
        // Every class level is a step, even one without fields.
        if (!m_limits.checkDepth(depth) || !m_limits.takeWork(1))
            return false;
        if (storedClass.parent != nullptr && !readFields(object, *storedClass.parent, targetClass, depth + 1))
            return false;
        // Fields land at the offsets of their current class, which must be part of the object being filled:
        // an ancestor that is gone, or that the class no longer derives from, has its data skipped.
        const ClassMatch* match = m_matchTable.findClassMatch(&storedClass);
        if (match == nullptr || !match->currentClass->isBaseOf(&targetClass))
            return skipOwnFields(storedClass, depth);
        for (uint32_t i = 0; i < storedClass.fields.size(); ++i)
        {
            const ccReflectedField& storedField = *storedClass.fields[i];
            const ccReflectedField* currentField = match->fieldMatches[i].currentField;
            const bool read = currentField != nullptr
                                  ? readValue(currentField->getFieldAddress(object), storedField.type, &currentField->type, depth + 1)
                                  : skipValue(storedField.type, depth + 1);
            if (!read)
                return false;
        }
        return true;
    }

    bool ReflectionObjectReader::readThroughPrototypes(void* object, const ClassMatch& match)
    {
        // The stream holds the value of the stored class, without a class id: the stored prototype's root is
        // made with that class as its dynamic class and built from the stream, within this read's limits.
        Prototype* stored = new Prototype(m_matchTable.getStoredRegistry(), match.storedClass);
        Prototype* current = new Prototype(m_matchTable.getCurrentRegistry(), match.currentClass);
        bool read = stored != nullptr && current != nullptr && stored->getData() != nullptr && current->getData() != nullptr &&
                    stored->createRoot(match.storedClass) != nullptr && m_limits.takeElements(1) &&
                    PrototypeBuilder(*stored, m_input, m_limits, m_sizes).build() && m_matchTable.convertPrototype(*current, *stored);
        // The objects the application replaces join this read's list, whether it succeeds or not.
        if (read)
            read = current->applyTo(m_instantiation, object, *match.currentClass);
        delete stored;
        delete current;
        return read;
    }

    bool ReflectionObjectReader::skipValue(const ccQualifiedReflectedType& storedType, uint32_t depth)
    {
        if (!m_limits.checkDepth(depth) || !m_limits.takeWork(1))
            return false;
        if (storedType.type == nullptr)
            return true;
        if (storedType.isPointer != 0)
        {
            if (storedType.type->getKind() != ccEReflectedTypeKind_Class)
                return true;
            uint32_t classId = 0;
            if (!Format::readU32(m_input, classId))
                return false;
            if (classId == Format::kNoTypeId)
                return true;
            const ccReflectedClassType* storedDynamic = m_matchTable.getStoredRegistry().findType(classId);
            return storedDynamic != nullptr && skipClass(*storedDynamic, depth + 1);
        }
        switch (storedType.type->getKind())
        {
        case ccEReflectedTypeKind_Fundamental:
        {
            const CommonCore::ccValueCodec* codec = codecOf(storedType);
            uint32_t byteCount = 0;
            return codec != nullptr && m_scratch.seek(0, nullptr, 0) && codec->transfer(&m_scratch, &m_input, storedType, &byteCount);
        }
        case ccEReflectedTypeKind_Container:
        {
            uint32_t count = 0;
            if (!readSlotCount(storedType, count))
                return false;
            const ccQualifiedReflectedType::TemplateArguments& arguments = storedType.templateArguments();
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!skipValue(arguments[i % arguments.size()], depth + 1))
                    return false;
            }
            return true;
        }
        case ccEReflectedTypeKind_Class:
            return skipClass(*static_cast<const ccReflectedClassType*>(storedType.type), depth + 1);
        }
        return false;
    }

    bool ReflectionObjectReader::skipClass(const ccReflectedClassType& storedClass, uint32_t depth)
    {
        // Every class level is a step, even one without fields: skipping classes that hold no data costs no
        // input, so without this a table of classes holding two fields of the next class runs for ever.
        if (!m_limits.checkDepth(depth) || !m_limits.takeWork(1))
            return false;
        if (storedClass.parent != nullptr && !skipClass(*storedClass.parent, depth + 1))
            return false;
        return skipOwnFields(storedClass, depth);
    }

    bool ReflectionObjectReader::skipOwnFields(const ccReflectedClassType& storedClass, uint32_t depth)
    {
        for (const ccReflectedField* field : storedClass.fields)
        {
            if (!skipValue(field->type, depth + 1))
                return false;
        }
        return true;
    }
}
