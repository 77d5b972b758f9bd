// The local user's profile: "computer-user" as identifier and name, "PC User" on screen.
#include "ProfilesPC/aprPlayerProfilePC.h"

#include "Platform/System/pltSystemInfo.h"

#include <cstring>
#include <string>

namespace Korrin
{
    aprPlayerProfilePC::aprPlayerProfilePC()
    {
        std::string computer;
        std::string user;
        if (!Platform::computerName(computer))
            computer.clear();
        if (!Platform::userName(user))
            user.clear();
        std::string text = computer + "-" + user;
        // A name holding a terminator ends the text there.
        m_machineUser.copy(text.c_str(), uint32_t(std::strlen(text.c_str())));
    }
}
