// aprSavedGamePC: a saved-game record of the PC build, which adds the name of its file.
#pragma once

#include "Engine/Appli/AppliProfiles/aprSavedGame.h"

#include <string>

namespace Korrin
{
    class KORRIN_API aprSavedGamePC : public aprSavedGame
    {
    public:
        // The file name without folder and without the ".fsav" extension.
        std::u16string m_fileName;
    };
}
