// Fuzzing the reading of object archives: the type table read and matched against the current build, then the
// value stream read into a new object. What was read is then written again, turned into a prototype and
// applied back onto the object; every object a read or an application replaced is destroyed, so that a lost
// one shows as a leak. Everything is made afresh for each input.
//   WCO_FUZZ_WRITE_CORPUS=<folder> wcoReflectionArchive_fuzz   writes the seed corpus into the folder.
#include "Engine/World/WorldCore/fuzz/wcoFuzzReflectedTypes.h"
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

    // The top class to read the stream as: one the stored table matches, preferably a base of the class the
    // stream's first id names.
    const ccReflectedClassType* chooseClass(const FuzzRegistry& current, const Korrin::ReflectionMatchTable& table, DAZE::PMemoryStream& stream)
    {
        uint32_t firstId = 0;
        const uint64_t at = stream.tell();
        const bool peeked = Korrin::ReflectionArchiveFormat::readU32(stream, firstId);
        stream.seek(int64_t(at), nullptr, 0);
        const ccReflectedClassType* named = peeked ? current.registry().findType(firstId) : nullptr;
        const ccReflectedClassType* fallback = nullptr;
        for (uint32_t id : kTopClasses)
        {
            if (table.findClassMatchByStoredId(id) == nullptr)
                continue;
            const ccReflectedClassType* candidate = &current.cls(id);
            if (named != nullptr && candidate->isBaseOf(named))
                return candidate;
            if (fallback == nullptr)
                fallback = candidate;
        }
        return fallback;
    }

    void exercise(const uint8_t* data, size_t size)
    {
        FuzzRegistry current(true);
        // A copy of exactly the input: a read past its end is caught.
        std::vector<uint8_t> bytes(data, data + size);
        DAZE::PMemoryStream stream(bytes.data(), bytes.size(), false, true);
        ccReflectedTypeRegistry stored;
        Korrin::ReflectionDeserializer deserializer(stream, stored);
        if (!deserializer.readTypes())
            return;
        Korrin::ReflectionMatchTable table(stored, current.registry());
        table.build();
        const ccReflectedClassType* topClass = chooseClass(current, table, stream);
        if (topClass == nullptr)
            return;

        Korrin::ReflectionObjectReader reader(table, ccFactoryContext{nullptr, nullptr}, nullptr, stream);
        void* object = nullptr;
        const bool read = reader.readObject(object, *topClass);
        destroyReplaced(reader.getReplacedObjects());
        if (read && object != nullptr)
        {
            const ccReflectedClassType* objectClass = current.registry().resolveDynamicClass(topClass, object);
            DAZE::PMemoryStream written(uint64_t(0), true);
            Korrin::writeReflectedObject(object, *topClass, written);
            Korrin::Prototype* prototype = Korrin::Prototype::s_createFromObject(object, *topClass);
            if (prototype != nullptr && objectClass != nullptr)
            {
                Korrin::PrototypeInstantiationContext context;
                void* copy = nullptr;
                prototype->instantiate(context, copy);
                destroyByClass(copy, objectClass);
                destroyReplaced(context.replacedObjects);
                prototype->applyTo(context, object, *objectClass);
                destroyReplaced(context.replacedObjects);
            }
            delete prototype;
        }
        if (!destroyByClass(object, object != nullptr ? current.registry().resolveDynamicClass(topClass, object) : nullptr))
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("WCO_FUZZ_WRITE_CORPUS"))
        std::exit(ReflectionFuzz::writeSeedCorpus(folder, false) ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= kMaxInputSize)
        exercise(data, size);
    return 0;
}
