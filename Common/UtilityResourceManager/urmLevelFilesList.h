// urmLevelFilesList: the scene object "RESOURCES_LIST" that carries a level's list of resource files
// inside a scene database, one "RESOURCE" child per file; filled from a resource context, another list
// or the layers of a database, and poured into a resource context when the level loads.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PFreeList;
    class PLinkHandler;
    class PParser;
}

namespace Korrin
{
    class CC_API urmLevelFilesList : public DAZE::PObject
    {
    public:
        // "RESOURCES_LIST" with "resourcesListSize" (32-bit integer).
        static DAZE::PElement s_element;
        static int32_t s_resourcesListSizeAttributeId;
        // The child "RESOURCE" with "resource" (text); no factory, no parent.
        static DAZE::PElement s_resourceElement;
        static int32_t s_resourceAttributeId;
        // Bytes of the buffer a layer writes its file name into.
        static constexpr uint32_t kLayerFileNameSize = 256;

        urmLevelFilesList(DAZE::PDatabase* database, const char* name);
        ~urmLevelFilesList() override;
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;
        // "resourcesListSize", the base attributes, then every "RESOURCE" child. 0, or the base's failure.
        DAZE::PResult load(DAZE::PParser* parser) override;
        // The count, the base attributes, one "RESOURCE" per file; the first failing writer call's result.
        DAZE::PResult save(DAZE::PParser* writer) override;
        // The base copy, then the list and the count.
        DAZE::PResult cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler) override;

        // Appends the file names of a context's resources (without repeats when asked); nothing for
        // an unknown context. The count becomes the number of files.
        void fillFromContext(uint32_t contextId, bool withoutRepeats);
        void addFiles(const CommonCore::ccVector<CommonCore::ccFileName>& files, bool withoutRepeats);
        // The file names of the database's non-master, non-transient layers (the list is emptied first).
        void fillFromDatabase(DAZE::PDatabase* database);
        // Adds every listed file to the context; nothing for an unknown context.
        void addToContext(uint32_t contextId) const;
        bool contains(CommonCore::ccFileNameRef name) const;

        const CommonCore::ccVector<CommonCore::ccFileName>& getFiles() const { return m_files; }
        uint32_t getDeclaredCount() const { return m_declaredCount; }

    private:
        // Appends a name unless asked to skip names already present.
        void append(const char* name, bool withoutRepeats);

        CommonCore::ccVector<CommonCore::ccFileName> m_files;
        uint32_t m_declaredCount = 0;
    };
}
