// Streaming contexts: the state machine that loads a group of streaming items' files, activates the
// items under a time budget and releases them again, the increments for items changed while loaded,
// the bulk path, and the resource operations of streaming items.
#include "Common/UtilityResourceManager/urmStreamingContext.h"

#include "Common/CommonCore/ccStreamingItem.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "SceneCore/Core/DAZEOS.h"

#include <new>

namespace Korrin
{
    using CommonCore::ccStreamingItem;
    using ItemList = CommonCore::ccVector<ccStreamingItem*>;

    namespace
    {
        constexpr const char* kSourceFile = "Common/UtilityResourceManager/urmStreamingContext";

        // Children before their parent, each child's subtree first.
        void appendPostOrder(ItemList& out, ccStreamingItem* item)
        {
            for (ccStreamingItem* child : item->getChildren())
                appendPostOrder(out, child);
            out.push_back(item);
        }

        // The item, then each child's subtree.
        void appendPreOrder(ItemList& out, ccStreamingItem* item)
        {
            out.push_back(item);
            for (ccStreamingItem* child : item->getChildren())
                appendPreOrder(out, child);
        }

        uint32_t countOccurrences(const ccStreamingItem* within, const ccStreamingItem* item)
        {
            uint32_t count = 0;
            for (const ccStreamingItem* child : within->getChildren())
                count += (child == item ? 1u : 0u) + countOccurrences(child, item);
            return count;
        }

        void removeChildEverywhere(ccStreamingItem* within, const ccStreamingItem* item)
        {
            ItemList& children = within->getChildren();
            for (uint32_t i = 0; i < children.size();)
            {
                if (children[i] == item)
                {
                    children.removeAt(i);
                    continue;
                }
                removeChildEverywhere(children[i], item);
                ++i;
            }
        }

        void collectNames(const ccStreamingItem* item, CommonCore::ccVector<CommonCore::ccFileName>& names)
        {
            for (const urmProxyHandle* handle : item->getResourceHandles())
                names.push_back(CommonCore::ccFileName(handle->getFileName()));
            for (const ccStreamingItem* child : item->getChildren())
                collectNames(child, names);
        }

        bool removeFrom(ItemList& list, ccStreamingItem* item)
        {
            const int32_t index = list.indexOf(item);
            if (index < 0)
                return false;
            list.removeAt(static_cast<uint32_t>(index));
            return true;
        }

        urmDatabaseProxy* proxyOf(urmProxyHandle* handle) { return urmDatabaseProxy::s_fromHandle(handle); }
    }

    // ---- Streaming operations ----

    urmStreamingUnloadOperation::~urmStreamingUnloadOperation() { dropProxies(); }

    void urmStreamingUnloadOperation::dropProxies()
    {
        for (urmDatabaseProxy* proxy : m_proxies)
            proxy->releaseReference();
        m_proxies.clear();
    }

    // ---- urmStreamingContext ----

    urmStreamingContext::urmStreamingContext(const char* name) : m_name(name) {}

    urmStreamingContext::~urmStreamingContext()
    {
        for (urmDatabaseProxy* proxy : m_releasedProxies)
            proxy->releaseReference();
        releaseCurrent();
        for (urmStreamingLoadOperation* operation : m_bulkOperations)
            operation->release();
    }

    void urmStreamingContext::addItem(ccStreamingItem* item) { m_items.push_back(item); }

    void urmStreamingContext::addItems(const ItemList& items)
    {
        if (&items == &m_items)
        {
            const ItemList copy(items);
            addItems(copy);
            return;
        }
        for (ccStreamingItem* item : items)
            m_items.push_back(item);
    }

    void urmStreamingContext::addItemLive(ccStreamingItem* item)
    {
        if (m_items.push_back(item) == nullptr)
            return;
        if (item->isEnabled() && m_state >= STATE_LOADING && m_state <= STATE_LOADED)
            markAdded(item);
    }

    void urmStreamingContext::addItemsLive(const ItemList& items)
    {
        if (&items == &m_items)
        {
            const ItemList copy(items);
            addItemsLive(copy);
            return;
        }
        for (ccStreamingItem* item : items)
            addItemLive(item);
    }

    bool urmStreamingContext::hasItem(const ccStreamingItem* item) const
    {
        for (const ccStreamingItem* listed : m_items)
        {
            if (listed == item)
                return true;
        }
        return false;
    }

