// Fuzzing the player's settings text: any bytes read into a profile's settings document, the document
// written as text, and that text read back into a document of the same shape. (Numbers may move by a
// unit in the last place: the reader's default flags do not parse them at full precision.)
#include "Common/CommonCore/ccJSONHelper.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Larger inputs test nothing that smaller ones do not.
    constexpr size_t kMaxInputSize = 65536;

    class FuzzProfile final : public Korrin::aprPlayerProfile
    {
    public:
        const char* getUserId() override { return ""; }
        const char* getUserName() override { return ""; }
        const char16_t* getDisplayName() override { return u""; }
        void platformHook() override {}
    };

    std::string writeText(Korrin::aprPlayerProfile& profile)
    {
        DAZE::PCriticalSectionSemaphoreLock lock(&Korrin::aprPlayerProfile::s_getProfileLock());
        uint32_t length = 0;
        const char* text = profile.writeSettingsText(length);
        if (length != 0 && (text == nullptr || std::strlen(text) != length))
            std::abort();
        return text != nullptr ? std::string(text, length) : std::string();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    Korrin::aprSmartPointer<Korrin::aprPlayerProfile> profile(new FuzzProfile());
    // An exact copy, so that a read past the given length is caught.
    char* copy = static_cast<char*>(std::malloc(size != 0 ? size : 1));
    if (size != 0)
        std::memcpy(copy, data, size);
    profile->readSettingsText(size != 0 ? copy : nullptr, uint32_t(size));
    std::free(copy);

    std::string first = writeText(*profile);
    Korrin::aprSmartPointer<Korrin::aprPlayerProfile> again(new FuzzProfile());
    again->readSettingsText(first.data(), uint32_t(first.size()));
    const Korrin::aprSettingsDocument& read = profile->getSettingsDocument();
    const Korrin::aprSettingsDocument& reread = again->getSettingsDocument();
    if (read.GetType() != reread.GetType())
        std::abort();
    if (read.IsObject() && read.MemberCount() != reread.MemberCount())
        std::abort();
    if (read.IsArray() && read.Size() != reread.Size())
        std::abort();
    (void)writeText(*again);
    return 0;
}
