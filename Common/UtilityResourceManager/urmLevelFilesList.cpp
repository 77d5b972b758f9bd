// Level file lists: a level's resource file names stored as "RESOURCES_LIST" with one "RESOURCE"
// child per file, and their exchange with resource contexts and with a database's layers.
#include "Common/UtilityResourceManager/urmLevelFilesList.h"

#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PParser.h"

#include <cstring>

namespace Korrin
{
    int32_t urmLevelFilesList::s_resourcesListSizeAttributeId = 0;
    int32_t urmLevelFilesList::s_resourceAttributeId = 0;

    namespace
    {
        DAZE::PAttributeDefinition s_listAttributes[] = {
            {"resourcesListSize", &urmLevelFilesList::s_resourcesListSizeAttributeId, DAZE::PAT_INT32},
        };
        DAZE::PAttributeDefinition s_resourceAttributes[] = {
            {"resource", &urmLevelFilesList::s_resourceAttributeId, DAZE::PAT_STRING},
        };

        // The bytes left in a stream that knows its size; UINT64_MAX when it cannot tell.
        uint64_t bytesLeft(DAZE::PStream* stream)
        {
            auto* seekable = dynamic_cast<DAZE::PSeekableStream*>(stream);
            if (seekable == nullptr)
                return UINT64_MAX;
            const uint64_t size = seekable->getSize();
            const uint64_t position = seekable->getPosition();
            return position < size ? size - position : 0;
        }

        // Room reserved ahead for a stream that cannot tell its size; beyond it the list grows as
        // the children are read.
        constexpr uint64_t kUnknownSizeReserve = 1024;
    }

    DAZE::PElement urmLevelFilesList::s_element("RESOURCES_LIST", &urmLevelFilesList::s_create, &DAZE::PObject::s_element, s_listAttributes,
                                                1, 0);
    DAZE::PElement urmLevelFilesList::s_resourceElement("RESOURCE", nullptr, nullptr, s_resourceAttributes, 1, 0);

    urmLevelFilesList::urmLevelFilesList(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name) {}

    urmLevelFilesList::~urmLevelFilesList() = default;

