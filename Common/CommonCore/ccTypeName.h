// ccTypeName: the per-type name that the containers pass as the memory tag of their blocks.
// A type's name is the text that follows "name_" in the naming helper's own signature.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace CommonCore
{
    namespace ccTypeNameDetail
    {
        // The type text inside the part of a signature that follows "name_":
        //   MSVC  "<TYPE>(void)"     -> the text between the outer angle brackets;
        //   GCC   "() [with T = TYPE]", Clang "() [T = TYPE]" -> the text after "T = " up to the final ']'.
        // Anything else is kept whole.
        inline void cutTypeText(const char* signature, const char*& begin, const char*& end)
        {
            // The helper's own name is "name_" directly followed by its argument list (or, for a function
            // template, by its template arguments); a type whose name merely contains "name_" is skipped
            // (Clang prints T inside the class name as well).
            const char* after = signature;
            for (char next : {'(', '<'})
            {
                for (const char* at = signature; *at && after == signature; ++at)
                {
                    if (at[0] == 'n' && at[1] == 'a' && at[2] == 'm' && at[3] == 'e' && at[4] == '_' && at[5] == next)
                        after = at + 5;
                }
            }
            const char* last = after;
            while (*last)
                ++last;
            begin = after;
            end = last;
            if (*after == '<')
            {
                int depth = 0;
                for (const char* at = after; *at; ++at)
                {
                    if (*at == '<')
                        ++depth;
                    else if (*at == '>' && --depth == 0)
                    {
                        begin = after + 1;
                        end = at;
                        break;
                    }
                }
            }
            else
            {
                for (const char* at = after; at[0] && at[1] && at[2] && at[3]; ++at)
                {
                    if (at[0] == 'T' && at[1] == ' ' && at[2] == '=' && at[3] == ' ')
                    {
                        begin = at + 4;
                        while (end > begin && end[-1] != ']')
                            --end;
                        if (end > begin)
                            --end;
                        break;
                    }
                }
            }
            while (end > begin && end[-1] == ' ')
                --end;
        }

        // The cut text of one signature; N is the signature's size, an upper bound of the type text.
        template <std::size_t N>
        struct Text
        {
            char m_text[N];

            explicit Text(const char* signature)
            {
                const char* begin = nullptr;
                const char* end = nullptr;
                cutTypeText(signature, begin, end);
                std::size_t length = 0;
                for (const char* at = begin; at != end && length + 1 < N; ++at)
                    m_text[length++] = *at;
                m_text[length] = '\0';
            }
        };
    }

    // ccTypeName<T>::name_() returns T's name, built once per type and program copy (the function-local
    // static gives the thread-safe one-time initialisation); the text lives as long as the program.
    template <typename T>
    struct ccTypeName
    {
        static const char* name_()
        {
            static const ccTypeNameDetail::Text<sizeof(__PRETTY_FUNCTION__)> s_name(__PRETTY_FUNCTION__);
            return s_name.m_text;
        }
    };
}