    void urmStreamingContext::markAdded(ccStreamingItem* item)
    {
        if (removeFrom(m_removed, item))
            return;
        m_added.push_back(item);
        m_resident = 0;
    }

    void urmStreamingContext::markRemoved(ccStreamingItem* item)
    {
        if (removeFrom(m_added, item))
            return;
        m_removed.push_back(item);
    }

    void urmStreamingContext::onItemEnabledChanged(ccStreamingItem* item)
    {
        if (!hasItem(item) || m_state < STATE_LOADING || m_state > STATE_LOADED)
            return;
        if (item->isEnabled())
            markAdded(item);
        else
            markRemoved(item);
    }

    void urmStreamingContext::setActive(bool active)
    {
        m_active = active ? 1 : 0;
        if (active)
        {
            m_unloaded = 0;
            if (m_state == STATE_LOADED)
                m_resident = 1;
        }
        else
        {
            m_resident = 0;
            if (m_state == STATE_UNLOADED)
                m_unloaded = 1;
        }
    }

    void urmStreamingContext::removeItem(ccStreamingItem* item)
    {
        flush();
        bool listed = false;
        // The items that hold the removed item below them, once per occurrence.
        ItemList holders;
        for (uint32_t i = 0; i < m_items.size();)
        {
            if (m_items[i] == item)
            {
                listed = true;
                m_items.removeAt(i);
                continue;
            }
            for (uint32_t n = countOccurrences(m_items[i], item); n != 0; --n)
                holders.push_back(m_items[i]);
            ++i;
        }
        if (m_state != STATE_LOADED)
            return;
        uint32_t occurrences = 0;
        if (listed && item->isEnabled())
            ++occurrences;
        for (ccStreamingItem* holder : holders)
        {
            if (holder->isEnabled())
                ++occurrences;
        }
        for (; occurrences != 0; --occurrences)
        {
            bool start = true;
            while (ccStreamingItem::s_deactivationStep(item, start) != ccStreamingItem::STEP_DONE)
                start = false;
            for (urmProxyHandle* handle : item->getResourceHandles())
            {
                urmDatabaseProxy* proxy = proxyOf(handle);
                proxy->addReference();
                if (m_releasedProxies.push_back(proxy) == nullptr)
                    proxy->releaseReference();
            }
            for (ccStreamingItem* child : item->getChildren())
                markRemoved(child);
        }
    }

    void urmStreamingContext::removeFromChildren(ccStreamingItem* item)
    {
        for (ccStreamingItem* listed : m_items)
            removeChildEverywhere(listed, item);
    }

    // ---- Operations ----

    urmStreamingLoadOperation* urmStreamingContext::buildLoad(const ItemList& items)
    {
        auto* operation = new urmStreamingLoadOperation(m_synchronousRead != 0);
        for (ccStreamingItem* item : items)
        {
            if (item->isEnabled())
                appendPostOrder(operation->getSteps().items, item);
        }
        return operation;
    }

    void urmStreamingContext::requestLoads(urmStreamingLoadOperation* operation)
    {
        for (ccStreamingItem* item : operation->getSteps().items)
        {
            for (urmProxyHandle* handle : item->getResourceHandles())
            {
                urmDatabaseProxy* proxy = proxyOf(handle);
                proxy->pin();
                proxy->requestLoad(operation, kLoadPriority, operation->isSynchronousRead());
            }
        }
    }

    urmStreamingUnloadOperation* urmStreamingContext::buildUnload(const ItemList& items, bool skipDisabled,
                                                                  const CommonCore::ccVector<urmDatabaseProxy*>& proxies)
    {
        auto* operation = new urmStreamingUnloadOperation();
        for (ccStreamingItem* item : items)
        {
            if (!skipDisabled || item->isEnabled())
                appendPreOrder(operation->getSteps().items, item);
        }
        for (urmDatabaseProxy* proxy : proxies)
        {
            proxy->unpin();
            proxy->requestUnload(operation);
            // The extra reference passes to the operation.
            if (operation->getProxies().push_back(proxy) == nullptr)
                proxy->releaseReference();
        }
        return operation;
    }

