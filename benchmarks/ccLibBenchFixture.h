// The fixture library of the library benchmarks: classes with every field kind of the round-trip tests,
// and the generator of a ".sli" text of a few thousand items that uses every one of them.
#pragma once

#include <cstdint>
#include <string>

namespace CommonCore
{
    class ccLibType;
}

namespace LibBench
{
    // Items of the generated library: about 1 KB of text each, so 4000 items make about 4 MB.
    constexpr uint32_t kItemCount = 4000;

    // The root class ("BenchLibrary"): a title, a named collection of items, a keyed collection of slots.
    CommonCore::ccLibType& libraryType();

    // The library text of that many items, each with every field away from its default (numbers in loose
    // forms, so that the reader converts them), every other partner a link and every other one an object.
    std::string makeLibraryText(uint32_t itemCount);

    // What a loaded root holds: items and slots (for the checks that a load read everything).
    uint32_t itemCountOf(const void* root);
    uint32_t slotCountOf(const void* root);
}
