// ccCircuitSearchResult: one hit of a text search over circuits.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccUniString.h"

namespace CommonCore
{
    class CC_API ccCircuitSearchResult
    {
    public:
        ccCircuitSearchResult();
        // The ids are empty when the hit is not in such an object; matchedString is a wide C string
        // (null gives an empty text).
        ccCircuitSearchResult(const ccString& moduleId, const ccString& connectionId, const ccString& documentId,
                              const char16_t* matchedString);
        ccCircuitSearchResult(const ccCircuitSearchResult& other);
        ccCircuitSearchResult(ccCircuitSearchResult&& other) noexcept;
        ccCircuitSearchResult& operator=(const ccCircuitSearchResult& other);
        ccCircuitSearchResult& operator=(ccCircuitSearchResult&& other) noexcept;
        ~ccCircuitSearchResult();

        const ccString& getModuleId() const { return m_moduleId; }
        const ccString& getConnectionId() const { return m_connectionId; }
        const ccString& getDocumentId() const { return m_documentId; }
        // The text that matched.
        const ccUniString& getMatchedString() const { return m_matchedString; }

    private:
        ccString m_moduleId;
        ccString m_connectionId;
        ccString m_documentId;
        ccUniString m_matchedString;
    };
}
