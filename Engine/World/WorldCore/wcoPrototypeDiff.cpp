// Prototype diff (comparison along a path that is materialised in the result only where something
// differs) and patch (merge of a diff into a target).
#include "Engine/World/WorldCore/wcoPrototypeDiff.h"

#include "Engine/World/WorldCore/wcoPrototype.h"

namespace Korrin
{
    using CommonCore::ccEReflectedTypeKind_Class;
    using CommonCore::ccEReflectedTypeKind_Container;
    using CommonCore::ccEReflectedTypeKind_Fundamental;
    using CommonCore::ccQualifiedReflectedType;
    using CommonCore::ccReflectedClassType;
    using CommonCore::ccReflectedField;

    // ---- PrototypeDiff ----

    PrototypeDiff::PrototypeDiff(const Prototype& source, const Prototype& reference) : m_source(source), m_reference(reference) {}

    // A result that compute handed out belongs to the caller; a failed one is already destroyed.
    PrototypeDiff::~PrototypeDiff() = default;

    Prototype* PrototypeDiff::compute()
    {
        const ClassPrototype* sourceRoot = m_source.getRoot();
        const ClassPrototype* referenceRoot = m_reference.getRoot();
        if (&m_source.getRegistry() != &m_reference.getRegistry() || sourceRoot == nullptr || referenceRoot == nullptr ||
            sourceRoot->getDynamicClass() == nullptr || referenceRoot->getDynamicClass() == nullptr)
            return nullptr;

        m_result = new Prototype(m_source.getRegistry(), m_source.declaredClass());
        if (m_result == nullptr)
            return nullptr;
        m_path.clear();
        bool compared = m_path.push_back(PathElement{sourceRoot, nullptr, 0}) != nullptr &&
                        compareNodes(*sourceRoot, *referenceRoot, m_source.getRootType());
        m_path.clear();
        Prototype* result = m_result;
        m_result = nullptr;
        if (!compared)
        {
            delete result;
            return nullptr;
        }
        return result;
    }

    bool PrototypeDiff::descend(const PrototypeNode& source, const PrototypeNode* reference, uint32_t index,
                                const ccQualifiedReflectedType& type)
    {
        if (m_path.push_back(PathElement{&source, nullptr, index}) == nullptr)
            return false;
        bool done = reference != nullptr ? compareNodes(source, *reference, type) : emit();
        m_path.pop_back();
        return done;
    }

    bool PrototypeDiff::compareNodes(const PrototypeNode& source, const PrototypeNode& reference, const ccQualifiedReflectedType& type)
    {
        if (type.type == nullptr)
            return true;
        if (type.isPointer != 0)
        {
            if (type.type->getKind() != ccEReflectedTypeKind_Class)
                return true;
            const ClassPrototype* sourceClass = source.asClass();
            const ClassPrototype* referenceClass = reference.asClass();
            if (sourceClass == nullptr || referenceClass == nullptr)
                return false;
            const ccReflectedClassType* dynamicClass = sourceClass->getDynamicClass();
            if (dynamicClass != referenceClass->getDynamicClass())
                return emit();
            if (dynamicClass == nullptr)
                return true;
            return compareNodes(source, reference, type.getDereferencedType(dynamicClass));
        }

        switch (type.type->getKind())
        {
        case ccEReflectedTypeKind_Class:
        {
            const ClassPrototype* sourceClass = source.asClass();
            const ClassPrototype* referenceClass = reference.asClass();
            if (sourceClass == nullptr || referenceClass == nullptr)
                return false;
            for (uint32_t i = 0; i < sourceClass->getChildCount(); ++i)
            {
                const PrototypeNode* child = sourceClass->getChild(i);
                const ccReflectedField* field = child->getField();
                if (field == nullptr)
                    return false;
                if (!descend(*child, referenceClass->findChild(field->name.c_str()), i, field->type))
                    return false;
            }
            return true;
        }
        case ccEReflectedTypeKind_Container:
        {
            const ContainerPrototype* sourceContainer = source.asContainer();
            const ContainerPrototype* referenceContainer = reference.asContainer();
            if (sourceContainer == nullptr || referenceContainer == nullptr)
                return false;
            const ContainerPrototype::Entries& references = referenceContainer->getEntries();
            uint32_t next = 0;
            for (const ContainerPrototype::Entry& entry : sourceContainer->getEntries())
            {
                while (next < references.size() && references[next].id < entry.id)
                    ++next;
                const PrototypeNode* partner =
                    next < references.size() && references[next].id == entry.id ? references[next].node : nullptr;
                if (!descend(*entry.node, partner, entry.id, entry.node->getType()))
                    return false;
            }
            return true;
        }
        case ccEReflectedTypeKind_Fundamental:
        {
            const PrototypeValueNode* sourceValue = source.asValue();
            const PrototypeValueNode* referenceValue = reference.asValue();
            if (sourceValue == nullptr || referenceValue == nullptr)
                return false;
            return sourceValue->equals(*referenceValue) || emit();
        }
        }
        return true;
    }

