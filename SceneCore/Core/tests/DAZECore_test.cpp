// Core start-up and shut-down: idempotence, module order, failure handling, the element pools, the
// thread pool parameters and the version text.
#include "SceneCore/Core/DAZECore.h"

#include "Platform/Memory/pltVirtualMemory.h"
#include "SceneCore/Core/PAssetReport.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFakeLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/PThreadPool.h"
#include "SceneCore/Core/PXMLParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace DAZECore_test
{
    using namespace DAZE;

    std::vector<std::string> s_log;

    // Records its calls; its initialize returns the result it is given.
    class RecordingModule : public PCoreModule
    {
    public:
        RecordingModule(const char* name, uint32_t priority, PResult result = PE_NO_ERROR) : PCoreModule(name, priority), m_result(result)
        {
        }
        PResult initialize() override
        {
            s_log.push_back(std::string("init ") + getName());
            if (onInitialize)
                onInitialize();
            return m_result;
        }
        void terminate() override
        {
            s_log.push_back(std::string("term ") + getName());
            if (onTerminate)
                onTerminate();
        }
        void setResult(PResult result) { m_result = result; }

        void (*onInitialize)() = nullptr;
        void (*onTerminate)() = nullptr;

    private:
        PResult m_result;
    };

    // Start-up changes process-wide state for good (the pooled element types), and the other tests of this
    // program rely on their own set-up: each case runs in a child process of its own.
    template <class Body>
    void inChildProcess(Body body)
    {
        EXPECT_EXIT(
            {
                body();
                std::fflush(nullptr);
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    bool s_staticsGoneAtFileIO = false;

    void checkStaticsGone()
    {
        s_staticsGoneAtFileIO = PElement::getListableTable() == nullptr && PElement::s_getAttribute(1) == nullptr &&
                                PObject::s_getUserDataPool() == nullptr && PLinkRequestBase::s_freeList == nullptr &&
                                PCloneLinkRequestBase::s_freeList == nullptr && PDatabase::s_getInternalDatabasePointerIfAny() == nullptr;
    }

    TEST(DAZECore, StartsOnceAndStopsResourceManagerFirstAndFileIOLast)
    {
        inChildProcess(
            []
            {
                s_log.clear();
                RecordingModule fileIO("uioUtilityFileIO", 255);
                RecordingModule pathResolver("uprPathResolver", 255);
                RecordingModule resourceManager("urmResourceManager", 255);
                RecordingModule threading("uthUtilityThreading", 255);
                RecordingModule early("testEarlyModule", 10);
                fileIO.onTerminate = &checkStaticsGone;

                EXPECT_FALSE(isCoreInitialized());
                ASSERT_EQ(initializeCore(), PE_NO_ERROR);
                EXPECT_TRUE(isCoreInitialized());
                // Lower priority first; among equal priorities the newest first.
                EXPECT_EQ(s_log, (std::vector<std::string>{"init testEarlyModule", "init uthUtilityThreading", "init urmResourceManager",
                                                           "init uprPathResolver", "init uioUtilityFileIO"}));

                // A second start-up does nothing.
                s_log.clear();
                EXPECT_EQ(initializeCore(), PE_NO_ERROR);
                EXPECT_TRUE(s_log.empty());

                // The internal database exists and is unloaded at shut-down.
                EXPECT_NE(PDatabase::s_getInternalDatabasePointer(), nullptr);

                terminateCore();
                EXPECT_FALSE(isCoreInitialized());
                EXPECT_EQ(s_log, (std::vector<std::string>{"term urmResourceManager", "term uprPathResolver", "term testEarlyModule",
                                                           "term uthUtilityThreading", "term urmResourceManager", "term uprPathResolver",
                                                           "term uioUtilityFileIO"}));
                EXPECT_TRUE(s_staticsGoneAtFileIO);
                EXPECT_EQ(PLinkResolver::s_keepRunning.load(), 1);

                // Not initialised: nothing happens.
                s_log.clear();
                terminateCore();
                EXPECT_TRUE(s_log.empty());
            });
    }

    std::optional<PElement> s_moduleElement;

    void registerModuleElement() { s_moduleElement.emplace("TESTMODULEELEMENT", nullptr, &PObject::s_element, nullptr, 0, 0); }

    TEST(DAZECore, FailingModuleStopsStartUpAndASecondCallStartsAgain)
    {
        inChildProcess(
            []
            {
                s_log.clear();
                RecordingModule last("testLast", 3);
                RecordingModule failing("testFailing", 2, PE_COMMAND_FAILED);
                RecordingModule first("testFirst", 1);
                failing.onInitialize = &registerModuleElement;

                EXPECT_EQ(initializeCore(), PE_COMMAND_FAILED);
                EXPECT_FALSE(isCoreInitialized());
                EXPECT_EQ(s_log, (std::vector<std::string>{"init testFirst", "init testFailing"}));
                // The tables were built before the modules and not again: the module's type has no identifier.
                ASSERT_TRUE(s_moduleElement.has_value());
                EXPECT_NE(PObject::s_element.getPrime(), 0u);
                EXPECT_EQ(s_moduleElement->getPrime(), 0u);
                // Shut-down of a core that did not start does nothing.
                terminateCore();
                EXPECT_EQ(s_log.size(), 2u);

                s_log.clear();
                s_moduleElement.reset();
                failing.setResult(PE_NO_ERROR);
                EXPECT_EQ(initializeCore(), PE_NO_ERROR);
                EXPECT_EQ(s_log, (std::vector<std::string>{"init testFirst", "init testFailing", "init testLast"}));
                // Rebuilt after the modules: the type registered by a module has its identifier.
                ASSERT_TRUE(s_moduleElement.has_value());
                EXPECT_NE(s_moduleElement->getPrime(), 0u);
                EXPECT_TRUE(s_moduleElement->isTypeOf(&PObject::s_element));
                terminateCore();
                s_moduleElement.reset();
            });
    }

    TEST(DAZECore, StartUpGivesEachPooledElementTypeItsBlockAndSetsThePoolParameters)
    {
        inChildProcess(
            []
            {
                EXPECT_EQ(PThreadPool::getStackSize(), 10240u);
                EXPECT_EQ(PThreadPool::getQueueCapacity(), 1024u);
                ASSERT_EQ(initializeCore(), PE_NO_ERROR);

                struct SPool
                {
                    PElement* element;
                    uint32_t instanceSize;
                    uint32_t perBlock;
                };
                const SPool pools[] = {
                    {&PDatabase::s_element, sizeof(PDatabase), 20},
                    {&PDatabaseRequest::s_element, sizeof(PDatabaseRequest), 20},
                    {&PObject::s_element, sizeof(PObject), 20},
                    {&PNode::s_element, sizeof(PNode), 20},
                    {&PCameraNode::s_element, 0, 20},
                    {&PRootNode::s_element, sizeof(PRootNode), 20},
                    {&PAssetReport::s_element, sizeof(PAssetReport), 20},
                    {&PAssetReportItem::s_element, 0, 20},
                    {&PDatabaseLayer::s_element, 0, 20},
                    {&PNamingConflict::s_element, 0, 20},
                    {&PBinaryParser::s_element, sizeof(PBinaryParser), 20},
                    {&PParser::s_element, sizeof(PParser), 20},
                    {&PBinaryObject::s_element, sizeof(PBinaryObject), 100},
                    {&PXMLParser::s_element, sizeof(PXMLParser), 20},
                    {&PFakeLinkProxy::s_element, sizeof(PFakeLinkProxy), 20},
                };
                for (const SPool& pool : pools)
                {
                    const char* name = pool.element->getName() != nullptr ? pool.element->getName() : "(no name)";
                    EXPECT_EQ(pool.element->getInstanceSize(), pool.instanceSize) << name;
                    EXPECT_EQ(pool.element->getInstancesPerBlock(), pool.perBlock) << name;
                }

                // Objects of a pooled type come from their database's pool for the type.
                {
                    PDatabase database("coreTestDatabase");
                    PResult result = PE_FUNCTION_FAILED;
                    PObject* node = database.createObject(&PNode::s_element, "node", &result);
                    ASSERT_EQ(result, PE_NO_ERROR);
                    ASSERT_NE(node, nullptr);
                    EXPECT_NE(database.getOrCreateTypePool(&PNode::s_element), nullptr);
                    EXPECT_EQ(*reinterpret_cast<PFreeList**>(reinterpret_cast<char*>(node) - PObject::kHeaderSize),
                              database.getOrCreateTypePool(&PNode::s_element));
                    delete node;
                    // A pooled type that is not listed by databases has no pool there: nothing to reserve.
                    EXPECT_EQ(PDatabase::s_element.reservePool(&database, 5), PE_NO_ERROR);
                    EXPECT_EQ(PParser::s_element.reservePool(&database, 5), PE_NO_ERROR);
                    EXPECT_EQ(PNode::s_element.reservePool(&database, 5), PE_NO_ERROR);
                }

                EXPECT_EQ(PThreadPool::getScratchSize(), 262144u);
                EXPECT_EQ(PThreadPool::getStackSize(), 102400u);
                EXPECT_EQ(PThreadPool::getQueueCapacity(), 2048u);
                EXPECT_EQ(PThreadPool::getWorkerCount(), 0u);
                EXPECT_EQ(PThreadPool::s_getRoundRobinPool(), nullptr);

                EXPECT_EQ(getSystemInfo().pageSize, Platform::pageSize());
                EXPECT_GE(getSystemInfo().logicalProcessors, 1u);
                EXPECT_NE(PElement::getListableTable(), nullptr);
                terminateCore();
                EXPECT_EQ(PElement::getListableTable(), nullptr);

                // Start-up after shut-down works again.
                EXPECT_EQ(initializeCore(), PE_NO_ERROR);
                EXPECT_NE(PElement::getListableTable(), nullptr);
                terminateCore();
            });
    }

    TEST(DAZECore, VersionTextAndApplicationType)
    {
        EXPECT_STREQ(getVersionText(), "2.3.0.0 \"Tallowmere\"");
        const uint8_t before = getApplicationType();
        setApplicationType(3);
        EXPECT_EQ(getApplicationType(), 3);
        setApplicationType(before);
        // Not initialised in this process: shut-down does nothing.
        EXPECT_FALSE(isCoreInitialized());
        terminateCore();
        EXPECT_FALSE(isCoreInitialized());
    }
}
