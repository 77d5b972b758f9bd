// The activation and deactivation steps of streaming items and their default own operations. The
// resource operations and the destructor are linked in by the resource manager.
#include "Common/CommonCore/ccStreamingItem.h"

namespace CommonCore
{
    uint32_t ccStreamingItem::step() { return STEP_DONE; }

    ccVector<Korrin::urmStreamingContext*>& ccStreamingItem::getStreamingContexts() { return m_contexts; }

    uint32_t ccStreamingItem::s_activationStep(ccStreamingItem* item, bool start)
    {
        if (start)
            ++item->m_activationCount;
        if (item->m_activationCount == 0 || item->m_activationState == STATE_ACTIVE)
            return STEP_DONE;
        item->m_activationState = STATE_ACTIVATING;
        const uint32_t result = item->step();
        if (result == STEP_DONE)
            item->m_activationState = STATE_ACTIVE;
        return result;
    }

    uint32_t ccStreamingItem::s_deactivationStep(ccStreamingItem* item, bool start)
    {
        if (start && item->m_activationCount != 0)
            --item->m_activationCount;
        if (item->m_activationCount != 0 || item->m_activationState == STATE_INACTIVE)
            return STEP_DONE;
        item->m_activationState = STATE_DEACTIVATING;
        const uint32_t result = item->step();
        if (result == STEP_DONE)
            item->m_activationState = STATE_INACTIVE;
        return result;
    }
}
