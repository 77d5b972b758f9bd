// aprImmediateResult: the result the profile, save and statistics managers hand back for a request
// that has nothing to wait for. It is done at once and holds a fixed value.
#pragma once

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API aprImmediateResult final : public uthAsyncResult
    {
    public:
        // The count starts at 1: the caller releases the result.
        explicit aprImmediateResult(uint32_t value) : m_value(value) {}

        // A new result done at once with the value.
        static uthAsyncResult* s_create(uint32_t value);

        bool isDone() override { return true; }
        void wait() override {}
        uint32_t getResult() override { return m_value; }

    private:
        uint32_t m_value;
    };
}
