// Circuit connections: construction and copies (components are cloned by the element).
#include "Common/CommonCore/ccCircuitConnection.h"

namespace CommonCore
{
    ccCircuitConnection::ccCircuitConnection() = default;

    ccCircuitConnection::ccCircuitConnection(const ccString& inputModuleId, int32_t inputPinIndex, const ccString& outputModuleId,
                                             int32_t outputPinIndex, apiObjectHandle handle)
        : m_inputModuleId(inputModuleId), m_inputPinIndex(inputPinIndex), m_outputModuleId(outputModuleId),
          m_outputPinIndex(outputPinIndex), m_handle(handle)
    {
    }

    ccCircuitConnection::ccCircuitConnection(const ccString& name, const ccString& inputModuleId, int32_t inputPinIndex,
                                             const ccString& outputModuleId, int32_t outputPinIndex, apiObjectHandle handle)
        : m_inputModuleId(inputModuleId), m_inputPinIndex(inputPinIndex), m_outputModuleId(outputModuleId),
          m_outputPinIndex(outputPinIndex), m_name(name), m_handle(handle)
    {
    }

    ccCircuitConnection::ccCircuitConnection(const ccCircuitConnection& other) = default;
    ccCircuitConnection::ccCircuitConnection(ccCircuitConnection&& other) noexcept = default;
    ccCircuitConnection& ccCircuitConnection::operator=(const ccCircuitConnection& other) = default;
    ccCircuitConnection& ccCircuitConnection::operator=(ccCircuitConnection&& other) noexcept = default;
    ccCircuitConnection::~ccCircuitConnection() = default;
}
