// Circuit modules: construction and copies (nested modules and components are copied deeply).
#include "Common/CommonCore/ccCircuitModule.h"

#include <utility>

namespace CommonCore
{
    ccCircuitModule::ccCircuitModule() = default;

    ccCircuitModule::ccCircuitModule(ccECircuitModuleCategory category, const ccString& type, const ccString& name, apiObjectHandle handle,
                                     const ccString& mainTitleOverride, const ccString& upTitleOverride, const ccString& downTitleOverride,
                                     bool upTitleVisible)
        : m_category(category), m_type(type), m_name(name), m_handle(handle), m_mainTitleOverride(mainTitleOverride),
          m_upTitleOverride(upTitleOverride), m_upTitleVisible(upTitleVisible), m_downTitleOverride(downTitleOverride)
    {
    }

    ccCircuitModule::ccCircuitModule(const ccCircuitModule& other) = default;
    ccCircuitModule::ccCircuitModule(ccCircuitModule&& other) noexcept = default;
    // Copies first, then moves the copy in: the source may be one of this module's nested modules,
    // which the assignment destroys.
    ccCircuitModule& ccCircuitModule::operator=(const ccCircuitModule& other)
    {
        if (this != &other)
        {
            ccCircuitModule copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    ccCircuitModule& ccCircuitModule::operator=(ccCircuitModule&& other) noexcept = default;
    ccCircuitModule::~ccCircuitModule() = default;
}