    bool PrototypeDiff::emit()
    {
        for (uint32_t i = 0; i < m_path.size(); ++i)
        {
            PathElement& element = m_path[i];
            if (element.resultNode != nullptr)
                continue;
            if (i == 0)
            {
                const ClassPrototype* sourceRoot = element.sourceNode->asClass();
                ClassPrototype* root = m_result->getRoot();
                if (root == nullptr && sourceRoot != nullptr)
                    root = m_result->createRoot(sourceRoot->getDynamicClass());
                if (root == nullptr)
                    return false;
                element.resultNode = root;
                continue;
            }
            // Only the differing node is copied whole; the nodes above it are copied without children.
            PrototypeNode* copy = element.sourceNode->clone(*m_result, i + 1 == m_path.size());
            if (copy == nullptr)
                return false;
            PrototypeNode* parent = m_path[i - 1].resultNode;
            bool attached = false;
            if (ClassPrototype* parentClass = parent->asClass())
                attached = parentClass->addChildNode(copy);
            else if (ContainerPrototype* parentContainer = parent->asContainer())
                attached = parentContainer->insertEntry(element.index, copy);
            if (!attached)
            {
                delete copy;
                return false;
            }
            element.resultNode = copy;
        }
        return true;
    }

    // ---- PrototypePatch ----

    PrototypePatch::PrototypePatch(Prototype& target, const Prototype& patch) : m_target(target), m_patch(patch) {}

    bool PrototypePatch::apply()
    {
        ClassPrototype* targetRoot = m_target.getRoot();
        if (&m_target.getRegistry() != &m_patch.getRegistry() || targetRoot == nullptr)
            return false;
        const ClassPrototype* patchRoot = m_patch.getRoot();
        if (patchRoot == nullptr)
            return true;
        return merge(*targetRoot, *patchRoot, m_target.getRootType());
    }

    bool PrototypePatch::merge(PrototypeNode& target, const PrototypeNode& patch, const ccQualifiedReflectedType& type)
    {
        if (type.type == nullptr)
            return false;
        if (type.isPointer != 0)
        {
            if (type.type->getKind() != ccEReflectedTypeKind_Class)
                return true;
            ClassPrototype* targetClass = target.asClass();
            const ClassPrototype* patchClass = patch.asClass();
            if (targetClass == nullptr || patchClass == nullptr)
                return false;
            const ccReflectedClassType* dynamicClass = patchClass->getDynamicClass();
            // A new dynamic class drops everything below the pointer (setDynamicClass clears the children).
            if (dynamicClass != targetClass->getDynamicClass() && !targetClass->setDynamicClass(dynamicClass))
                return false;
            if (dynamicClass == nullptr)
                return true;
            return merge(target, patch, type.getDereferencedType(dynamicClass));
        }

        switch (type.type->getKind())
        {
        case ccEReflectedTypeKind_Class:
        {
            ClassPrototype* targetClass = target.asClass();
            const ClassPrototype* patchClass = patch.asClass();
            if (targetClass == nullptr || patchClass == nullptr ||
                !targetClass->reserveChildren(targetClass->getChildCount() + patchClass->getChildCount()))
                return false;
            for (const PrototypeNode* patchChild : patchClass->getChildren())
            {
                const ccReflectedField* field = patchChild->getField();
                if (field == nullptr)
                    return false;
                PrototypeNode* targetChild = targetClass->findChild(field->name.c_str());
                if (targetChild == nullptr)
                    targetChild = targetClass->addChildForField(*field);
                if (targetChild == nullptr || !merge(*targetChild, *patchChild, targetChild->getType()))
                    return false;
            }
            return true;
        }
        case ccEReflectedTypeKind_Container:
        {
            ContainerPrototype* targetContainer = target.asContainer();
            const ContainerPrototype* patchContainer = patch.asContainer();
            if (targetContainer == nullptr || patchContainer == nullptr)
                return false;
            for (const ContainerPrototype::Entry& entry : patchContainer->getEntries())
            {
                PrototypeNode* targetEntry = targetContainer->findNode(entry.id);
                if (targetEntry == nullptr)
                    targetEntry = targetContainer->addEntry(entry.id);
                if (targetEntry == nullptr || !merge(*targetEntry, *entry.node, targetEntry->getType()))
                    return false;
            }
            return true;
        }
        case ccEReflectedTypeKind_Fundamental:
        {
            PrototypeValueNode* targetValue = target.asValue();
            const PrototypeValueNode* patchValue = patch.asValue();
            return targetValue != nullptr && patchValue != nullptr && targetValue->setFrom(*patchValue);
        }
        }
        return false;
    }
}
