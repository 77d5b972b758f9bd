// Lookups of ccTokenDictionaryBase: token matching (numbers, wildcards, ASCII case ignored), values
// to tokens, flag lists in both directions, value ranges and appending to writable tables.
#include "Common/CommonCore/ccTokenDictionary.h"

#include "Common/CommonCore/ccString.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace CommonCore
{
    namespace
    {
        const char* const kUnknownToken = "@Unknown";
        const char* const kFlagSeparator = " | ";
        const char* const kNumberPlaceholder = "[0-9]+";

        bool sameCharacterI(const char* a, const char* b) { return ccStringText::compareNI(a, b, 1) == 0; }

        // The token's text before "[0-9]+" begins the text (ASCII case ignored) and a number follows
        // it. What follows the number, and what follows the placeholder, is not looked at.
        bool matchesNumber(const char* token, const char* text)
        {
            const char* placeholder = std::strstr(token, kNumberPlaceholder);
            if (placeholder == nullptr)
                return false;
            uint32_t prefix = static_cast<uint32_t>(placeholder - token);
            if (ccStringText::compareNI(token, text, prefix) != 0 || std::strlen(text) <= prefix)
                return false;
            float number = 0.0f;
            return std::sscanf(text + prefix, "%f", &number) == 1;
        }

        // '?' takes exactly one character, '*' any run (shorter runs first, going back to the last
        // '*' on a mismatch), anything else one equal character ignoring ASCII case; token and text
        // must end together.
        bool matchesWildcards(const char* token, const char* text)
        {
            const char* star = nullptr;
            const char* starText = nullptr;
            while (*text != 0)
            {
                if (*token == '*')
                {
                    star = token++;
                    starText = text;
                }
                else if (*token != 0 && (*token == '?' || sameCharacterI(token, text)))
                {
                    ++token;
                    ++text;
                }
                else if (star != nullptr)
                {
                    token = star + 1;
                    text = ++starText;
                }
                else
                {
                    return false;
                }
            }
            while (*token == '*')
                ++token;
            return *token == 0;
        }

        bool tokenMatches(const char* token, const char* text) { return matchesNumber(token, text) || matchesWildcards(token, text); }

        template <typename T>
        const ccTokenDictionaryBase<T>* findToken(const ccTokenDictionaryBase<T>* dictionary, const char* text)
        {
            const ccTokenDictionaryBase<T>* entry = dictionary;
            while (entry->token != nullptr && (text == nullptr || !tokenMatches(entry->token, text)))
                ++entry;
            return entry;
        }

        template <typename T>
        const ccTokenDictionaryBase<T>* findValue(const ccTokenDictionaryBase<T>* dictionary, const T& value)
        {
            const ccTokenDictionaryBase<T>* entry = dictionary;
            while (entry->token != nullptr && !(entry->value == value))
                ++entry;
            return entry;
        }

        void setFound(bool* found, bool value)
        {
            if (found != nullptr)
                *found = value;
        }
    }

    template <typename T>
    const T& ccTokenDictionaryBase<T>::stringToValue(const ccTokenDictionaryBase* dictionary, const char* text, bool* found)
    {
        const ccTokenDictionaryBase* entry = findToken(dictionary, text);
        setFound(found, entry->token != nullptr);
        return entry->value;
    }

    template <typename T>
    const char* ccTokenDictionaryBase<T>::valueToString(const ccTokenDictionaryBase* dictionary, const T& value, bool* found)
    {
        const ccTokenDictionaryBase* entry = dictionary != nullptr ? findValue(dictionary, value) : nullptr;
        bool hit = entry != nullptr && entry->token != nullptr;
        setFound(found, hit);
        return hit ? entry->token : kUnknownToken;
    }

    template <typename T>
    T ccTokenDictionaryBase<T>::stringToFlags(const ccTokenDictionaryBase* dictionary, const char* text,
                                              bool* found) requires std::is_integral_v<T>
    {
        if (text == nullptr)
        {
            setFound(found, false);
            return T(0);
        }

        bool allFound = true;
        T result = T(0);
        // One work buffer of the text's size holds each item without its spaces.
        ccString item;
        item.reserve(static_cast<uint32_t>(std::strlen(text)));
        const char* cursor = text;
        for (;;)
        {
            const char* end = std::strchr(cursor, '|');
            if (end == nullptr)
                end = cursor + std::strlen(cursor);

            item.clear();
            const char* run = cursor;
            for (const char* c = cursor; c <= end; ++c)
            {
                if (c == end || *c == ' ')
                {
                    item.peq(run, static_cast<uint32_t>(c - run));
                    run = c + 1;
                }
            }

            const char* itemText = item.c_str() != nullptr ? item.c_str() : "";
            const ccTokenDictionaryBase* entry = findToken(dictionary, itemText);
            if (entry->token != nullptr)
            {
                // Only integral tables have flags to combine; another table takes the token's value.
                if constexpr (std::is_integral_v<T>)
                    result = static_cast<T>(result | entry->value);
                else
                    result = entry->value;
            }
            else
                allFound = false;

            if (*end == 0)
                break;
            cursor = end + 1;
        }
        setFound(found, allFound);
        return result;
    }

    template <typename T>
    void ccTokenDictionaryBase<T>::s_flagsToString(ccString& output, const ccTokenDictionaryBase* dictionary, const T& value, bool asFlags)
    {
        bool found = false;
        const char* name = valueToString(dictionary, value, &found);
        if (!asFlags || found)
        {
            output += name;
            return;
        }

        if constexpr (std::is_integral_v<T>)
        {
            if (dictionary == nullptr)
                return;
            // Flags are bit sets: values are compared as unsigned bit patterns.
            using Bits = std::make_unsigned_t<T>;
            Bits remaining = static_cast<Bits>(value);
            bool separatorNeeded = !output.empty();
            while (remaining != 0)
            {
                const ccTokenDictionaryBase* best = nullptr;
                Bits bestBits = 0;
                for (const ccTokenDictionaryBase* entry = dictionary; entry->token != nullptr; ++entry)
                {
                    Bits bits = static_cast<Bits>(entry->value);
                    if (bits != 0 && (bits & remaining) == bits && bits > bestBits)
                    {
                        best = entry;
                        bestBits = bits;
                    }
                }
                if (best == nullptr)
                    break;
                if (separatorNeeded)
                    output += kFlagSeparator;
                separatorNeeded = true;
                output += best->token;
                remaining = static_cast<Bits>(remaining & static_cast<Bits>(~bestBits));
            }
        }
    }

    template <typename T>
    uint32_t ccTokenDictionaryBase<T>::indexOfValue(const ccTokenDictionaryBase* dictionary, const T& value, bool* found)
    {
        if (dictionary == nullptr)
        {
            setFound(found, false);
            return 0;
        }
        const ccTokenDictionaryBase* entry = findValue(dictionary, value);
        setFound(found, entry->token != nullptr);
        return static_cast<uint32_t>(entry - dictionary);
    }

    template <typename T>
    void ccTokenDictionaryBase<T>::getValueRange(const ccTokenDictionaryBase* dictionary, T& minimum, T& maximum)
    {
        if (dictionary == nullptr)
        {
            minimum = T();
            maximum = T();
            return;
        }
        minimum = dictionary->value;
        maximum = dictionary->value;
        for (const ccTokenDictionaryBase* entry = dictionary; entry->token != nullptr; ++entry)
        {
            if (entry->value < minimum)
                minimum = entry->value;
            if (maximum < entry->value)
                maximum = entry->value;
        }
    }

    template <typename T>
    bool ccTokenDictionaryBase<T>::appendEntry(ccTokenDictionaryBase* table, uint32_t capacity, const char* token, const T& value,
                                               uint32_t& count)
    {
        // A capacity of 0 has no slot, not even for the terminator.
        if (capacity == 0 || count >= capacity - 1)
            return false;
        table[count].token = token;
        table[count].value = value;
        ++count;
        if (token != nullptr)
        {
            table[count].token = nullptr;
            table[count].value = T();
        }
        return true;
    }

    template <typename T>
    const T& ccTokenDictionaryBase<T>::translateValue(const ccTokenDictionaryBase* target, const ccTokenDictionaryBase* source,
                                                      const T& value, bool* found)
    {
        return stringToValue(target, valueToString(source, value), found);
    }

    template struct ccTokenDictionaryBase<char>;
    template struct ccTokenDictionaryBase<unsigned char>;
    template struct ccTokenDictionaryBase<short>;
    template struct ccTokenDictionaryBase<unsigned short>;
    template struct ccTokenDictionaryBase<int>;
    template struct ccTokenDictionaryBase<unsigned int>;
    template struct ccTokenDictionaryBase<float>;
    template struct ccTokenDictionaryBase<double>;
    template struct ccTokenDictionaryBase<int64_t>;
    template struct ccTokenDictionaryBase<uint64_t>;
    template struct ccTokenDictionaryBase<char16_t>;
}
