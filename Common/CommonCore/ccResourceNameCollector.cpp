// ccResourceNameCollector: forwards collected file names to the target list.
#include "Common/CommonCore/ccResourceNameCollector.h"

#include "Common/CommonCore/ccResourceNameList.h"

namespace CommonCore
{
    ccResourceNameCollector::ccResourceNameCollector(ccResourceNameList& target) : m_target(&target) {}

    ccResourceNameCollector::~ccResourceNameCollector() = default;

    void ccResourceNameCollector::addName(ccFileNameRef fileName) { m_target->addName(fileName); }
}
