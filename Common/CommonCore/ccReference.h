// ccReference: a reference to a named target, stored by the target's name and resolved by its user
// once the value that holds it has been read.
#pragma once

#include "Common/CommonCore/ccString.h"

namespace CommonCore
{
    class ccReference
    {
    public:
        // Null until the reference is resolved.
        void* target = nullptr;
        ccString name;
    };
}