    DAZE::PObject* urmLevelFilesList::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) urmLevelFilesList(database, name);
    }

    DAZE::PElement* urmLevelFilesList::getElement() const { return &s_element; }

    bool urmLevelFilesList::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    DAZE::PResult urmLevelFilesList::load(DAZE::PParser* parser)
    {
        int32_t declared = 0;
        if (parser->getAttribute(s_resourcesListSizeAttributeId, &declared))
            m_declaredCount = static_cast<uint32_t>(declared);
        const DAZE::PResult result = DAZE::PObject::load(parser);
        if (result != DAZE::PE_NO_ERROR)
            return result;

        // Every listed file takes bytes of the file: the declared count reserves no more than is left.
        uint64_t reserve = m_declaredCount;
        const uint64_t left = bytesLeft(parser->getStream());
        if (reserve > left)
            reserve = left;
        if (left == UINT64_MAX && reserve > kUnknownSizeReserve)
            reserve = kUnknownSizeReserve;
        m_files.reserve(m_files.size() + static_cast<uint32_t>(reserve));

        while (parser->getCurrentElement() == &s_resourceElement)
        {
            const char* name = nullptr;
            const uint32_t type = DAZE::PElement::s_getAttribute(s_resourceAttributeId) != nullptr
                                      ? DAZE::PElement::s_getAttribute(s_resourceAttributeId)->type
                                      : 0;
            if ((type == DAZE::PAT_STRING || type == DAZE::PAT_LINK) && !parser->getAttribute(s_resourceAttributeId, &name))
                name = nullptr;
            m_files.push_back(CommonCore::ccFileName(name != nullptr ? name : ""));
            parser->nextElement(true);
            parser->nextElement(true);
        }
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmLevelFilesList::save(DAZE::PParser* writer)
    {
        const int32_t count = static_cast<int32_t>(m_declaredCount);
        DAZE::PResult result = writer->writeAttribute(s_resourcesListSizeAttributeId, DAZE::PAT_INT32, &count);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        result = DAZE::PObject::save(writer);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        for (const CommonCore::ccFileName& file : m_files)
        {
            if ((result = writer->beginElement(&s_resourceElement)) != DAZE::PE_NO_ERROR)
                return result;
            const char* text = file.c_str() != nullptr ? file.c_str() : "";
            if ((result = writer->writeAttribute(s_resourceAttributeId, DAZE::PAT_STRING, text)) != DAZE::PE_NO_ERROR)
                return result;
            if ((result = writer->endElement()) != DAZE::PE_NO_ERROR)
                return result;
        }
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmLevelFilesList::cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler)
    {
        const DAZE::PResult result = DAZE::PObject::cloneInto(clone, handler);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        auto* target = static_cast<urmLevelFilesList*>(clone);
        if (target == this)
            return DAZE::PE_NO_ERROR;
        target->m_files = m_files;
        target->m_declaredCount = m_declaredCount;
        return DAZE::PE_NO_ERROR;
    }

    void urmLevelFilesList::append(const char* name, bool withoutRepeats)
    {
        if (withoutRepeats && contains(name))
            return;
        m_files.push_back(CommonCore::ccFileName(name));
    }

    void urmLevelFilesList::fillFromContext(uint32_t contextId, bool withoutRepeats)
    {
        urmResourceManager& manager = urmResourceManager::s_utilityResourceManager;
        urmResourceContext* context = manager.lockContext(contextId);
        if (context == nullptr)
            return;
        for (uint32_t i = 0; i < context->getResourcesCount(); ++i)
            append(context->getResourceByIndex(i), withoutRepeats);
        m_declaredCount = m_files.size();
        manager.unlockContext(context);
    }

    void urmLevelFilesList::addFiles(const CommonCore::ccVector<CommonCore::ccFileName>& files, bool withoutRepeats)
    {
        if (&files == &m_files)
        {
            // Adding the list to itself: the names are read from a copy, the list grows meanwhile.
            const CommonCore::ccVector<CommonCore::ccFileName> copy(files);
            addFiles(copy, withoutRepeats);
            return;
        }
        for (const CommonCore::ccFileName& file : files)
            append(file.c_str(), withoutRepeats);
        m_declaredCount = m_files.size();
    }

    namespace
    {
        struct SLayerWalk
        {
            DAZE::PDatabase* database;
            CommonCore::ccVector<CommonCore::ccFileName>* files;
        };

        bool addLayerFile(DAZE::PObject* object, void* context)
        {
            auto* walk = static_cast<SLayerWalk*>(context);
            DAZE::PDatabaseLayer* layer = DAZE::PDatabaseLayer::s_cast(object);
            if (layer == nullptr || layer->isMasterLayer() || layer->isTransient())
                return true;
            char buffer[urmLevelFilesList::kLayerFileNameSize] = {};
            layer->getLayerFileNameForId(walk->database->getName(), layer->getLayerId(), buffer, sizeof(buffer));
            buffer[sizeof(buffer) - 1] = '\0';
            walk->files->push_back(CommonCore::ccFileName(buffer));
            return true;
        }
    }

    void urmLevelFilesList::fillFromDatabase(DAZE::PDatabase* database)
    {
        m_files.clear();
        m_declaredCount = 0;
        if (database == nullptr)
            return;
        SLayerWalk walk{database, &m_files};
        database->forEachObjectOfType(&DAZE::PDatabaseLayer::s_element, &addLayerFile, &walk);
        m_declaredCount = m_files.size();
    }

    void urmLevelFilesList::addToContext(uint32_t contextId) const
    {
        urmResourceManager& manager = urmResourceManager::s_utilityResourceManager;
        urmResourceContext* context = manager.lockContext(contextId);
        if (context == nullptr)
            return;
        context->addResources(m_files);
        manager.unlockContext(context);
    }

    bool urmLevelFilesList::contains(CommonCore::ccFileNameRef name) const
    {
        for (const CommonCore::ccFileName& file : m_files)
        {
            if (file == name.c_str())
                return true;
        }
        return false;
    }
}
