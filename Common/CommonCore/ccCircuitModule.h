// ccCircuitModule: one node of a circuit document, with its titles, colours and nested modules.
#pragma once

#include "Common/CommonCore/ccCircuitElement.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccString.h"

namespace CommonCore
{
    class CC_API ccCircuitModule : public ccCircuitElement
    {
    public:
        ccCircuitModule();
        // Colours start all zero, nested modules and components empty.
        ccCircuitModule(ccECircuitModuleCategory category, const ccString& type, const ccString& name, apiObjectHandle handle,
                        const ccString& mainTitleOverride, const ccString& upTitleOverride, const ccString& downTitleOverride,
                        bool upTitleVisible);
        ccCircuitModule(const ccCircuitModule& other);
        ccCircuitModule(ccCircuitModule&& other) noexcept;
        ccCircuitModule& operator=(const ccCircuitModule& other);
        ccCircuitModule& operator=(ccCircuitModule&& other) noexcept;
        ~ccCircuitModule() override;

        ccECircuitModuleCategory getCategory() const { return m_category; }
        // The node type name; it matches the type of the palette item the node was made from.
        const ccString& getType() const { return m_type; }
        // The node's name in its document; connections refer to it.
        const ccString& getName() const { return m_name; }
        ccVector<ccCircuitModule>& getModules() { return m_modules.get(); }
        const ccVector<ccCircuitModule>& getModules() const { return m_modules.get(); }
        apiObjectHandle getHandle() const { return m_handle; }
        // Empty title texts mean "none": the front end shows its default.
        const ccString& getMainTitleOverride() const { return m_mainTitleOverride; }
        const ccString& getUpTitleOverride() const { return m_upTitleOverride; }
        bool isUpTitleVisible() const { return m_upTitleVisible; }
        const ccString& getDownTitleOverride() const { return m_downTitleOverride; }
        Interop::Color getBodyColorOverride() const { return ccCircuitColorRounded(m_bodyColorOverride); }
        Interop::Color getTitleColorOverride() const { return ccCircuitColorRounded(m_titleColorOverride); }

        void setMainTitleOverride(const ccString& text) { m_mainTitleOverride = text; }
        void setUpTitleOverride(const ccString& text) { m_upTitleOverride = text; }
        void setUpTitleVisible(bool visible) { m_upTitleVisible = visible; }
        void setDownTitleOverride(const ccString& text) { m_downTitleOverride = text; }
        void setBodyColorOverride(const Vectormath::Aos::Vector4& color) { m_bodyColorOverride = color; }
        void setTitleColorOverride(const Vectormath::Aos::Vector4& color) { m_titleColorOverride = color; }

    private:
        ccECircuitModuleCategory m_category = ccECircuitModuleCategory_None;
        ccString m_type;
        ccString m_name;
        ccCircuitList<ccCircuitModule> m_modules;
        apiObjectHandle m_handle = 0;
        ccString m_mainTitleOverride;
        ccString m_upTitleOverride;
        bool m_upTitleVisible = false;
        ccString m_downTitleOverride;
        Vectormath::Aos::Vector4 m_bodyColorOverride;
        Vectormath::Aos::Vector4 m_titleColorOverride;
    };
}
