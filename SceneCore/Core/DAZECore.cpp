// The scene core's start-up and shut-down.
#include "SceneCore/Core/DAZECore.h"

#include "Platform/Memory/pltVirtualMemory.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PAssetReport.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFakeLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/PThreadPool.h"
#include "SceneCore/Core/PXMLParser.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        uint8_t s_initialized = 0;
        uint8_t s_applicationType = 0;
        SSystemInfo s_systemInfo{};

        constexpr char kVersionText[] = "2.3.0.0 \"Tallowmere\"";

        constexpr uint32_t kLinkRequestsPerBlock = 100;
        // Scene thread pool: scratch bytes per worker, worker stack size, job queue capacity.
        constexpr uint32_t kThreadPoolScratchSize = 262144;
        constexpr uint32_t kThreadPoolStackSize = 102400;
        constexpr uint32_t kThreadPoolQueueCapacity = 2048;

        constexpr const char kResourceManagerName[] = "urmResourceManager";
        constexpr const char kPathResolverName[] = "uprPathResolver";
        constexpr const char kFileIOName[] = "uioUtilityFileIO";

        void readSystemInfo()
        {
            SSystemInfo info{};
            info.pageSize = Platform::pageSize();
            DAZEOS::getProcessorCounts(&info.physicalCores, &info.logicalProcessors);
            s_systemInfo = info;
        }

        // Objects of the pooled element types come from pools of their database, so many to a block.
        void enableElementPools()
        {
            PDatabase::s_element.enablePooledAllocation(sizeof(PDatabase), 20);
            PDatabaseRequest::s_element.enablePooledAllocation(sizeof(PDatabaseRequest), 20);
            PObject::s_element.enablePooledAllocation(sizeof(PObject), 20);
            PNode::s_element.enablePooledAllocation(sizeof(PNode), 20);
            PCameraNode::s_element.registerElement();
            PRootNode::s_element.enablePooledAllocation(sizeof(PRootNode), 20);
            PAssetReport::s_element.enablePooledAllocation(sizeof(PAssetReport), 20);
            PBinaryParser::s_element.enablePooledAllocation(sizeof(PBinaryParser), 20);
            PParser::s_element.enablePooledAllocation(sizeof(PParser), 20);
            PBinaryObject::s_element.enablePooledAllocation(sizeof(PBinaryObject), 100);
            PXMLParser::s_element.enablePooledAllocation(sizeof(PXMLParser), 20);
            PFakeLinkProxy::s_element.enablePooledAllocation(sizeof(PFakeLinkProxy), 20);
        }

        PResult buildElementTables()
        {
            PResult result = PElement::assignTypeIds();
            if (result == PE_NO_ERROR)
                result = PElement::buildListableTable();
            if (result == PE_NO_ERROR)
                result = PElement::buildAttributeTable();
            return result;
        }

        void terminateModule(const char* name)
        {
            if (PCoreModule* module = PCoreModule::s_find(name))
                module->terminate();
        }

        bool isNamed(const PCoreModule* module, const char* name)
        {
            return module->getName() != nullptr && std::strcmp(module->getName(), name) == 0;
        }
    }

    PResult initializeCore()
    {
        if (s_initialized != 0)
            return PE_NO_ERROR;

        readSystemInfo();

        PResult result = PMemoryManager::s_initialize();
        if (result != PE_NO_ERROR)
            return result;

        enableElementPools();

        if ((result = PLinkRequestBase::initialize(kLinkRequestsPerBlock)) != PE_NO_ERROR)
            return result;
        if ((result = PCloneLinkRequestBase::initialize(kLinkRequestsPerBlock)) != PE_NO_ERROR)
            return result;
        if ((result = PLinkResolver::setUp()) != PE_NO_ERROR)
            return result;
        // The database-wide locks, the identifier-set pool and the free list of listable sentinels.
        if ((result = PDatabase::s_initialize()) != PE_NO_ERROR)
            return result;
        // The free list of user-data list elements.
        if ((result = PObject::s_initialize()) != PE_NO_ERROR)
            return result;

        if ((result = buildElementTables()) != PE_NO_ERROR)
            return result;

        for (PCoreModule* module = PCoreModule::s_getFirst(); module != nullptr; module = module->getNext())
        {
            if ((result = module->initialize()) != PE_NO_ERROR)
                return result;
        }

        // Again, so that the element types the modules registered are included.
        if ((result = buildElementTables()) != PE_NO_ERROR)
            return result;

        if ((result = PThreadPool::setParameters(kThreadPoolScratchSize, kThreadPoolStackSize, kThreadPoolQueueCapacity)) != PE_NO_ERROR)
            return result;

        s_initialized = 1;
        return PE_NO_ERROR;
    }

    void terminateCore()
    {
        if (s_initialized == 0)
            return;
        // Ends the waiting loops of the loading threads.
        PLinkResolver::s_keepRunning.store(0);

        // The resource manager and the path resolver go first; they are asked again below and treat
        // the second call as nothing to do. File I/O goes after every core static.
        terminateModule(kResourceManagerName);
        terminateModule(kPathResolverName);
        for (PCoreModule* module = PCoreModule::s_getFirst(); module != nullptr; module = module->getNext())
        {
            if (!isNamed(module, kFileIOName))
                module->terminate();
        }

        if (PDatabase* internal = PDatabase::s_getInternalDatabasePointerIfAny())
            PLinkResolver::unload(internal->getId());

        PLinkResolver::terminate();
        // The resolver's own shut-down turns the switch on again; so does this, whatever state the
        // resolver was in, so that a later start-up gets working loading threads.
        PLinkResolver::s_keepRunning.store(1);
        PDatabase::s_terminate();
        // After the databases: deleting their objects gives user-data elements back to the pool.
        PObject::s_terminate();
        PLinkRequestBase::terminate();
        PCloneLinkRequestBase::terminate();
        PElement::freeTables();

        terminateModule(kFileIOName);

        s_initialized = 0;
    }

    bool isCoreInitialized() { return s_initialized != 0; }

    void setApplicationType(uint8_t type) { s_applicationType = type; }

    uint8_t getApplicationType() { return s_applicationType; }

    const char* getVersionText() { return kVersionText; }

    const SSystemInfo& getSystemInfo() { return s_systemInfo; }
}
