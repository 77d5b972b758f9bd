// A recording host for the common library's hooks: the test programs of the common
// library link it in place of the engine, so each test can see which allocator a
// block came from, with which tag and size, and drive the message box's answers.
#pragma once

#include "Common/CommonCore/ccCommon.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ccTestHost
{
    enum class Heap
    {
        General,
        String,
        Library,
    };

    struct Allocation
    {
        Heap heap;
        uint64_t size;
        std::string file;
        uint32_t line;
        std::string tag;
        void* block;
    };

    struct Free
    {
        Heap heap;
        void* block;
        std::string file;
        uint32_t line;
    };

    struct MessageBoxCall
    {
        std::string text;
        CommonCore::ccEErrorCategory category;
        CommonCore::ccEMessageBoxButtons buttons;
        CommonCore::ccEMessageBoxIcon icon;
    };

    struct ErrorCall
    {
        CommonCore::ccEErrorType type;
        CommonCore::ccEErrorCategory category;
        std::string file;
        uint32_t line;
        std::string message;
    };

    // Forgets every record (live blocks stay live).
    void reset();

    std::vector<Allocation> allocations();
    std::vector<Free> frees();
    // Number of blocks allocated through the hooks and not yet freed.
    int64_t liveBlocks();
    // Makes the next `count` allocations (general and string) fail with null.
    void failNextAllocations(int count);

    // Marks [begin, begin + size) as a loaded library's data block: memoryLibraryFree leaves
    // pointers inside it alone, as the engine's library manager does. Size 0 forgets it.
    void setLibraryDataBlock(const void* begin, uint64_t size);
    // Addresses passed to memoryLibraryMarkModified.
    std::vector<const void*> modifiedMarks();
    // Makes the next `count` page reservations or commits through memorySystemAlloc fail.
    void failNextSystemAllocations(int count);
    // Pages currently held through memorySystemAlloc.
    int64_t liveSystemRegions();

    std::vector<MessageBoxCall> messageBoxes();
    void setMessageBoxAnswer(uint32_t answer);
    std::vector<ErrorCall> errors();
}
