// Documents of the track (cutscene) editor: ccTrackEdDocument names the edited document and its
// player; ccTrackEdCutSceneEditorDocument adds the cutscene database, resource context and dialog.
#pragma once

#include "Common/CommonCore/ccCircuitTypes.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccTrackEdDocument
    {
    public:
        ccTrackEdDocument() = default;
        // The player handle starts at 0.
        explicit ccTrackEdDocument(apiObjectHandle documentHandle) : m_documentHandle(documentHandle) {}
        ccTrackEdDocument(apiObjectHandle documentHandle, apiObjectHandle playerHandle)
            : m_playerHandle(playerHandle), m_documentHandle(documentHandle)
        {
        }
        ccTrackEdDocument(const ccTrackEdDocument&) = default;
        ccTrackEdDocument& operator=(const ccTrackEdDocument&) = default;
        virtual ~ccTrackEdDocument();

        // Both forms: the document handle is set. Derived documents override only the second.
        virtual bool IsValid() const;
        virtual bool IsValid();

        apiObjectHandle GetPlayerHandle() const { return m_playerHandle; }
        apiObjectHandle& GetPlayerHandleRef() { return m_playerHandle; }
        apiObjectHandle GetDocumentHandle() const { return m_documentHandle; }
        apiObjectHandle& GetDocumentHandleRef() { return m_documentHandle; }
        void SetPlayerHandle(apiObjectHandle handle) { m_playerHandle = handle; }
        void SetDocumentHandle(apiObjectHandle handle) { m_documentHandle = handle; }

    private:
        apiObjectHandle m_playerHandle = 0;
        apiObjectHandle m_documentHandle = 0;
    };

    class CC_API ccTrackEdCutSceneEditorDocument : public ccTrackEdDocument
    {
    public:
        ccTrackEdCutSceneEditorDocument() = default;
        explicit ccTrackEdCutSceneEditorDocument(uint32_t databaseId) : m_databaseId(databaseId) {}
        ccTrackEdCutSceneEditorDocument(const ccTrackEdCutSceneEditorDocument&) = default;
        ccTrackEdCutSceneEditorDocument& operator=(const ccTrackEdCutSceneEditorDocument&) = default;
        ~ccTrackEdCutSceneEditorDocument() override;

        using ccTrackEdDocument::IsValid;
        // A database id and a player are set.
        bool IsValid() override;

        uint32_t GetDatabaseId() const { return m_databaseId; }
        uint32_t GetResourceContextId() const { return m_resourceContextId; }
        apiObjectHandle GetDialogHandle() const { return m_dialogHandle; }
        void SetDatabaseId(uint32_t databaseId) { m_databaseId = databaseId; }
        void SetResourceContextId(uint32_t resourceContextId) { m_resourceContextId = resourceContextId; }
        void SetDialogHandle(apiObjectHandle handle) { m_dialogHandle = handle; }

    private:
        uint32_t m_databaseId = 0;
        uint32_t m_resourceContextId = 0;
        apiObjectHandle m_dialogHandle = 0;
    };
}
