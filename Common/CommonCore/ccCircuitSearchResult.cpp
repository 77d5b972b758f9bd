// Search hits over circuits.
#include "Common/CommonCore/ccCircuitSearchResult.h"

#include <string>

namespace CommonCore
{
    ccCircuitSearchResult::ccCircuitSearchResult() = default;

    ccCircuitSearchResult::ccCircuitSearchResult(const ccString& moduleId, const ccString& connectionId, const ccString& documentId,
                                                 const char16_t* matchedString)
        : m_moduleId(moduleId), m_connectionId(connectionId), m_documentId(documentId)
    {
        if (matchedString != nullptr)
            m_matchedString.assign(matchedString, uint32_t(std::char_traits<char16_t>::length(matchedString)));
    }

    ccCircuitSearchResult::ccCircuitSearchResult(const ccCircuitSearchResult& other) = default;
    ccCircuitSearchResult::ccCircuitSearchResult(ccCircuitSearchResult&& other) noexcept = default;
    ccCircuitSearchResult& ccCircuitSearchResult::operator=(const ccCircuitSearchResult& other) = default;
    ccCircuitSearchResult& ccCircuitSearchResult::operator=(ccCircuitSearchResult&& other) noexcept = default;
    ccCircuitSearchResult::~ccCircuitSearchResult() = default;
}
