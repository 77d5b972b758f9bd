// ccCircuitDocument: one node graph as an editor shows it: its modules and connections, by value.
#pragma once

#include "Common/CommonCore/ccCircuitConnection.h"
#include "Common/CommonCore/ccCircuitModule.h"

namespace CommonCore
{
    class CC_API ccCircuitDocument
    {
    public:
        ccCircuitDocument();
        explicit ccCircuitDocument(apiObjectHandle handle);
        // The lists are copied.
        ccCircuitDocument(const ccVector<ccCircuitModule>& modules, const ccVector<ccCircuitConnection>& connections,
                          apiObjectHandle handle);
        ccCircuitDocument(const ccVector<ccCircuitModule>& modules, const ccVector<ccCircuitConnection>& connections,
                          apiObjectHandle handle, const ccString& circuitInfo);
        ccCircuitDocument(const ccCircuitDocument& other);
        ccCircuitDocument(ccCircuitDocument&& other) noexcept;
        ccCircuitDocument& operator=(const ccCircuitDocument& other);
        ccCircuitDocument& operator=(ccCircuitDocument&& other) noexcept;
        ~ccCircuitDocument();

        const ccVector<ccCircuitModule>& getModules() const { return m_modules.get(); }
        ccVector<ccCircuitModule>& getModules() { return m_modules.get(); }
        const ccVector<ccCircuitConnection>& getConnections() const { return m_connections.get(); }
        ccVector<ccCircuitConnection>& getConnections() { return m_connections.get(); }
        apiObjectHandle getHandle() const { return m_handle; }
        const ccString& getCircuitInfo() const { return m_circuitInfo; }
        // Whether the document's view must be rebuilt.
        bool needRefresh() const { return m_needRefresh; }

        void setHandle(apiObjectHandle handle) { m_handle = handle; }
        void setCircuitInfo(const ccString& circuitInfo) { m_circuitInfo = circuitInfo; }
        void setNeedRefresh(bool needRefresh) { m_needRefresh = needRefresh; }

        // Destroys every module and connection (the lists keep their storage for reuse), sets the
        // handle to 0 and empties the information text. The refresh flag keeps its value.
        void clear();

    private:
        ccCircuitList<ccCircuitModule> m_modules;
        ccCircuitList<ccCircuitConnection> m_connections;
        apiObjectHandle m_handle = 0;
        ccString m_circuitInfo;
        bool m_needRefresh = false;
    };
}
