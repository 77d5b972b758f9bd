// Fuzzing the reading of prototype archives: the type table read and matched against the current build, then
// the prototype stream read and converted into a prototype of the current build. The prototype is then used
// as the engine uses prototypes: cloned, compacted and written again, diffed against and patched onto a
// prototype of a fresh object, instantiated and applied; every object replaced is destroyed, so that a lost
// one shows as a leak. Everything is made afresh for each input.
//   WCO_FUZZ_WRITE_CORPUS=<folder> wcoPrototype_fuzz   writes the seed corpus into the folder.
#include "Engine/World/WorldCore/fuzz/wcoFuzzReflectedTypes.h"
#include "Engine/World/WorldCore/wcoPrototypeDiff.h"
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"
#include "Engine/World/WorldCore/wcoVersionedReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    // Larger inputs test nothing that smaller ones do not; the readers' own bounds do the rest.
    constexpr size_t kMaxInputSize = 65536;

    using namespace ReflectionFuzz;

    // Makes a new object of the prototype's root class and destroys it again, with what it replaced.
    void instantiate(const Korrin::Prototype& prototype)
    {
        Korrin::PrototypeInstantiationContext context;
        void* object = nullptr;
        prototype.instantiate(context, object);
        const ccReflectedClassType* rootClass = prototype.getRoot() != nullptr ? prototype.getRoot()->getDynamicClass() : nullptr;
        if (!destroyByClass(object, object != nullptr ? rootClass : nullptr))
            __builtin_trap();
        destroyReplaced(context.replacedObjects);
    }

    void exercise(const uint8_t* data, size_t size)
    {
        FuzzRegistry current(true);
        std::vector<uint8_t> bytes(data, data + size);
        DAZE::PMemoryStream stream(bytes.data(), bytes.size(), false, true);
        ccReflectedTypeRegistry stored;
        Korrin::ReflectionDeserializer deserializer(stream, stored);
        if (!deserializer.readTypes())
            return;
        Korrin::ReflectionMatchTable table(stored, current.registry());
        table.build();
        Korrin::PrototypeReader reader(table, stream);
        Korrin::Prototype* prototype = reader.read();
        if (prototype == nullptr)
            return;

        instantiate(*prototype);
        Korrin::Prototype* copy = prototype->clone();
        delete copy;

        // A prototype of a fresh object of the root's class: the read one is diffed against it and patched
        // onto it, and the object is refilled from it.
        const ccReflectedClassType* rootClass = prototype->getRoot() != nullptr ? prototype->getRoot()->getDynamicClass() : nullptr;
        void* fresh = rootClass != nullptr && rootClass->factory != nullptr ? rootClass->factory->create(*rootClass, ccFactoryContext{nullptr, nullptr})
                                                                             : nullptr;
        if (fresh != nullptr)
        {
            Korrin::Prototype* reference = Korrin::Prototype::s_createFromObject(fresh, *rootClass);
            if (reference != nullptr)
            {
                Korrin::Prototype* diff = Korrin::PrototypeDiff(*prototype, *reference).compute();
                if (diff != nullptr)
                {
                    if (Korrin::PrototypePatch(*reference, *diff).apply())
                        instantiate(*reference);
                    delete diff;
                }
                delete reference;
            }
            Korrin::PrototypeInstantiationContext context;
            prototype->applyTo(context, fresh, *rootClass);
            destroyReplaced(context.replacedObjects);
            if (!destroyByClass(fresh, rootClass))
                __builtin_trap();
        }

        DAZE::PMemoryStream written(uint64_t(0), true);
        Korrin::writePrototypeArchive(*prototype, written);
        delete prototype;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("WCO_FUZZ_WRITE_CORPUS"))
        std::exit(ReflectionFuzz::writeSeedCorpus(folder, true) ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= kMaxInputSize)
        exercise(data, size);
    return 0;
}
