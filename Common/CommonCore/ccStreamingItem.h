// ccStreamingItem: an item of the world's streaming tree (an entity, an audio medium or another
// engine object) that names the resource files it needs and activates and deactivates itself in
// small steps. Its resource operations are supplied by the resource manager, which links them in;
// the activation and deactivation steps are the common library's.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace Korrin
{
    class urmProxyHandle;
    class urmStreamingContext;
}

namespace CommonCore
{
    class CC_API ccStreamingItem
    {
    public:
        // Activation states.
        enum EActivationState : uint32_t
        {
            STATE_INACTIVE = 0,
            STATE_ACTIVATING = 1,
            STATE_ACTIVE = 2,
            STATE_DEACTIVATING = 3,
        };
        // Results of a step: stop for this frame, call again, done.
        enum EStepResult : uint32_t
        {
            STEP_STOP = 0,
            STEP_AGAIN = 1,
            STEP_DONE = 2,
        };
        // Bits of the flags word of a step call.
        enum EStepFlags : uint32_t
        {
            STEP_FLAG_SYNCHRONOUS = 1,
            STEP_FLAG_BULK = 2,
        };

        ccStreamingItem() = default;
        ccStreamingItem(const ccStreamingItem&) = delete;
        ccStreamingItem& operator=(const ccStreamingItem&) = delete;

        // ---- Resource operations (the resource manager's) ----
        // Stores a changed value and tells every context of the item's list.
        virtual void setEnabled(bool enabled);
        // Removes the item from every context of its list and from the children of their items.
        virtual void detachFromContexts();
        // The handle of the file's proxy, found or created, with one new reference; kept among the
        // item's resource handles. Null for a name no proxy can be had for.
        virtual Korrin::urmProxyHandle* acquireResource(ccFileNameRef name);
        // Drops the reference of a handle and takes it out of the item's handles.
        virtual void releaseResource(Korrin::urmProxyHandle* handle);
        // Drops the reference of every handle still held.
        virtual ~ccStreamingItem();

        // ---- The item's own operations ----
        // One step of the activation or deactivation (the state says which): STEP_STOP, STEP_AGAIN
        // or STEP_DONE. The flags of the call are in getStepFlags.
        virtual uint32_t step();
        // The streaming contexts the item belongs to.
        virtual ccVector<Korrin::urmStreamingContext*>& getStreamingContexts();

        // The activation step: with start set the activation count rises; while the count is above 0
        // and the item is not active, it activates through step(). STEP_DONE when nothing is left.
        static uint32_t s_activationStep(ccStreamingItem* item, bool start);
        // The deactivation step: with start set the activation count falls (never below 0); at
        // count 0 an item that is not inactive deactivates through step(). STEP_DONE when nothing is left.
        static uint32_t s_deactivationStep(ccStreamingItem* item, bool start);

        ccVector<Korrin::urmProxyHandle*>& getResourceHandles() { return m_resourceHandles; }
        const ccVector<Korrin::urmProxyHandle*>& getResourceHandles() const { return m_resourceHandles; }
        ccVector<ccStreamingItem*>& getChildren() { return m_children; }
        const ccVector<ccStreamingItem*>& getChildren() const { return m_children; }
        bool isEnabled() const { return m_enabled != 0; }
        uint32_t getStepFlags() const { return m_stepFlags; }
        void setStepFlags(uint32_t flags) { m_stepFlags = flags; }
        uint32_t getActivationCount() const { return m_activationCount; }
        uint32_t getActivationState() const { return m_activationState; }

    protected:
        ccVector<Korrin::urmProxyHandle*> m_resourceHandles;
        ccVector<ccStreamingItem*> m_children;
        ccVector<Korrin::urmStreamingContext*> m_contexts;
        uint8_t m_enabled = 1;
        uint32_t m_stepFlags = 0;
        uint32_t m_activationCount = 0;
        uint32_t m_activationState = STATE_INACTIVE;
    };
}
