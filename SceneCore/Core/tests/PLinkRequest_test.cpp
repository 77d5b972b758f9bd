// Link requests: inline and heap target names, the two pools, and proxies carried by requests.
#include "SceneCore/Core/PLinkRequest.h"

#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PStringHeap2.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <string>

namespace PLinkRequest_test
{
    using namespace DAZE;
    using namespace SceneTest;

    class LinkRequestTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            SceneFixture::SetUp();
            ASSERT_EQ(PLinkRequestBase::initialize(100), PE_NO_ERROR);
            ASSERT_EQ(PCloneLinkRequestBase::initialize(100), PE_NO_ERROR);
        }
        void TearDown() override
        {
            PLinkRequestBase::terminate();
            PCloneLinkRequestBase::terminate();
        }
    };

    TEST_F(LinkRequestTest, PoolsAreNamedAndSizedForOneCarriedProxy)
    {
        ASSERT_NE(PLinkRequestBase::s_freeList, nullptr);
        EXPECT_STREQ(PLinkRequestBase::s_freeList->getTypeName(), "PLinkRequests");
        EXPECT_STREQ(PCloneLinkRequestBase::s_freeList->getTypeName(), "PCloneLinkRequests");
        EXPECT_EQ(PLinkRequestBase::s_freeList->getElementsPerBlock(), 100u);
        EXPECT_EQ(PLinkRequestBase::s_freeList->getElementSize(), sizeof(PLinkRequest<TestPlain>));
        EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getElementSize(), sizeof(PCloneLinkRequest<TestPlain>));
        // Inline name of 64 bytes after next, requester, target, name, heap name and the id.
        EXPECT_EQ(PLinkRequestBase::kInlineNameSize, 64u);
        // A second initialisation keeps the pool; a pool of no requests per block cannot be built.
        PFreeListThreadSafe* pool = PLinkRequestBase::s_freeList;
        EXPECT_EQ(PLinkRequestBase::initialize(5), PE_NO_ERROR);
        EXPECT_EQ(PLinkRequestBase::s_freeList, pool);
        PLinkRequestBase::terminate();
        EXPECT_EQ(PLinkRequestBase::s_freeList, nullptr);
        EXPECT_EQ(PLinkRequestBase::initialize(0), PE_OUT_OF_MEMORY);
    }

    TEST_F(LinkRequestTest, NameOf63CharactersStaysInlineAnd64GoesToTheHeap)
    {
        PDatabase database("requests");
        PObject* owner = make(database, "owner");
        TestPlain* slot = nullptr;
        PLinkProxy<TestPlain> proxy(&slot);
        const struct
        {
            std::size_t length;
            bool inlineName;
        } cases[] = {{0, true}, {63, true}, {64, false}, {200, false}};
        for (const auto& c : cases)
        {
            const std::string name(c.length, 'n');
            PLinkRequestBase* request = proxy.makeLinkRequest(owner, name.c_str());
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->m_name == request->m_inlineName, c.inlineName) << c.length;
            EXPECT_EQ(request->m_heapName != nullptr, !c.inlineName) << c.length;
            EXPECT_EQ(std::string(request->m_name), name);
            EXPECT_EQ(request->m_next, nullptr);
            EXPECT_EQ(request->m_target, nullptr);
            EXPECT_EQ(request->m_requester, owner);
            EXPECT_EQ(request->m_databaseId, database.getId());
            EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 1u);
            delete request;
            EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 0u);
        }
    }

    TEST_F(LinkRequestTest, NullNameAndNoPoolGiveNoNameAndNoRequest)
    {
        TestPlain* slot = nullptr;
        PLinkProxy<TestPlain> proxy(&slot);
        PLinkRequestBase* request = proxy.makeLinkRequest(nullptr, nullptr);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->m_name, nullptr);
        EXPECT_EQ(request->m_databaseId, 0u);
        delete request;
        PLinkRequestBase::terminate();
        PCloneLinkRequestBase::terminate();
        EXPECT_EQ(proxy.makeLinkRequest(nullptr, "x"), nullptr);
        EXPECT_EQ(proxy.makeCloneLinkRequest(nullptr, nullptr), nullptr);
    }

    TEST_F(LinkRequestTest, ProxiesOfOneMemberAreLinkedAndRequestsCarryACopy)
    {
        TestPlain* slot = nullptr;
        PObject* other = nullptr;
        PLinkProxy<TestPlain> first(&slot);
        PLinkProxy<TestPlain> second(&slot);
        PLinkProxy<PObject> otherType(reinterpret_cast<PObject**>(&slot));
        PLinkProxy<TestPlain> otherMember(reinterpret_cast<TestPlain**>(&other));
        EXPECT_TRUE(first.isLinkedTo(&second));
        EXPECT_FALSE(first.isLinkedTo(&otherType));
        EXPECT_FALSE(first.isLinkedTo(&otherMember));
        EXPECT_FALSE(first.isLinkedTo(nullptr));

        PLinkRequestBase* request = first.makeLinkRequest(nullptr, "#x");
        ASSERT_NE(request, nullptr);
        EXPECT_NE(request->getProxy(), &first);
        EXPECT_TRUE(request->getProxy()->isLinkedTo(&second));
        EXPECT_EQ(request->getProxy()->getTargetElement(), &TestPlain::s_element);
        request->setProxy(&otherMember);
        EXPECT_TRUE(request->getProxy()->isLinkedTo(&otherMember));
        EXPECT_EQ(request->getProxy()->getLinkAddress(), &other);
        delete request;
    }

    TEST_F(LinkRequestTest, CloneRequestKeepsOwnerAndTargetWithItsProxy)
    {
        PDatabase database("clones");
        PObject* owner = make(database, "owner");
        PObject* target = make(database, "target");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        PCloneLinkRequestBase* request = proxy.makeCloneLinkRequest(owner, target);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->getOwner(), owner);
        EXPECT_EQ(request->getTarget(), target);
        EXPECT_EQ(request->m_first, owner);
        EXPECT_EQ(request->m_second, target);
        EXPECT_EQ(request->m_next, nullptr);
        EXPECT_TRUE(request->getProxy()->isLinkedTo(&proxy));
        EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getInUseCount(), 1u);
        delete request;
        EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getInUseCount(), 0u);
        PCloneLinkRequestBase::purgeMemory();
        EXPECT_EQ(PCloneLinkRequestBase::s_freeList->getBlockCount(), 0u);
    }
}
