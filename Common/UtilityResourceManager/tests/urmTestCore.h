// Shared by the resource manager's tests: a fixture that starts the scene core (and with it the
// resource manager, the path resolver, file I/O and the task system) and stops it again, databases
// registered outside the manager, and the state of a context read under its lock.
#pragma once

#include "Common/UtilityResourceManager/urmDatabaseProxy.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace urmTestCore
{
    // The pieces of the scene core that the resource link resolver needs, without the core's modules:
    // element tables, object and database statics, link request pools and the scene link resolver.
    inline void startScenePieces()
    {
        DAZE::DAZEOS::initializeTimer();
        ASSERT_EQ(DAZE::PElement::assignTypeIds(), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PElement::buildListableTable(), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PElement::buildAttributeTable(), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PObject::s_initialize(), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PDatabase::s_initialize(), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PLinkRequestBase::initialize(100), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PCloneLinkRequestBase::initialize(100), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZE::PLinkResolver::setUp(), DAZE::PE_NO_ERROR);
    }

    // Stops the resource link resolver and the pieces startScenePieces started.
    inline void stopScenePieces()
    {
        Korrin::urmLinkResolver::s_terminate();
        DAZE::PLinkResolver::s_keepRunning = 0;
        DAZE::PLinkResolver::terminate();
        DAZE::PLinkRequestBase::terminate();
        DAZE::PCloneLinkRequestBase::terminate();
    }

    inline Korrin::urmResourceManager& manager() { return Korrin::urmResourceManager::s_utilityResourceManager; }

    // A started core; every context left by a test is destroyed before the core stops, so that the
    // manager's stop is not refused.
    class CoreTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DAZE::DAZEOS::initializeTimer();
            ASSERT_EQ(DAZE::initializeCore(), DAZE::PE_NO_ERROR);
            ASSERT_TRUE(manager().isStarted());
        }
        void TearDown() override
        {
            manager().flushDeferredUnloads();
            uint32_t count = 64;
            std::vector<uint32_t> ids(count);
            manager().getContextIds(ids.data(), &count);
            for (uint32_t i = 0; i < count; ++i)
                manager().destroyContext(ids[i]);
            // Proxies that streaming items or operations let go of are deleted here.
            Korrin::urmDatabaseProxy::s_deleteUnusedProxies();
            DAZE::terminateCore();
        }

        // A database registered with the scene link resolver, as one loaded outside the manager.
        static uint32_t registerOutside(const char* name)
        {
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            const uint32_t id = DAZE::PLinkResolver::createDatabase(name, "", &result);
            EXPECT_EQ(result, DAZE::PE_NO_ERROR) << name;
            if (DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(id))
                database->setFullyLoaded();
            return id;
        }

        static uint32_t contextState(uint32_t id)
        {
            Korrin::urmResourceContext* context = manager().lockContext(id);
            const uint32_t state = context != nullptr ? context->getState() : UINT32_MAX;
            manager().unlockContext(context);
            return state;
        }

        // Creates a context holding the names, in order.
        static uint32_t contextWith(const char* name, std::initializer_list<const char*> files)
        {
            const uint32_t id = manager().createContext(name);
            Korrin::urmResourceContext* context = manager().lockContext(id);
            EXPECT_NE(context, nullptr);
            if (context != nullptr)
            {
                for (const char* file : files)
                    context->addResource(file);
            }
            manager().unlockContext(context);
            return id;
        }

        // Waits for an operation, reads its result and releases it.
        static uint32_t finish(Korrin::uthAsyncResult* operation)
        {
            operation->wait();
            EXPECT_TRUE(operation->isDone());
            const uint32_t result = operation->getResult();
            operation->release();
            return result;
        }

        // The proxy of a file name in the internal database, without a new reference; null when none.
        static Korrin::urmDatabaseProxy* proxyOf(const char* name)
        {
            DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(manager().getInternalDatabaseId());
            DAZE::PObject* object = database != nullptr ? database->link(name) : nullptr;
            return object != nullptr && object->isTypeOf(&Korrin::urmDatabaseProxy::s_element)
                       ? static_cast<Korrin::urmDatabaseProxy*>(object)
                       : nullptr;
        }
    };
}
