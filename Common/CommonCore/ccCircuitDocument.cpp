// Circuit documents: construction, copies and clearing.
#include "Common/CommonCore/ccCircuitDocument.h"

namespace CommonCore
{
    ccCircuitDocument::ccCircuitDocument() = default;

    ccCircuitDocument::ccCircuitDocument(apiObjectHandle handle) : m_handle(handle) {}

    ccCircuitDocument::ccCircuitDocument(const ccVector<ccCircuitModule>& modules, const ccVector<ccCircuitConnection>& connections,
                                         apiObjectHandle handle)
        : m_modules(modules), m_connections(connections), m_handle(handle)
    {
    }

    ccCircuitDocument::ccCircuitDocument(const ccVector<ccCircuitModule>& modules, const ccVector<ccCircuitConnection>& connections,
                                         apiObjectHandle handle, const ccString& circuitInfo)
        : m_modules(modules), m_connections(connections), m_handle(handle), m_circuitInfo(circuitInfo)
    {
    }

    ccCircuitDocument::ccCircuitDocument(const ccCircuitDocument& other) = default;
    ccCircuitDocument::ccCircuitDocument(ccCircuitDocument&& other) noexcept = default;
    ccCircuitDocument& ccCircuitDocument::operator=(const ccCircuitDocument& other) = default;
    ccCircuitDocument& ccCircuitDocument::operator=(ccCircuitDocument&& other) noexcept = default;
    ccCircuitDocument::~ccCircuitDocument() = default;

    void ccCircuitDocument::clear()
    {
        m_modules.get().clear();
        m_connections.get().clear();
        m_handle = 0;
        m_circuitInfo.clear();
    }
}
