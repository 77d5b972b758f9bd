// ccLibGatherContext: what a walk over a loaded object tree collects before the tree is packed into a
// binary library image: the addresses of every pointer slot and the class of every typed object.
#pragma once

#include "Common/CommonCore/ccLibSwap.h"
#include "Common/CommonCore/ccStd.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccLibType;

    struct ccLibGatherContext
    {
        // Addresses of the pointer slots: each holds a pointer into the image, or null.
        ccVector<void*> m_pointerSlots;
        // Objects that carry a type header, with their class.
        ccStdMap<const void*, const ccLibType*> m_objectTypes;
        // The image's byte-swap table, or null.
        ccLibSwap* m_swap = nullptr;

        void addPointerSlot(void* slot) { m_pointerSlots.push_back(slot); }
        // A 32-bit word of plain data (a count, a flag): it needs no relocation, only a byte-swap run.
        void addWord32(void* word)
        {
            if (m_swap != nullptr)
                m_swap->add(ccLibSwap::EList_32, word, 1);
        }
        // Records that the object at this address has this class (a present entry is kept).
        void recordObject(const void* object, const ccLibType* type) { m_objectTypes.emplace(object, type); }
    };
}