    void urmStreamingContext::requestUnloads(urmStreamingUnloadOperation* operation)
    {
        for (ccStreamingItem* item : operation->getSteps().items)
        {
            for (urmProxyHandle* handle : item->getResourceHandles())
            {
                urmDatabaseProxy* proxy = proxyOf(handle);
                proxy->unpin();
                proxy->requestUnload(operation);
            }
        }
    }

    bool urmStreamingContext::runSteps(urmStreamingSteps& steps, bool activate, uint32_t flags, double& budget)
    {
        while (steps.index < steps.items.size())
        {
            if (!(budget > 0.0))
                return false;
            ccStreamingItem* item = steps.items[steps.index];
            const double begin = DAZE::DAZEOS::getTime();
            item->setStepFlags(flags);
            const bool start = steps.lastResult == ccStreamingItem::STEP_DONE;
            const uint32_t result =
                activate ? ccStreamingItem::s_activationStep(item, start) : ccStreamingItem::s_deactivationStep(item, start);
            item->setStepFlags(0);
            steps.lastResult = result;
            if (result == ccStreamingItem::STEP_DONE)
                ++steps.index;
            if (result == ccStreamingItem::STEP_STOP)
                budget = 0.0;
            else if (budget != kNoBudget)
                budget -= DAZE::DAZEOS::getTime() - begin;
        }
        steps.index = 0;
        steps.lastResult = ccStreamingItem::STEP_DONE;
        return true;
    }

    void urmStreamingContext::runStepsWithoutBudget(urmStreamingSteps& steps, bool activate, uint32_t flags)
    {
        for (;;)
        {
            double budget = kNoBudget;
            if (runSteps(steps, activate, flags, budget))
                return;
        }
    }

    urmStreamingLoadOperation* urmStreamingContext::currentLoad() const
    {
        return m_state == STATE_LOADING || m_state == STATE_ACTIVATING ? static_cast<urmStreamingLoadOperation*>(m_currentOperation)
                                                                       : nullptr;
    }

    urmStreamingUnloadOperation* urmStreamingContext::currentUnload() const
    {
        const bool unloading = m_state == STATE_DEACTIVATING_REMOVED || m_state == STATE_UNLOADING_REMOVED ||
                               m_state == STATE_DEACTIVATING_ALL || m_state == STATE_UNLOADING_ALL;
        return unloading ? static_cast<urmStreamingUnloadOperation*>(m_currentOperation) : nullptr;
    }

    void urmStreamingContext::releaseCurrent()
    {
        if (m_currentOperation != nullptr)
            m_currentOperation->release();
        m_currentOperation = nullptr;
    }

    // ---- The state machine ----

    void urmStreamingContext::stepState(double& budget, bool allowStart, bool blocking)
    {
        switch (m_state)
        {
        case STATE_UNLOADED:
            if (m_active != 0 && allowStart)
            {
                urmStreamingLoadOperation* operation = buildLoad(m_items);
                m_currentOperation = operation;
                requestLoads(operation);
                m_unloaded = 0;
                m_state = STATE_LOADING;
                operation->startOrRun(kThreadPriority);
            }
            break;
        case STATE_LOADING:
            if (blocking)
                m_currentOperation->wait();
            if (m_currentOperation->isDone())
                m_state = STATE_ACTIVATING;
            break;
        case STATE_ACTIVATING:
            if (runSteps(currentLoad()->getSteps(), true, 0, budget))
            {
                releaseCurrent();
                m_resident = m_active;
                m_state = STATE_LOADED;
            }
            break;
        case STATE_DEACTIVATING_REMOVED:
        case STATE_DEACTIVATING_ALL:
        {
            urmStreamingUnloadOperation* operation = currentUnload();
            if (runSteps(operation->getSteps(), false, 0, budget))
            {
                requestUnloads(operation);
                operation->startOrRun(kThreadPriority);
                m_state = m_state == STATE_DEACTIVATING_REMOVED ? STATE_UNLOADING_REMOVED : STATE_UNLOADING_ALL;
            }
            break;
        }
        case STATE_UNLOADING_REMOVED:
        case STATE_UNLOADING_ALL:
        {
            urmStreamingUnloadOperation* operation = currentUnload();
            if (blocking)
                operation->wait();
            if (!operation->isDone())
                break;
            operation->dropProxies();
            const bool all = m_state == STATE_UNLOADING_ALL;
            releaseCurrent();
            if (all)
            {
                m_unloaded = 1;
                m_state = STATE_UNLOADED;
            }
            else
            {
                m_state = STATE_LOADED;
            }
            break;
        }
        case STATE_LOADED:
            if (!m_removed.empty() || !m_releasedProxies.empty())
            {
                m_currentOperation = buildUnload(m_removed, false, m_releasedProxies);
                m_removed.clear();
                m_releasedProxies.clear();
                m_state = STATE_DEACTIVATING_REMOVED;
            }
            else if (!m_added.empty())
            {
                urmStreamingLoadOperation* operation = buildLoad(m_added);
                m_currentOperation = operation;
                requestLoads(operation);
                m_added.clear();
                m_state = STATE_LOADING;
                operation->startOrRun(kThreadPriority);
            }
            else if (m_active == 0)
            {
                const CommonCore::ccVector<urmDatabaseProxy*> none;
                m_currentOperation = buildUnload(m_items, true, none);
                m_added.clear();
                m_removed.clear();
                m_state = STATE_DEACTIVATING_ALL;
            }
            break;
        default:
            break;
        }
    }

