// ccXmlDocument: the root node of a loaded XML file: its file name, the documents it inherits from
// (never written out) and the list of every file read into it.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/ccXmlNode.h"

namespace CommonCore
{
    class CC_API ccXmlDocument : public ccXmlNode
    {
    public:
        // File name of the documents that receive the content of "inheritable" blocks.
        static constexpr const char* kDefaultInheritedDocumentName = "__DEFAULT_INHERITED_DOCUMENT__";

        // A document of kind 3 named after the file, with empty lists.
        explicit ccXmlDocument(const ccFileName& fileName);
        // Deletes the inherited documents, then the node part.
        ~ccXmlDocument() override;

        // A document with the same file name.
        ccXmlNode* createEmpty() const override;
        // The node part and the read-files list. The inherited documents are owned by the source and
        // are not copied: the target's list is left as it is.
        bool copyFrom(ccXmlNode* target) const override;

        const ccFileName& getFileName() const { return m_fileName; }

        // Inserts a new document named "__DEFAULT_INHERITED_DOCUMENT__" at the front of the inherited
        // documents; returns it, or null when an allocation failed.
        ccXmlDocument* addDefaultInheritedDocument();
        // Appends the name to the read-files list of the document at the root of this node's tree unless
        // that list holds an equal name; nothing when the root is not a document. False only when an
        // allocation failed.
        bool addFileName(const ccFileName& fileName);
        // Whether this document's read-files list holds an equal name.
        bool hasFileName(const ccFileName& fileName) const;

        // Owned documents; searched by the parser from the last to the first, appended to at the end.
        ccVector<ccXmlDocument*>& getInheritedDocuments() { return m_inheritedDocuments; }
        const ccVector<ccXmlDocument*>& getInheritedDocuments() const { return m_inheritedDocuments; }
        // The main file first, then every other file read into the document, each once.
        const ccVector<ccFileName>& getFileNames() const { return m_fileNames; }

    private:
        ccFileName m_fileName;
        ccVector<ccXmlDocument*> m_inheritedDocuments;
        ccVector<ccFileName> m_fileNames;
    };
}
