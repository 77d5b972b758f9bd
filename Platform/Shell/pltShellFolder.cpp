// The documents folder from the environment variables.
#include "Platform/Shell/pltShellFolder.h"

#include <cstdlib>

namespace Platform
{
    namespace
    {
        bool fromVariable(const char* name, const char* tail, std::string& out)
        {
            const char* value = std::getenv(name);
            if (value == nullptr || value[0] == 0)
                return false;
            out = value;
            out += tail;
            while (out.size() > 1 && out.back() == '/')
                out.pop_back();
            return true;
        }
    }

    bool documentsFolder(std::string& out)
    {
        return fromVariable(kDocumentsOverrideVariable, "", out) || fromVariable("XDG_DOCUMENTS_DIR", "", out) ||
               fromVariable("HOME", "/Documents", out);
    }
}
