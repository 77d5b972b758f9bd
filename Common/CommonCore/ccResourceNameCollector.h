// ccResourceNameCollector: an adapter through which loaders hand file names to a ccResourceNameList.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"

#include <cstdint>

namespace CommonCore
{
    class ccResourceNameList;

    class CC_API ccResourceNameCollector
    {
    public:
        explicit ccResourceNameCollector(ccResourceNameList& target);
        ccResourceNameCollector(const ccResourceNameCollector&) = delete;
        ccResourceNameCollector& operator=(const ccResourceNameCollector&) = delete;
        virtual ~ccResourceNameCollector();

        // Appends the name to the target list (blank names are ignored there).
        virtual void addName(ccFileNameRef fileName);

        ccResourceNameList& getTarget() const { return *m_target; }

    private:
        // Part of the collector interface's layout; the adapter leaves both empty.
        ccFileName m_fileName;
        uint32_t m_reserved = 0;
        ccResourceNameList* m_target;
    };
}
