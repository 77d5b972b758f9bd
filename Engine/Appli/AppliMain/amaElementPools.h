// The object pools of the engine's element types: the table of the pooled types with their objects
// per block, and the start-up operation that gives each registered type its pool.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    // One row of the pool table: the element name as registered and the objects per pool block.
    struct amaSElementPoolRow
    {
        const char* elementName;
        uint32_t instancesPerBlock;
    };

    // The number of rows of the pool table.
    constexpr uint32_t kElementPoolRowCount = 101;

    // The pool table, in its order.
    KORRIN_API const amaSElementPoolRow* getElementPoolTable();

    // Run once by the main-thread start-up before any object of these types exists: the common
    // library's document set-up, then, for each row in order, pooled allocation on the registered
    // element of that name with the size of its class and the row's objects per block. A row whose
    // element is not registered, or whose registration gives no class size, is skipped.
    KORRIN_API void setUpElementPools();
}
