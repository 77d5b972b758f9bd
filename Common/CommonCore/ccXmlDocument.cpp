// ccXmlDocument: the root node of a loaded XML file, with its owned inherited documents and the list
// of the files read into it.
#include "Common/CommonCore/ccXmlDocument.h"

namespace CommonCore
{
    ccXmlDocument::ccXmlDocument(const ccFileName& fileName) : ccXmlNode(ccEXmlNodeKind_Document), m_fileName(fileName)
    {
        m_name = fileName.toString();
    }

    ccXmlDocument::~ccXmlDocument()
    {
        for (ccXmlDocument* document : m_inheritedDocuments)
            delete document;
    }

    ccXmlNode* ccXmlDocument::createEmpty() const { return new ccXmlDocument(m_fileName); }

    bool ccXmlDocument::copyFrom(ccXmlNode* target) const
    {
        if (!ccXmlNode::copyFrom(target))
            return false;
        ccXmlDocument* document = target->asDocument();
        if (document == nullptr || document == this)
            return true;
        for (const ccFileName& fileName : m_fileNames)
        {
            if (!document->hasFileName(fileName) && document->m_fileNames.push_back(fileName) == nullptr)
                return false;
        }
        return true;
    }

    ccXmlDocument* ccXmlDocument::addDefaultInheritedDocument()
    {
        ccXmlDocument* document = new ccXmlDocument(ccFileName(kDefaultInheritedDocumentName));
        if (document == nullptr)
            return nullptr;
        if (m_inheritedDocuments.insert(0, document) == nullptr)
        {
            delete document;
            return nullptr;
        }
        return document;
    }

    bool ccXmlDocument::addFileName(const ccFileName& fileName)
    {
        ccXmlDocument* root = getDocument();
        if (root == nullptr || root->hasFileName(fileName))
            return true;
        return root->m_fileNames.push_back(fileName) != nullptr;
    }

    bool ccXmlDocument::hasFileName(const ccFileName& fileName) const { return m_fileNames.contains(fileName); }
}
