// uprFileInfo: one file that a directory source has indexed, found by its bare lower-case name.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityPathResolver/uprFileStat.h"

namespace Korrin
{
    // Records come from the path resolver's pool; the first three words link the record into its
    // source's index. The file's relative path is the directory text followed by the disk name.
    struct uprFileInfo : CommonCore::ccAVLTreeNode
    {
        CommonCore::ccHashedNameKey key; // hash and text of name
        CommonCore::ccFileName name;     // bare file name, lower case
        const char* directory = nullptr; // shared with the source's directory set; ends in '/'
        uprFileStat stat{};              // all zero for a file added without a scan
        // The name as the folder listing spells it, kept only when it differs from name: names are
        // matched without regard to case, but a case-sensitive file system opens the file by this one.
        CommonCore::ccString diskSpelling;

        // The name under which the file is opened below its directory.
        const char* getDiskName() const { return diskSpelling.isEmpty() ? name.c_str() : diskSpelling.c_str(); }
    };
}
