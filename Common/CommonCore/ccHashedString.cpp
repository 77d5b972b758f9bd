// Text comparison and key order of the hashed names.
#include "Common/CommonCore/ccHashedString.h"

namespace CommonCore
{
    int32_t ccHashedString::s_compareTexts(const char* first, uint32_t firstLength, const char* second, uint32_t secondLength)
    {
        if (first == nullptr)
        {
            first = "";
            firstLength = 0;
        }
        if (second == nullptr)
        {
            second = "";
            secondLength = 0;
        }
        const unsigned char* a = reinterpret_cast<const unsigned char*>(first);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(second);
        if (firstLength == 0 && secondLength == 0)
        {
            for (;; ++a, ++b)
            {
                if (*a != *b)
                    return *a < *b ? -1 : 1;
                if (*a == '\0')
                    return 0;
            }
        }
        // One text at least has an explicit length and may hold terminators among its bytes; a terminated
        // text has no bytes past its terminator, which is never read beyond.
        uint32_t count = firstLength > secondLength ? firstLength : secondLength;
        bool firstEnded = false;
        bool secondEnded = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            bool firstHas = firstLength != 0 ? i < firstLength : !firstEnded;
            bool secondHas = secondLength != 0 ? i < secondLength : !secondEnded;
            if (!firstHas || !secondHas)
                return firstHas == secondHas ? 0 : (firstHas ? 1 : -1);
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
            if (a[i] == '\0')
            {
                firstEnded = firstLength == 0;
                secondEnded = secondLength == 0;
            }
        }
        return 0;
    }

    int32_t ccHashedString::s_compare(uint32_t firstHash, const char* firstText, uint32_t firstLength, uint32_t secondHash,
                                      const char* secondText, uint32_t secondLength)
    {
        if (firstHash != secondHash)
            return firstHash < secondHash ? -1 : 1;
        // The texts are matched second against first: among equal hashes the later text sorts first.
        return s_compareTexts(secondText, secondLength, firstText, firstLength);
    }
}