    void urmStreamingContext::update(double& budget, bool allowStart)
    {
        for (;;)
        {
            const uint32_t before = m_state;
            stepState(budget, allowStart, false);
            if (m_state == before)
                return;
        }
    }

    void urmStreamingContext::flush()
    {
        for (;;)
        {
            const uint32_t before = m_state;
            double budget = kNoBudget;
            stepState(budget, true, true);
            if (m_state == before && (m_state == STATE_UNLOADED || m_state == STATE_LOADED))
                return;
        }
    }

    void urmStreamingContext::updateContexts(const CommonCore::ccVector<urmStreamingContext*>& contexts, double& budget)
    {
        // New loads wait while any context is inactive but not yet unloaded: releases finish first.
        bool allowStart = true;
        for (const urmStreamingContext* context : contexts)
        {
            if (context->m_active == 0 && context->m_unloaded == 0)
                allowStart = false;
        }
        for (urmStreamingContext* context : contexts)
            context->update(budget, allowStart);
    }

    // ---- Bulk path ----

    void urmStreamingContext::beginBulkLoad()
    {
        if (m_busy != 0)
            return;
        m_busy = 1;
        if (m_unloaded == 0)
            return;
        urmStreamingLoadOperation* operation = nullptr;
        bool split = false;
        for (ccStreamingItem* item : m_items)
        {
            if (!item->isEnabled())
                continue;
            if (operation == nullptr || (!split && operation->getSteps().items.size() > kBulkSplitItems))
            {
                split = operation != nullptr;
                operation = new urmStreamingLoadOperation(m_synchronousRead != 0);
                if (m_bulkOperations.push_back(operation) == nullptr)
                {
                    operation->release();
                    return;
                }
            }
            appendPostOrder(operation->getSteps().items, item);
        }
        for (urmStreamingLoadOperation* built : m_bulkOperations)
        {
            for (ccStreamingItem* listed : built->getSteps().items)
            {
                for (urmProxyHandle* handle : listed->getResourceHandles())
                    proxyOf(handle)->pin();
            }
        }
    }

    void urmStreamingContext::startBulkLoad()
    {
        if (m_unloaded == 0)
            return;
        for (urmStreamingLoadOperation* operation : m_bulkOperations)
        {
            for (ccStreamingItem* item : operation->getSteps().items)
            {
                for (urmProxyHandle* handle : item->getResourceHandles())
                    proxyOf(handle)->requestLoad(operation, kLoadPriority, operation->isSynchronousRead());
            }
        }
        for (urmStreamingLoadOperation* operation : m_bulkOperations)
        {
            operation->start(0, m_boostFirstStart != 0 ? kBoostedThreadPriority : kThreadPriority);
            m_boostFirstStart = 0;
        }
    }

    void urmStreamingContext::waitBulkLoad()
    {
        if (m_unloaded == 0)
            return;
        for (urmStreamingLoadOperation* operation : m_bulkOperations)
            operation->wait();
    }

