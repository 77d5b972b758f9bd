// Streaming contexts: the state machine from unloaded through loading and activating to loaded and
// back, the order of activation and deactivation steps, the shared time budget, items enabled, added
// and removed while loaded, the bulk path, and the resource operations of streaming items.
#include "Common/UtilityResourceManager/urmStreamingContext.h"

#include "Common/CommonCore/ccStreamingItem.h"
#include "Common/UtilityResourceManager/tests/urmTestCore.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace urmStreamingContext_test
{
    using namespace Korrin;
    using namespace urmTestCore;
    using CommonCore::ccStreamingItem;

    namespace
    {
        // One call of an item's step as the item saw it.
        struct Call
        {
            std::string item;
            uint32_t state;
            uint32_t flags;
            bool operator==(const Call& other) const = default;
        };

        std::ostream& operator<<(std::ostream& out, const Call& call) { return out << call.item << "/" << call.state << "/" << call.flags; }

        // Answers its steps from a script (STEP_DONE once the script is used up) and logs them.
        class TestItem : public ccStreamingItem
        {
        public:
            TestItem(const char* name, std::vector<Call>* log) : m_name(name), m_log(log) {}
            uint32_t step() override
            {
                m_log->push_back({m_name, getActivationState(), getStepFlags()});
                if (script.empty())
                    return STEP_DONE;
                const uint32_t result = script.front();
                script.pop_front();
                return result;
            }
            void addChild(ccStreamingItem* child) { getChildren().push_back(child); }
            void setEnabledQuietly(bool enabled) { m_enabled = enabled ? 1 : 0; }

            std::deque<uint32_t> script;

        private:
            std::string m_name;
            std::vector<Call>* m_log;
        };

        constexpr uint32_t A = ccStreamingItem::STATE_ACTIVATING;
        constexpr uint32_t D = ccStreamingItem::STATE_DEACTIVATING;

        struct ContextDeleter
        {
            void operator()(urmStreamingContext* context) const { manager().destroyStreamingContext(context); }
        };
        using ContextPtr = std::unique_ptr<urmStreamingContext, ContextDeleter>;

        class StreamingContext : public CoreTest
        {
        protected:
            ContextPtr make(const char* name)
            {
                urmStreamingContext* context = manager().createStreamingContext(name);
                EXPECT_NE(context, nullptr);
                return ContextPtr(context);
            }
            // An item in the context's item list, told of the context.
            static void attach(urmStreamingContext& context, ccStreamingItem& item)
            {
                context.addItem(&item);
                item.getStreamingContexts().push_back(&context);
            }
            static void update(urmStreamingContext& context, bool allowStart = true)
            {
                double budget = urmStreamingContext::kNoBudget;
                context.update(budget, allowStart);
            }
        };
    }

    TEST_F(StreamingContext, AnInactiveContextStaysUnloaded)
    {
        std::vector<Call> log;
        TestItem item("item", &log);
        ContextPtr context = make("inactive");
        attach(*context, item);
        EXPECT_STREQ(context->getName(), "inactive");
        EXPECT_NE(context->getNameCRC(), 0u);
        for (int i = 0; i < 5; ++i)
            update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        EXPECT_TRUE(context->isUnloaded());
        EXPECT_FALSE(context->isActive());
        EXPECT_TRUE(log.empty());
    }

    TEST_F(StreamingContext, ActivatingLoadsThenActivatesChildrenFirstAndDeactivatingReleasesParentsFirst)
    {
        registerOutside("root.daze");
        registerOutside("leaf.daze");
        std::vector<Call> log;
        TestItem root("root", &log), mid("mid", &log), leaf("leaf", &log), other("other", &log);
        root.addChild(&mid);
        mid.addChild(&leaf);
        ASSERT_NE(root.acquireResource("root.daze"), nullptr);
        ASSERT_NE(leaf.acquireResource("leaf.daze"), nullptr);
        ContextPtr context = make("level");
        attach(*context, root);
        attach(*context, other);

        context->setActive(true);
        EXPECT_FALSE(context->isUnloaded());
        update(*context, false);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED)); // start not allowed
        update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_TRUE(context->isResident());
        EXPECT_EQ(log, (std::vector<Call>{{"leaf", A, 0}, {"mid", A, 0}, {"root", A, 0}, {"other", A, 0}}));
        EXPECT_EQ(proxyOf("root.daze")->getPinCount(), 1u);
        EXPECT_EQ(proxyOf("leaf.daze")->getDatabaseIdCount(), 1u);
        EXPECT_EQ(root.getActivationState(), uint32_t(ccStreamingItem::STATE_ACTIVE));

        log.clear();
        context->setActive(false);
        EXPECT_FALSE(context->isResident());
        update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        EXPECT_TRUE(context->isUnloaded());
        EXPECT_EQ(log, (std::vector<Call>{{"root", D, 0}, {"mid", D, 0}, {"leaf", D, 0}, {"other", D, 0}}));
        EXPECT_EQ(proxyOf("root.daze")->getPinCount(), 0u);
        EXPECT_EQ(leaf.getActivationState(), uint32_t(ccStreamingItem::STATE_INACTIVE));
        EXPECT_EQ(leaf.getActivationCount(), 0u);
    }

    TEST_F(StreamingContext, SetActiveFlags)
    {
        ContextPtr context = make("flags");
        context->setActive(true);
        EXPECT_TRUE(context->isActive());
        EXPECT_FALSE(context->isUnloaded());
        EXPECT_FALSE(context->isResident()); // not loaded yet
        context->setActive(false);
        EXPECT_TRUE(context->isUnloaded()); // still in state 0
        context->setActive(true);
        update(*context);
        EXPECT_TRUE(context->isResident());
        context->setActive(false);
        EXPECT_FALSE(context->isResident());
        EXPECT_FALSE(context->isUnloaded()); // loaded until the next update
        context->setActive(true);
        EXPECT_TRUE(context->isResident());
    }

    TEST_F(StreamingContext, AStepThatStopsEndsTheBudgetOfEveryContextOfTheCall)
    {
        std::vector<Call> log;
        TestItem first("first", &log), second("second", &log);
        first.script = {ccStreamingItem::STEP_STOP};
        ContextPtr one = make("one");
        ContextPtr two = make("two");
        attach(*one, first);
        attach(*two, second);
        one->setActive(true);
        two->setActive(true);
        CommonCore::ccVector<urmStreamingContext*> contexts;
        contexts.push_back(one.get());
        contexts.push_back(two.get());
        double budget = 0.5;
        urmStreamingContext::updateContexts(contexts, budget);
        EXPECT_EQ(budget, 0.0);
        EXPECT_EQ(one->getState(), uint32_t(urmStreamingContext::STATE_ACTIVATING));
        EXPECT_EQ(two->getState(), uint32_t(urmStreamingContext::STATE_ACTIVATING));
        EXPECT_EQ(log, (std::vector<Call>{{"first", A, 0}}));
        // The next frame goes on where the cursor stopped, without a new start.
        budget = 0.5;
        urmStreamingContext::updateContexts(contexts, budget);
        EXPECT_EQ(log, (std::vector<Call>{{"first", A, 0}, {"first", A, 0}, {"second", A, 0}}));
        EXPECT_EQ(first.getActivationCount(), 1u);
        EXPECT_EQ(one->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(two->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
    }

    TEST_F(StreamingContext, LoadsWaitWhileAnotherContextOfTheCollectionIsStillReleasing)
    {
        std::vector<Call> log;
        TestItem leaving("leaving", &log), coming("coming", &log);
        ContextPtr old = make("old");
        ContextPtr next = make("next");
        attach(*old, leaving);
        attach(*next, coming);
        old->setActive(true);
        update(*old);
        ASSERT_EQ(old->getState(), uint32_t(urmStreamingContext::STATE_LOADED));

        old->setActive(false);
        next->setActive(true);
        leaving.script = {ccStreamingItem::STEP_STOP};
        CommonCore::ccVector<urmStreamingContext*> contexts;
        contexts.push_back(old.get());
        contexts.push_back(next.get());
        double budget = 1.0;
        urmStreamingContext::updateContexts(contexts, budget);
        EXPECT_EQ(old->getState(), uint32_t(urmStreamingContext::STATE_DEACTIVATING_ALL));
        EXPECT_EQ(next->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        budget = 1.0;
        urmStreamingContext::updateContexts(contexts, budget);
        // The old context finished its release during this call; the new one starts at the next.
        EXPECT_EQ(old->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        EXPECT_EQ(next->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        budget = 1.0;
        urmStreamingContext::updateContexts(contexts, budget);
        EXPECT_EQ(next->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
    }

    TEST_F(StreamingContext, EnablingAnItemOfALoadedContextLoadsOnlyThatItem)
    {
        registerOutside("always.daze");
        registerOutside("later.daze");
        std::vector<Call> log;
        TestItem always("always", &log), later("later", &log);
        always.acquireResource("always.daze");
        later.acquireResource("later.daze");
        later.setEnabledQuietly(false);
        ContextPtr context = make("live");
        attach(*context, always);
        attach(*context, later);
        context->setActive(true);
        update(*context);
        ASSERT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(proxyOf("later.daze")->getDatabaseIdCount(), 0u);

        log.clear();
        later.setEnabled(true);
        ASSERT_EQ(context->getAddedItems().size(), 1u);
        EXPECT_FALSE(context->isResident());
        // Stopped in the activation of the new item, the context shows the increment's states.
        later.script = {ccStreamingItem::STEP_STOP};
        double budget = 1.0;
        context->update(budget, true);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_ACTIVATING));
        EXPECT_TRUE(context->getAddedItems().empty());
        update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_TRUE(context->isResident());
        EXPECT_EQ(log, (std::vector<Call>{{"later", A, 0}, {"later", A, 0}}));
        EXPECT_EQ(proxyOf("later.daze")->getDatabaseIdCount(), 1u);
        EXPECT_EQ(proxyOf("always.daze")->getPinCount(), 1u);
        EXPECT_EQ(proxyOf("later.daze")->getPinCount(), 1u);

        // Disabling it again marks it removed; the next update deactivates and unloads it.
        log.clear();
        later.setEnabled(false);
        ASSERT_EQ(context->getRemovedItems().size(), 1u);
        update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(log, (std::vector<Call>{{"later", D, 0}}));
        EXPECT_EQ(proxyOf("later.daze")->getPinCount(), 0u);
        EXPECT_EQ(proxyOf("always.daze")->getPinCount(), 1u);
        // Enabling and disabling before the next update cancel out.
        later.setEnabled(true);
        later.setEnabled(false);
        EXPECT_TRUE(context->getAddedItems().empty());
        EXPECT_TRUE(context->getRemovedItems().empty());
    }

    TEST_F(StreamingContext, RemovingAnItemDeactivatesItAtOnceAndTheNextUpdateUnloadsItsFiles)
    {
        registerOutside("removed.daze");
        std::vector<Call> log;
        TestItem kept("kept", &log), removed("removed", &log), child("child", &log);
        removed.addChild(&child);
        removed.acquireResource("removed.daze");
        ContextPtr context = make("remove");
        attach(*context, kept);
        attach(*context, removed);
        context->setActive(true);
        update(*context);
        ASSERT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        urmDatabaseProxy* proxy = proxyOf("removed.daze");
        EXPECT_EQ(proxy->getReferenceCount(), 1u);
        EXPECT_EQ(proxy->getPinCount(), 1u);

        log.clear();
        context->removeItem(&removed);
        EXPECT_FALSE(context->hasItem(&removed));
        EXPECT_EQ(log, (std::vector<Call>{{"removed", D, 0}}));
        ASSERT_EQ(context->getReleasedProxies().size(), 1u);
        EXPECT_EQ(proxy->getReferenceCount(), 2u); // the released list holds an extra reference
        ASSERT_EQ(context->getRemovedItems().size(), 1u);

        update(*context);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(log, (std::vector<Call>{{"removed", D, 0}, {"child", D, 0}}));
        EXPECT_TRUE(context->getReleasedProxies().empty());
        EXPECT_EQ(proxy->getReferenceCount(), 1u);
        EXPECT_EQ(proxy->getPinCount(), 0u);
        EXPECT_EQ(proxy->getDatabaseIdCount(), 0u);
    }

    TEST_F(StreamingContext, DetachingAnItemTakesItOutOfEveryContextAndEveryParent)
    {
        std::vector<Call> log;
        TestItem parent("parent", &log), shared("shared", &log);
        parent.addChild(&shared);
        parent.addChild(&shared);
        ContextPtr one = make("one");
        ContextPtr two = make("two");
        attach(*one, parent);
        attach(*one, shared);
        two->addItem(&shared);
        shared.getStreamingContexts().push_back(two.get());
        shared.detachFromContexts();
        EXPECT_FALSE(one->hasItem(&shared));
        EXPECT_FALSE(two->hasItem(&shared));
        EXPECT_TRUE(one->hasItem(&parent));
        EXPECT_TRUE(parent.getChildren().empty());
    }

    TEST_F(StreamingContext, LiveAdditionsAreMarkedOnlyWhileLoadingOrLoaded)
    {
        std::vector<Call> log;
        TestItem first("first", &log), second("second", &log), third("third", &log);
        ContextPtr context = make("live");
        context->addItemLive(&first);
        EXPECT_TRUE(context->getAddedItems().empty()); // state 0: a plain append
        context->setActive(true);
        update(*context);
        CommonCore::ccVector<ccStreamingItem*> more;
        more.push_back(&second);
        more.push_back(&third);
        third.setEnabledQuietly(false);
        context->addItemsLive(more);
        EXPECT_EQ(context->getItems().size(), 3u);
        ASSERT_EQ(context->getAddedItems().size(), 1u);
        EXPECT_EQ(context->getAddedItems()[0], &second);
        context->flush();
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(log, (std::vector<Call>{{"first", A, 0}, {"second", A, 0}}));
    }

    TEST_F(StreamingContext, BulkPathLoadsOnOperationThreadsAndActivatesInOneGoAndBuildsItsOperationsOnce)
    {
        registerOutside("bulk.daze");
        std::vector<Call> log;
        TestItem parent("parent", &log), child("child", &log);
        parent.addChild(&child);
        child.acquireResource("bulk.daze");
        ContextPtr context = make("bulk");
        attach(*context, parent);
        context->beginBulkLoad();
        context->beginBulkLoad();
        EXPECT_TRUE(context->isBusy());
        EXPECT_EQ(context->getBulkOperationCount(), 1u);
        EXPECT_EQ(proxyOf("bulk.daze")->getPinCount(), 1u);
        context->startBulkLoad();
        context->waitBulkLoad();
        context->finishBulkLoad(true);
        EXPECT_FALSE(context->isBusy());
        EXPECT_EQ(context->getBulkOperationCount(), 0u);
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_TRUE(context->isActive());
        EXPECT_TRUE(context->isResident());
        EXPECT_FALSE(context->isUnloaded());
        EXPECT_EQ(log, (std::vector<Call>{{"child", A, 2}, {"parent", A, 2}}));
        EXPECT_EQ(proxyOf("bulk.daze")->getDatabaseIdCount(), 1u);

        log.clear();
        EXPECT_TRUE(context->unloadNow());
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        EXPECT_FALSE(context->isActive());
        EXPECT_EQ(log, (std::vector<Call>{{"parent", D, 1}, {"child", D, 1}}));
        EXPECT_EQ(proxyOf("bulk.daze")->getPinCount(), 0u);
        // Not resident: nothing to do.
        EXPECT_TRUE(context->unloadNow());

        log.clear();
        context->loadNow();
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_LOADED));
        EXPECT_EQ(log, (std::vector<Call>{{"child", A, 1}, {"parent", A, 1}}));
        EXPECT_TRUE(context->unloadNow());
    }

    TEST_F(StreamingContext, ABulkLoadWithoutItemsLeavesTheContextUnloaded)
    {
        std::vector<Call> log;
        TestItem disabled("disabled", &log);
        disabled.setEnabledQuietly(false);
        ContextPtr context = make("empty");
        attach(*context, disabled);
        context->loadNow();
        EXPECT_EQ(context->getState(), uint32_t(urmStreamingContext::STATE_UNLOADED));
        EXPECT_TRUE(context->isUnloaded());
        EXPECT_FALSE(context->isBusy());
        EXPECT_TRUE(log.empty());
    }

    TEST_F(StreamingContext, FileNamesAreCollectedDepthFirstWithRepeats)
    {
        std::vector<Call> log;
        TestItem a("a", &log), b("b", &log), c("c", &log);
        a.acquireResource("a1.daze");
        a.acquireResource("a2.daze");
        b.acquireResource("b.daze");
        c.acquireResource("a1.daze");
        a.addChild(&b);
        ContextPtr context = make("names");
        context->addItem(&a);
        context->addItem(&c);
        CommonCore::ccVector<CommonCore::ccFileName> names;
        context->collectFileNames(names);
        std::vector<std::string> texts;
        for (const CommonCore::ccFileName& name : names)
            texts.push_back(name.c_str());
        EXPECT_EQ(texts, (std::vector<std::string>{"a1.daze", "a2.daze", "b.daze", "a1.daze"}));
        EXPECT_EQ(proxyOf("a1.daze")->getReferenceCount(), 2u);
    }

    TEST_F(StreamingContext, ItemResourcesHoldOneReferenceEachUntilReleased)
    {
        std::vector<Call> log;
        urmProxyHandle* handle = nullptr;
        {
            TestItem item("item", &log);
            handle = item.acquireResource("held.daze");
            ASSERT_NE(handle, nullptr);
            EXPECT_STREQ(handle->getFileName(), "held.daze");
            EXPECT_EQ(item.getResourceHandles().size(), 1u);
            EXPECT_EQ(item.acquireResource("held.daze"), handle);
            EXPECT_EQ(proxyOf("held.daze")->getReferenceCount(), 2u);
            item.releaseResource(handle);
            EXPECT_EQ(item.getResourceHandles().size(), 1u);
            EXPECT_EQ(proxyOf("held.daze")->getReferenceCount(), 1u);
            EXPECT_EQ(handle->acquire(), handle);
            EXPECT_EQ(proxyOf("held.daze")->getReferenceCount(), 2u);
            handle->getProxy()->releaseReference();
            EXPECT_EQ(item.acquireResource(""), nullptr);
        }
        // The item's destructor dropped the last reference.
        EXPECT_EQ(proxyOf("held.daze")->getReferenceCount(), 0u);
        urmDatabaseProxy::s_deleteUnusedProxies();
        EXPECT_EQ(proxyOf("held.daze"), nullptr);
    }
}
