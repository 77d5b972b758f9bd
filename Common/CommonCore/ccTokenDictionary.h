// ccTokenDictionaryBase<T>: constant tables pairing texts (tokens) with values, and the lookups that
// write enumerations and flag sets to text and read them back.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>
#include <type_traits>

namespace CommonCore
{
    class ccString;

    // One entry of a token table. A table is a plain array of entries ended by an entry whose token
    // is null; that terminator's value is the table's default, given when a lookup fails. A pointer
    // to the first entry stands for the dictionary. Every lookup takes the first entry, in table
    // order, that satisfies it.
    //
    // A token matches a text ignoring ASCII case. It may also be a pattern: "[0-9]+" stands for a
    // number following the text before it ("Lod[0-9]+" matches "LOD3" and "lod12.5"), '?' for
    // exactly one character and '*' for any run of characters, the empty run included.
    //
    // Instantiated for char, unsigned char, short, unsigned short, int, unsigned int, float, double,
    // int64_t, uint64_t and char16_t (16-bit characters).
    template <typename T>
    struct CC_API ccTokenDictionaryBase
    {
        const char* token; // not owned; tables are static data
        T value;

        // The value of the first entry whose token matches the text, or the default (found = false).
        // The dictionary must not be null; a null text matches nothing.
        static const T& stringToValue(const ccTokenDictionaryBase* dictionary, const char* text, bool* found = nullptr);

        // The token of the first entry holding the value (a pattern is returned as written), or
        // "@Unknown" (found = false), also for a null dictionary.
        static const char* valueToString(const ccTokenDictionaryBase* dictionary, const T& value, bool* found = nullptr);

        // OR of the values of the tokens of a '|'-separated list; spaces inside the items are
        // ignored. found is false when the text is null or any item, an empty one included,
        // matches nothing; the other items still count.
        static T stringToFlags(const ccTokenDictionaryBase* dictionary, const char* text,
                               bool* found = nullptr) requires std::is_integral_v<T>;

        // Appends the value's text to the output: its own token, or "@Unknown" when asFlags is off;
        // with asFlags on and no token of its own, the names of the entries that make it up, largest
        // value first (ties to the earlier entry), joined by " | ". Bits no entry covers are dropped.
        // Values are compared as unsigned bit patterns; floating-point values have no flags.
        static void s_flagsToString(ccString& output, const ccTokenDictionaryBase* dictionary, const T& value, bool asFlags);

        // Index of the first entry holding the value, or of the terminator (found = false); 0 for
        // a null dictionary.
        static uint32_t indexOfValue(const ccTokenDictionaryBase* dictionary, const T& value, bool* found = nullptr);

        // Smallest and largest value of the listed entries (terminator excluded), compared as T;
        // an empty table gives its default for both, a null dictionary gives T() for both.
        static void getValueRange(const ccTokenDictionaryBase* dictionary, T& minimum, T& maximum);

        // Stores {token, value} at index count and increments count; a non-null token also gets a
        // terminator {null, T()} written after it. The last slot of the capacity stays reserved for
        // the terminator: false, and nothing written, when count >= capacity - 1.
        static bool appendEntry(ccTokenDictionaryBase* table, uint32_t capacity, const char* token, const T& value, uint32_t& count);

        // The value's token in the source dictionary ("@Unknown" when absent) looked up in the target
        // dictionary; found reports that second lookup. Neither dictionary may be null.
        static const T& translateValue(const ccTokenDictionaryBase* target, const ccTokenDictionaryBase* source, const T& value,
                                       bool* found = nullptr);
    };

    extern template struct ccTokenDictionaryBase<char>;
    extern template struct ccTokenDictionaryBase<unsigned char>;
    extern template struct ccTokenDictionaryBase<short>;
    extern template struct ccTokenDictionaryBase<unsigned short>;
    extern template struct ccTokenDictionaryBase<int>;
    extern template struct ccTokenDictionaryBase<unsigned int>;
    extern template struct ccTokenDictionaryBase<float>;
    extern template struct ccTokenDictionaryBase<double>;
    extern template struct ccTokenDictionaryBase<int64_t>;
    extern template struct ccTokenDictionaryBase<uint64_t>;
    extern template struct ccTokenDictionaryBase<char16_t>;
}
