// Link handlers: direct links, links through the resolver, and the clone handler that defers links
// into the source database until the clones exist.
#include "SceneCore/Core/PLinkHandler.h"

#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <string>
#include <vector>

namespace PLinkHandler_test
{
    using namespace DAZE;
    using namespace SceneTest;

    // Clones pooled test objects along with the objects that link to them; plain ones stay.
    class PooledCloneHandler : public PCloneLinkHandler
    {
    public:
        using PCloneLinkHandler::PCloneLinkHandler;
        bool shouldClone(const PElement* element) override { return element->isTypeOf(&TestPooled::s_element); }
    };

    class LinkHandlerTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            SceneFixture::SetUp();
            ASSERT_EQ(PLinkRequestBase::initialize(100), PE_NO_ERROR);
            ASSERT_EQ(PCloneLinkRequestBase::initialize(100), PE_NO_ERROR);
            ASSERT_EQ(PLinkResolver::setUp(), PE_NO_ERROR);
        }
        void TearDown() override
        {
            PLinkResolver::terminate();
            PLinkRequestBase::terminate();
            PCloneLinkRequestBase::terminate();
        }
    };

    TEST_F(LinkHandlerTest, DirectHandlerSetsOnTheSpotWithoutDependencies)
    {
        PDatabase a("a");
        PDatabase b("b");
        PObject* owner = make(a, "owner");
        PObject* target = make(b, "target");
        PObject* slot = target;
        PLinkProxy<PObject> proxy(&slot);
        EXPECT_EQ(PLinkHandlerDirect::s_singleton.link(&proxy, owner, target), PE_NO_ERROR);
        EXPECT_EQ(slot, target);
        slot = nullptr;
        EXPECT_EQ(PLinkHandlerDirect::s_singleton.link(&proxy, owner, target), PE_NO_ERROR);
        EXPECT_EQ(slot, target);
        EXPECT_EQ(a.getDependencyCount(), 0u);
        EXPECT_EQ(b.getIncomingLinkCount(), 0u);
        EXPECT_EQ(PLinkHandlerDirect::s_singleton.addClonedObject(owner, target), PE_NO_ERROR);
        EXPECT_EQ(PLinkHandlerDirect::s_singleton.getValue(), 0u);
    }

    TEST_F(LinkHandlerTest, ResolverHandlerRecordsDependenciesBothWays)
    {
        PDatabase a("a");
        PDatabase b("b");
        PObject* owner = make(a, "owner");
        PObject* target = make(b, "target");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        EXPECT_EQ(PLinkHandlerLinkResolver::s_singleton.link(&proxy, nullptr, target), PE_NULL_POINTER);
        EXPECT_EQ(PLinkHandlerLinkResolver::s_singleton.link(&proxy, owner, target), PE_NO_ERROR);
        EXPECT_EQ(slot, target);
        EXPECT_EQ(a.getDependencyCount(), 1u);
        EXPECT_EQ(b.getIncomingLinkCount(), 1u);
        EXPECT_EQ(PObject::clearLink(owner, &proxy), PE_NO_ERROR);
        EXPECT_EQ(b.getIncomingLinkCount(), 0u);
    }

    TEST_F(LinkHandlerTest, ClonesLinkToEachOthersClonesInAnyOrder)
    {
        for (bool secondFirst : {false, true})
        {
            // Declared so that a database goes before the databases it links into.
            PDatabase other("other");
            PDatabase source("source");
            PDatabase target("target");
            auto* p1 = make<TestPooled>(source, "p1", &TestPooled::s_element);
            auto* p2 = make<TestPooled>(source, "p2", &TestPooled::s_element);
            PObject* plain = make(source, "plain");
            PObject* outside = make(other, "outside");
            ASSERT_EQ(p1->addUserData(p2, nullptr), PE_NO_ERROR);
            ASSERT_EQ(p1->addUserData(plain, nullptr), PE_NO_ERROR);
            ASSERT_EQ(p1->addUserData(outside, nullptr), PE_NO_ERROR);
            ASSERT_EQ(p2->addUserData(p1, nullptr), PE_NO_ERROR);
            const uint32_t outsideLinks = other.getIncomingLinkCount();
            PObject* c1 = nullptr;
            PObject* c2 = nullptr;
            {
                PooledCloneHandler handler(&source, &target);
                EXPECT_EQ(handler.getSourceDatabase(), &source);
                EXPECT_EQ(handler.getTargetDatabase(), &target);
                handler.setCloning(true);
                if (secondFirst)
                    c2 = handler.cloneObject(p2, &target, nullptr);
                c1 = handler.cloneObject(p1, &target, nullptr);
                ASSERT_NE(c1, nullptr);
                // The link into another database was made at once, the one into the source waits.
                EXPECT_EQ(other.getIncomingLinkCount(), outsideLinks + 1);
                EXPECT_EQ(handler.cloneObject(p1, &target, nullptr), c1);
                EXPECT_EQ(handler.getPendingCount(), secondFirst ? 2u : 1u);
                handler.setCloning(false);
                ASSERT_EQ(handler.resolveLinks(), PE_NO_ERROR);
                EXPECT_EQ(handler.getPendingCount(), 0u);
                c2 = handler.findClone(p2);
                ASSERT_NE(c2, nullptr);
                EXPECT_EQ(c2->getDatabase(), &target);
                EXPECT_EQ(static_cast<TestPooled*>(c1)->fixupCount, 1);
                EXPECT_EQ(static_cast<TestPooled*>(c2)->fixupCount, 1);
            }
            std::vector<PObject*> links;
            for (PUserDataListElement* node = c1->getUserDataList(); node != nullptr; node = node->next)
                links.push_back(node->target);
            EXPECT_EQ(links, (std::vector<PObject*>{c2, plain, outside})) << secondFirst;
            EXPECT_EQ(c2->getFirstUserData(), c1);
            EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getInUseCount(), 0u);
        }
    }

    TEST_F(LinkHandlerTest, FailingFixupStopsResolutionAndTheHandlerStillReleasesEverything)
    {
        PDatabase source("source");
        PDatabase target("target");
        auto* p1 = make<TestPooled>(source, "p1", &TestPooled::s_element);
        auto* p2 = make<TestPooled>(source, "p2", &TestPooled::s_element);
        ASSERT_EQ(p1->addUserData(p2, nullptr), PE_NO_ERROR);
        {
            PooledCloneHandler handler(&source, &target);
            auto* c1 = static_cast<TestPooled*>(handler.cloneObject(p1, &target, "copy"));
            ASSERT_NE(c1, nullptr);
            EXPECT_STREQ(c1->getName(), "copy");
            c1->fixupResult = PE_CORRUPT_DATA;
            EXPECT_EQ(handler.resolveLinks(), PE_CORRUPT_DATA);
        }
        {
            PooledCloneHandler handler(&source, &target);
            ASSERT_NE(handler.cloneObject(p1, &target, nullptr), nullptr);
            EXPECT_EQ(handler.getPendingCount(), 1u);
            EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getInUseCount(), 1u);
            EXPECT_EQ(handler.cloneObject(nullptr, &target, nullptr), nullptr);
            // Destroyed with its deferred request still pending.
        }
        EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getInUseCount(), 0u);
    }
}
