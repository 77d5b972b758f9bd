// The user's folders as the shell knows them: the documents folder is $BRASMOOR_DOCUMENTS_DIR when
// set (so that tests write under a temporary folder), else $XDG_DOCUMENTS_DIR, else $HOME/Documents.
#pragma once

#include "Platform/pltExport.h"

#include <string>

namespace Platform
{
    // The variable that overrides the documents folder.
    inline constexpr const char* kDocumentsOverrideVariable = "BRASMOOR_DOCUMENTS_DIR";

    // The documents folder without a trailing '/'; false when none of the variables gives one.
    PLT_API bool documentsFolder(std::string& out);
}
