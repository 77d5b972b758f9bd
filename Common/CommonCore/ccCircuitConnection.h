// ccCircuitConnection: one link of a circuit document, from an output pin of a module to an input pin
// of another, with its drawing overrides.
#pragma once

#include "Common/CommonCore/ccCircuitElement.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccString.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccCircuitConnection : public ccCircuitElement
    {
    public:
        ccCircuitConnection();
        // Modules are named as in their document; pin indices count the receiving module's input pins
        // and the sending module's output pins.
        ccCircuitConnection(const ccString& inputModuleId, int32_t inputPinIndex, const ccString& outputModuleId, int32_t outputPinIndex,
                            apiObjectHandle handle = 0);
        ccCircuitConnection(const ccString& name, const ccString& inputModuleId, int32_t inputPinIndex, const ccString& outputModuleId,
                            int32_t outputPinIndex, apiObjectHandle handle);
        ccCircuitConnection(const ccCircuitConnection& other);
        ccCircuitConnection(ccCircuitConnection&& other) noexcept;
        ccCircuitConnection& operator=(const ccCircuitConnection& other);
        ccCircuitConnection& operator=(ccCircuitConnection&& other) noexcept;
        ~ccCircuitConnection() override;

        const ccString& getInputModuleId() const { return m_inputModuleId; }
        int32_t getInputPinIndex() const { return m_inputPinIndex; }
        const ccString& getOutputModuleId() const { return m_outputModuleId; }
        int32_t getOutputPinIndex() const { return m_outputPinIndex; }
        const ccString& getName() const { return m_name; }
        apiObjectHandle getHandle() const { return m_handle; }
        Interop::Color getColorOverride() const { return ccCircuitColorRounded(m_colorOverride); }
        float getThicknessOverride() const { return m_thicknessOverride; }

        void setColorOverride(const Vectormath::Aos::Vector4& color) { m_colorOverride = color; }
        void setThicknessOverride(float thickness) { m_thicknessOverride = thickness; }

    private:
        ccString m_inputModuleId;
        int32_t m_inputPinIndex = 0;
        ccString m_outputModuleId;
        int32_t m_outputPinIndex = 0;
        ccString m_name;
        Vectormath::Aos::Vector4 m_colorOverride;
        float m_thicknessOverride = 0.0f;
        apiObjectHandle m_handle = 0;
    };
}
