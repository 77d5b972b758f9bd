// Prototype diff and patch: the parts of one prototype that another lacks or holds differently, as a
// third prototype, and the merge of such a prototype into a target.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class Prototype;
    class PrototypeNode;

    // What the source has that the reference lacks or holds differently, each part at its place in the
    // tree. A diff never removes: fields and entries only the reference has leave no trace.
    class KORRIN_API PrototypeDiff
    {
    public:
        struct PathElement
        {
            const PrototypeNode* sourceNode;
            // Null until the element is materialised in the result.
            PrototypeNode* resultNode;
            // The child index under a class parent, the entry id under a container, 0 for the root.
            uint32_t index;
        };

        PrototypeDiff(const Prototype& source, const Prototype& reference);
        PrototypeDiff(const PrototypeDiff&) = delete;
        PrototypeDiff& operator=(const PrototypeDiff&) = delete;
        ~PrototypeDiff();

        // A prototype of the source's declared class, owned by the caller (without root when nothing
        // differs); null when the registries differ, a root or a root's dynamic class is missing, or the
        // result cannot be built.
        Prototype* compute();

    private:
        bool compareNodes(const PrototypeNode& source, const PrototypeNode& reference, const CommonCore::ccQualifiedReflectedType& type);
        // Compares a source child with its partner, or emits it when it has none, under a path element.
        bool descend(const PrototypeNode& source, const PrototypeNode* reference, uint32_t index,
                     const CommonCore::ccQualifiedReflectedType& type);
        // Materialises the current path in the result, the last element deep.
        bool emit();

        const Prototype& m_source;
        const Prototype& m_reference;
        Prototype* m_result = nullptr;
        CommonCore::ccVector<PathElement> m_path;
    };

    // Merges a patch prototype into a target, adding and overriding. Only a change of a pointer's dynamic
    // class removes anything: the nodes below that pointer.
    class KORRIN_API PrototypePatch
    {
    public:
        PrototypePatch(Prototype& target, const Prototype& patch);
        PrototypePatch(const PrototypePatch&) = delete;
        PrototypePatch& operator=(const PrototypePatch&) = delete;

        // False when the registries differ, the target has no root or a part cannot be merged (what was
        // merged before stays); true at once for a patch without root.
        bool apply();

    private:
        bool merge(PrototypeNode& target, const PrototypeNode& patch, const CommonCore::ccQualifiedReflectedType& type);

        Prototype& m_target;
        const Prototype& m_patch;
    };
}
