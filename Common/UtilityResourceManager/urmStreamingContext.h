// urmStreamingContext: a named group of streaming items made resident or released as one. It loads
// the items' resource files through database proxies, then activates the items under a time budget,
// and the reverse on release; items added, enabled, disabled or removed while it is loaded are loaded
// or unloaded in increments. A bulk path loads and activates without a budget.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccTag.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"

#include <cstdint>

namespace CommonCore
{
    class ccStreamingItem;
}

namespace Korrin
{
    class uthAsyncResult;

    // The items of a streaming operation in the order their steps run, and the cursor of the steps.
    struct urmStreamingSteps
    {
        CommonCore::ccVector<CommonCore::ccStreamingItem*> items;
        uint32_t index = 0;
        uint32_t lastResult = 2;
    };

    class CC_API urmStreamingLoadOperation : public urmLoadOperation
    {
    public:
        explicit urmStreamingLoadOperation(bool synchronousRead) : urmLoadOperation(nullptr), m_synchronousRead(synchronousRead) {}
        urmStreamingSteps& getSteps() { return m_steps; }
        bool isSynchronousRead() const { return m_synchronousRead; }

    private:
        urmStreamingSteps m_steps;
        bool m_synchronousRead;
    };

    class CC_API urmStreamingUnloadOperation : public urmUnloadOperation
    {
    public:
        urmStreamingUnloadOperation() : urmUnloadOperation(nullptr) {}
        // Drops the extra references of the proxies it still holds.
        ~urmStreamingUnloadOperation() override;
        urmStreamingSteps& getSteps() { return m_steps; }
        CommonCore::ccVector<urmDatabaseProxy*>& getProxies() { return m_proxies; }
        // Drops the extra reference of every kept proxy.
        void dropProxies();

    private:
        urmStreamingSteps m_steps;
        CommonCore::ccVector<urmDatabaseProxy*> m_proxies;
    };

    class CC_API urmStreamingContext
    {
    public:
        enum EState : uint32_t
        {
            STATE_UNLOADED = 0,
            STATE_LOADING = 1,
            STATE_ACTIVATING = 2,
            STATE_DEACTIVATING_REMOVED = 3,
            STATE_UNLOADING_REMOVED = 4,
            STATE_LOADED = 5,
            STATE_DEACTIVATING_ALL = 6,
            STATE_UNLOADING_ALL = 7,
        };
        // The budget that means no limit.
        static constexpr double kNoBudget = 1.7976931348623157e308;
        // A first bulk operation holding more items than this opens a second one.
        static constexpr uint32_t kBulkSplitItems = 2000000;
        // Load priority of the proxies' requests.
        static constexpr uint32_t kLoadPriority = 1;
        static constexpr uint32_t kThreadPriority = 1;
        static constexpr uint32_t kBoostedThreadPriority = 0;

        explicit urmStreamingContext(const char* name);
        // Frees the lists and gives back the references of released proxies and held operations.
        ~urmStreamingContext();
        urmStreamingContext(const urmStreamingContext&) = delete;
        urmStreamingContext& operator=(const urmStreamingContext&) = delete;

        // ---- Items ----
        void addItem(CommonCore::ccStreamingItem* item);
        void addItems(const CommonCore::ccVector<CommonCore::ccStreamingItem*>& items);
        void addItemLive(CommonCore::ccStreamingItem* item);
        void addItemsLive(const CommonCore::ccVector<CommonCore::ccStreamingItem*>& items);
        bool hasItem(const CommonCore::ccStreamingItem* item) const;
        void onItemEnabledChanged(CommonCore::ccStreamingItem* item);
        void removeItem(CommonCore::ccStreamingItem* item);
        // Takes the item out of the children of every item, at any depth.
        void removeFromChildren(CommonCore::ccStreamingItem* item);

        // ---- Driving ----
        void setActive(bool active);
        void update(double& budget, bool allowStart);
        void flush();
        static void updateContexts(const CommonCore::ccVector<urmStreamingContext*>& contexts, double& budget);

        // ---- Bulk path ----
        void beginBulkLoad();
        void startBulkLoad();
        void waitBulkLoad();
        void finishBulkLoad(bool flag);
        void endBulkLoad();
        void loadNow();
        bool unloadNow();
        void waitCurrentOperation();

        void collectFileNames(CommonCore::ccVector<CommonCore::ccFileName>& names) const;

        const char* getName() const { return m_name.c_str(); }
        uint32_t getNameCRC() const { return m_name.getCRC(); }
        uint32_t getState() const { return m_state; }
        bool isActive() const { return m_active != 0; }
        bool isResident() const { return m_resident != 0; }
        bool isUnloaded() const { return m_unloaded != 0; }
        bool isBusy() const { return m_busy != 0; }
        void setBoostFirstStart(bool boost) { m_boostFirstStart = boost ? 1 : 0; }
        void setSynchronousRead(bool synchronousRead) { m_synchronousRead = synchronousRead ? 1 : 0; }
        const CommonCore::ccVector<CommonCore::ccStreamingItem*>& getItems() const { return m_items; }
        const CommonCore::ccVector<CommonCore::ccStreamingItem*>& getAddedItems() const { return m_added; }
        const CommonCore::ccVector<CommonCore::ccStreamingItem*>& getRemovedItems() const { return m_removed; }
        const CommonCore::ccVector<urmDatabaseProxy*>& getReleasedProxies() const { return m_releasedProxies; }
        uint32_t getBulkOperationCount() const { return m_bulkOperations.size(); }
        uthAsyncResult* getCurrentOperation() const { return m_currentOperation; }

    private:
        void markAdded(CommonCore::ccStreamingItem* item);
        void markRemoved(CommonCore::ccStreamingItem* item);
        // One step of the state machine.
        void stepState(double& budget, bool allowStart, bool blocking);
        urmStreamingLoadOperation* buildLoad(const CommonCore::ccVector<CommonCore::ccStreamingItem*>& items);
        static void requestLoads(urmStreamingLoadOperation* operation);
        urmStreamingUnloadOperation* buildUnload(const CommonCore::ccVector<CommonCore::ccStreamingItem*>& items, bool skipDisabled,
                                                 const CommonCore::ccVector<urmDatabaseProxy*>& proxies);
        static void requestUnloads(urmStreamingUnloadOperation* operation);
        // Runs activation or deactivation steps from the cursor; true when the cursor reached the end.
        static bool runSteps(urmStreamingSteps& steps, bool activate, uint32_t flags, double& budget);
        static void runStepsWithoutBudget(urmStreamingSteps& steps, bool activate, uint32_t flags);
        urmStreamingLoadOperation* currentLoad() const;
        urmStreamingUnloadOperation* currentUnload() const;
        void releaseCurrent();

        CommonCore::ccTagBase<CommonCore::ccString> m_name;
        CommonCore::ccVector<CommonCore::ccStreamingItem*> m_items;
        CommonCore::ccVector<CommonCore::ccStreamingItem*> m_added;
        CommonCore::ccVector<CommonCore::ccStreamingItem*> m_removed;
        CommonCore::ccVector<urmDatabaseProxy*> m_releasedProxies;
        uint8_t m_active = 0;
        uint8_t m_resident = 0;
        uint8_t m_unloaded = 1;
        uint32_t m_state = STATE_UNLOADED;
        uthAsyncOperation* m_currentOperation = nullptr;
        CommonCore::ccVector<urmStreamingLoadOperation*> m_bulkOperations;
        uint8_t m_busy = 0;
        uint8_t m_synchronous = 0;
        uint8_t m_boostFirstStart = 0;
        uint8_t m_synchronousRead = 0;
    };
}