    void urmStreamingContext::finishBulkLoad(bool flag)
    {
        if (m_unloaded != 0 && !m_bulkOperations.empty())
        {
            const uint32_t flags =
                (m_synchronous != 0 ? ccStreamingItem::STEP_FLAG_SYNCHRONOUS : 0u) | (flag ? ccStreamingItem::STEP_FLAG_BULK : 0u);
            for (urmStreamingLoadOperation* operation : m_bulkOperations)
                runStepsWithoutBudget(operation->getSteps(), true, flags);
            m_active = 1;
            m_resident = 1;
            m_unloaded = 0;
            m_state = STATE_LOADED;
            for (urmStreamingLoadOperation* operation : m_bulkOperations)
                operation->release();
            m_bulkOperations.clear();
        }
        m_busy = 0;
    }

    void urmStreamingContext::endBulkLoad()
    {
        startBulkLoad();
        waitBulkLoad();
        finishBulkLoad(false);
    }

    void urmStreamingContext::loadNow()
    {
        m_synchronous = 1;
        beginBulkLoad();
        endBulkLoad();
        m_synchronous = 0;
    }

    bool urmStreamingContext::unloadNow()
    {
        if (m_resident != 0)
        {
            const CommonCore::ccVector<urmDatabaseProxy*> none;
            urmStreamingUnloadOperation* operation = buildUnload(m_items, true, none);
            runStepsWithoutBudget(operation->getSteps(), false, ccStreamingItem::STEP_FLAG_SYNCHRONOUS);
            requestUnloads(operation);
            operation->startOrRun(kThreadPriority);
            operation->wait();
            m_resident = 0;
            m_active = 0;
            m_unloaded = 1;
            m_state = STATE_UNLOADED;
            operation->release();
        }
        return m_unloaded != 0;
    }

    void urmStreamingContext::waitCurrentOperation()
    {
        if (m_currentOperation != nullptr)
            m_currentOperation->wait();
    }

    void urmStreamingContext::collectFileNames(CommonCore::ccVector<CommonCore::ccFileName>& names) const
    {
        for (const ccStreamingItem* item : m_items)
            collectNames(item, names);
    }

    // ---- The manager's factory ----

    urmStreamingContext* urmResourceManager::createStreamingContext(const char* name)
    {
        void* block = CommonCore::memoryAlloc(sizeof(urmStreamingContext), kSourceFile, __LINE__, "urmStreamingContext");
        return block != nullptr ? new (block) urmStreamingContext(name) : nullptr;
    }

    void urmResourceManager::destroyStreamingContext(urmStreamingContext* context)
    {
        if (context == nullptr)
            return;
        context->~urmStreamingContext();
        CommonCore::memoryFree(context, kSourceFile, __LINE__);
    }
}

// ---- Resource operations of streaming items ----

namespace CommonCore
{
    void ccStreamingItem::setEnabled(bool enabled)
    {
        const uint8_t value = enabled ? 1 : 0;
        if (value == m_enabled)
            return;
        m_enabled = value;
        ccVector<Korrin::urmStreamingContext*>& contexts = getStreamingContexts();
        for (uint32_t i = 0; i < contexts.size(); ++i)
            contexts[i]->onItemEnabledChanged(this);
    }

    void ccStreamingItem::detachFromContexts()
    {
        ccVector<Korrin::urmStreamingContext*>& contexts = getStreamingContexts();
        for (uint32_t i = 0; i < contexts.size(); ++i)
            contexts[i]->removeItem(this);
        for (uint32_t i = 0; i < contexts.size(); ++i)
            contexts[i]->removeFromChildren(this);
    }

    Korrin::urmProxyHandle* ccStreamingItem::acquireResource(ccFileNameRef name)
    {
        Korrin::urmDatabaseProxy* proxy = Korrin::urmDatabaseProxy::s_getOrCreateProxy(name);
        if (proxy == nullptr)
            return nullptr;
        if (m_resourceHandles.push_back(proxy->getHandle()) == nullptr)
        {
            proxy->releaseReference();
            return nullptr;
        }
        return proxy->getHandle();
    }

    void ccStreamingItem::releaseResource(Korrin::urmProxyHandle* handle)
    {
        if (handle == nullptr)
            return;
        const int32_t index = m_resourceHandles.indexOf(handle);
        if (index >= 0)
            m_resourceHandles.removeAt(static_cast<uint32_t>(index));
        handle->getProxy()->releaseReference();
    }

    ccStreamingItem::~ccStreamingItem()
    {
        for (Korrin::urmProxyHandle* handle : m_resourceHandles)
            handle->getProxy()->releaseReference();
        m_resourceHandles.clearAndFree();
    }
}
