// libFuzzer target of stored level states: the first byte of the input chooses the stored form (bit 0:
// binary, otherwise text), the rest is the state buffer given back to a level database (compressed or
// not). The level and the holding database are made afresh for each input.
//   WGA_LEVELSTATE_FUZZ_WRITE_CORPUS=<folder> wgaLevelState_fuzz   writes the seed corpus into the folder.
#include "Engine/World/WorldGame/wgaLevelState.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    using DAZE::PDatabase;
    using DAZE::PLinkResolver;
    using Korrin::wgaLevelState;

    // Larger inputs test nothing that smaller ones do not; the readers' own bounds do the rest.
    constexpr size_t kMaxInputSize = 65536;

    struct Databases
    {
        Databases()
        {
            levelId = PLinkResolver::createDatabase("levels/fuzz.daze", nullptr, nullptr);
            holderId = PLinkResolver::createDatabase("saves/fuzz.daze", nullptr, nullptr);
            level = PLinkResolver::findDatabase(levelId);
            holder = PLinkResolver::findDatabase(holderId);
        }
        ~Databases()
        {
            PLinkResolver::unload(levelId);
            PLinkResolver::unload(holderId);
        }

        // A level state of the holder in the chosen form (a first save sets the form).
        wgaLevelState* makeState(bool binary)
        {
            if (level == nullptr || holder == nullptr)
                return nullptr;
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            auto* state = static_cast<wgaLevelState*>(holder->createObject(&wgaLevelState::s_element, "state", &result));
            if (state == nullptr || result != DAZE::PE_NO_ERROR || holder->addObject(state) != DAZE::PE_NO_ERROR)
                return nullptr;
            if (!state->saveState(level, 0, binary, false))
                return nullptr;
            return state;
        }

        uint32_t levelId = 0;
        uint32_t holderId = 0;
        PDatabase* level = nullptr;
        PDatabase* holder = nullptr;
    };

    void exercise(const uint8_t* data, size_t size)
    {
        Databases databases;
        wgaLevelState* state = databases.makeState((data[0] & 1) != 0);
        if (state == nullptr)
            return;
        const uint32_t length = static_cast<uint32_t>(size - 1);
        if (state->setData(length, nullptr, true) != DAZE::PE_NO_ERROR)
            return;
        if (length != 0)
            std::memcpy(state->getData(), data + 1, length);
        state->loadState(databases.level, 0);
    }

    // One seed per stored form: binary or text, compressed or not, of an empty level.
    bool writeSeedCorpus(const std::string& folder)
    {
        bool ok = true;
        for (int form = 0; form < 4; ++form)
        {
            const bool binary = (form & 1) != 0;
            const bool compress = (form & 2) != 0;
            Databases databases;
            wgaLevelState* state = databases.makeState(binary);
            if (state == nullptr || !state->saveState(databases.level, 0, binary, compress))
                return false;
            std::string bytes(1, binary ? '\1' : '\0');
            bytes.append(static_cast<const char*>(state->getData()), state->getSize());
            const std::string path = folder + "/" + (binary ? "binary" : "text") + (compress ? "_gzip" : "");
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && ok;
            if (file != nullptr)
                ok = std::fclose(file) == 0 && ok;
        }
        return ok;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (DAZE::initializeCore() != 0)
        std::abort();
    // The core is shut down before the statics it registered with go away at exit.
    std::atexit([] { DAZE::terminateCore(); });
    PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
    if (const char* folder = std::getenv("WGA_LEVELSTATE_FUZZ_WRITE_CORPUS"))
    {
        std::exit(writeSeedCorpus(folder) ? 0 : 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInputSize)
        return 0;
    exercise(data, size);
    return 0;
}
