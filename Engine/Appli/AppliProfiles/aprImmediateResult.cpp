// Results done at once with a fixed value.
#include "Engine/Appli/AppliProfiles/aprImmediateResult.h"

namespace Korrin
{
    uthAsyncResult* aprImmediateResult::s_create(uint32_t value) { return new aprImmediateResult(value); }
}
