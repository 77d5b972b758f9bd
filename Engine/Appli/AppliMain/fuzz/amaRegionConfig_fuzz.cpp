// Fuzzing the region configuration: the input parsed as "regionconfig.xml" and read into a fresh
// environment, then the language lookups run over what was read.
#include "Engine/Appli/AppliMain/amaEnvironment.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > Korrin::amaEnvironment::kMaxRegionConfigSize)
        return 0;
    Korrin::amaEnvironment environment;
    environment.readRegionConfigText(reinterpret_cast<const char*>(data), size);
    for (const Korrin::amaRegionLanguage& language : environment.getRegionLanguages())
    {
        environment.findLanguage(language.text.c_str());
        environment.getVoiceForLanguage(language.voice.c_str());
        environment.isRegionLanguageCode(language.steamCodeName.c_str());
    }
    environment.getConfig()->parseSwitch("-lang=eng", true);
    environment.getConfig()->dropUnknownLanguages(environment);
    return 0;
}
