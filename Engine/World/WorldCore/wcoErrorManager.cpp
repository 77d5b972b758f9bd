// Error manager: category catalogue, per-thread error contexts and the error box.
#include "Engine/World/WorldCore/wcoErrorManager.h"

#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Dialog/pltMessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Korrin
{
    namespace
    {
        struct CategoryRow
        {
            const char* name;
            const char* colour;
        };

        constexpr CategoryRow kCategories[CommonCore::ccEErrorCategory_Count] = {
            {"", "#FFECF0F1"},         {"Common", "#FFFFAB91"}, {"Engine", "#FFA5D6A7"},
            {"Render", "#FF9FA8DA"},   {"Audio", "#FFCE93D8"},  {"Physic", "#FF80CBC4"},
            {"GUI", "#FF81D4FA"},      {"Gameplay", "#FFFFE082"}, {"Editor", "#FFBCAAA4"},
        };

        struct PrefixRow
        {
            const char* prefix;
            uint32_t category;
        };

        // Module prefixes of source file names (their first two or three letters) and their categories.
        constexpr PrefixRow kPrefixes[] = {
            {"cc", 1},  {"cd", 1},  {"ct", 1},  {"uan", 1}, {"uio", 1}, {"utg", 1}, {"upa", 1}, {"uph", 1},
            {"urm", 1}, {"usn", 1}, {"utt", 1}, {"uth", 1}, {"wco", 2}, {"wac", 2}, {"wga", 2}, {"wed", 2},
            {"win", 2}, {"wli", 2}, {"wpa", 2}, {"wex", 2}, {"dan", 3}, {"dex", 3}, {"din", 3}, {"dno", 3},
            {"dpa", 3}, {"dre", 3}, {"dto", 3}, {"dvi", 3}, {"auc", 4}, {"aue", 4}, {"aul", 4}, {"aum", 4},
            {"aut", 4}, {"ph", 5},  {"gua", 6}, {"gum", 6}, {"aed", 2}, {"app", 2}, {"ama", 2}, {"apr", 2},
            {"awi", 2}, {"gci", 7}, {"gco", 7}, {"gui", 7}, {"gli", 7}, {"gma", 7}, {"gsc", 7}, {"gut", 7},
            {"gin", 7}, {"pai", 7}, {"pci", 7}, {"pco", 7}, {"pgm", 7}, {"pui", 7}, {"pli", 7}, {"pma", 7},
            {"pqs", 7}, {"psc", 7}, {"wri", 8}, {"wrw", 8},
        };

        const PrefixRow* findPrefix(const char* key)
        {
            for (const PrefixRow& row : kPrefixes)
                if (std::strcmp(row.prefix, key) == 0)
                    return &row;
            return nullptr;
        }

        struct ContextStack
        {
            ContextStack()
            {
                for (wcoErrorContext& c : entries)
                    c.clear();
            }
            wcoErrorContext entries[wcoErrorManager::kContextStackSize];
            int top = -1;
        };

        ContextStack& threadContexts()
        {
            thread_local ContextStack t_stack;
            return t_stack;
        }

        bool s_initUseMessageBox = false;

        // Appends printf-style text to a fixed buffer, cutting at its end.
        void appendf(char* buffer, std::size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
        void appendf(char* buffer, std::size_t capacity, const char* format, ...)
        {
            std::size_t used = std::strlen(buffer);
            if (used + 1 >= capacity)
                return;
            va_list args;
            va_start(args, format);
            std::vsnprintf(buffer + used, capacity - used, format, args);
            va_end(args);
        }

        const char* bareFileName(const char* file)
        {
            const char* bare = file;
            for (const char* p = file; *p; ++p)
                if (*p == '/' || *p == '\\')
                    bare = p + 1;
            return bare;
        }

        const char* titleWord(CommonCore::ccEErrorType type)
        {
            switch (type)
            {
            case CommonCore::ccEErrorType_Warning:
                return "Warning";
            case CommonCore::ccEErrorType_Assert:
                return "Assertion Failed";
            default:
                return "Application Error";
            }
        }
    }

    // ---- wcoErrorInfo ----

    void wcoErrorInfo::setCategory(CommonCore::ccEErrorCategory category)
    {
        if (wcoErrorManager::s_instance != nullptr)
            categoryInfo = *wcoErrorManager::s_instance->findCategoryInfo(file, category);
    }

    void wcoErrorInfo::setTimePrefix()
    {
        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->makeTimePrefix(timePrefix, kTimePrefixSize, true);
    }

    void wcoErrorInfo::setMessage(const char* text)
    {
        std::snprintf(message, kMessageSize, "%s", text ? text : "");
    }

    // ---- wcoErrorContext ----

    void wcoErrorContext::setMessage(const char* message) { std::snprintf(text, kTextSize, "%s", message ? message : ""); }

    void wcoErrorContext::setFormatter(const CommonCore::ccErrorMessageFormatter* f)
    {
        formatter = f;
        text[0] = 0;
    }

    void wcoErrorContext::clear()
    {
        file = nullptr;
        line = 0;
        function = nullptr;
        formatter = nullptr;
        text[0] = 0;
    }

    const char* wcoErrorContext::getMessage()
    {
        if (formatter != nullptr && text[0] == 0)
        {
            formatter->format(text, kTextSize);
            text[kTextSize - 1] = 0;
        }
        return text;
    }

    // ---- wcoErrorManager ----

    wcoErrorManager* wcoErrorManager::s_instance = nullptr;

    void wcoErrorManager::s_setInitUseErrorMessageBox(bool use) { s_initUseMessageBox = use; }
    bool wcoErrorManager::s_getInitUseErrorMessageBox() { return s_initUseMessageBox; }

    wcoErrorManager::wcoErrorManager() : m_useMessageBox(s_initUseMessageBox)
    {
        for (uint32_t i = 0; i < CommonCore::ccEErrorCategory_Count; ++i)
            m_categoryInfos[i] = {i, kCategories[i].name, kCategories[i].colour, &m_categoryAlwaysShow[i]};
    }

    wcoErrorManager::~wcoErrorManager() = default;

    void wcoErrorManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new wcoErrorManager();
    }

    void wcoErrorManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    const wcoErrorCategoryInfo* wcoErrorManager::findCategoryInfo(const char* file, uint32_t category) const
    {
        if (file == nullptr || category != 0)
            return category < CommonCore::ccEErrorCategory_Count ? &m_categoryInfos[category] : &m_categoryInfos[0];

        const char* bare = bareFileName(file);
        char key[4] = {};
        std::strncpy(key, bare, 3);
        const PrefixRow* row = findPrefix(key);
        if (row == nullptr)
        {
            key[2] = 0;
            row = findPrefix(key);
        }
        return row != nullptr ? &m_categoryInfos[row->category] : &m_categoryInfos[0];
    }

    ccEErrorReturnAction wcoErrorManager::handleError(wcoErrorInfo& info, bool* showAgain)
    {
        if (showAgain == nullptr || !*showAgain || !m_enableError)
            return ccEErrorReturnAction_Continue;
        if (info.type == CommonCore::ccEErrorType_Assert && !m_useDebuggerBreak)
            return ccEErrorReturnAction_Continue;
        // The game application shows the box only while message boxes are on.
        if (m_useMessageBox)
            showMessageBox(info, showAgain);
        return ccEErrorReturnAction_Continue;
    }

    void wcoErrorManager::showMessageBox(wcoErrorInfo& info, bool* showAgain)
    {
        constexpr std::size_t kBodySize = 9216;
        constexpr std::size_t kTitleSize = 50;
        const char* categoryName = info.categoryInfo.name ? info.categoryInfo.name : "";

        char title[kTitleSize] = {};
        std::snprintf(title, kTitleSize, "%s ( %s )", titleWord(info.type), categoryName);

        static thread_local char body[kBodySize];
        body[0] = 0;
        appendf(body, kBodySize, "                    ########   %s   ########", categoryName);
        appendf(body, kBodySize, "\n\nDescription:");
        appendf(body, kBodySize, "\n************");
        appendf(body, kBodySize, "\n%s", info.message);
        ContextStack& stack = threadContexts();
        if (stack.top >= 0)
        {
            appendf(body, kBodySize, "\n\n");
            appendf(body, kBodySize, "\nContext Information:");
            appendf(body, kBodySize, "\n*********************");
            for (int i = kContextStackSize - 1; i >= 0; --i)
                if (stack.entries[i].isValid())
                    appendf(body, kBodySize, "\n%s", stack.entries[i].getMessage());
        }
        appendf(body, kBodySize, "\n\n\nTechnical Details:");
        appendf(body, kBodySize, "\n*****************");
        appendf(body, kBodySize, "\n%s(%d)\n%s()", bareFileName(info.file ? info.file : ""), static_cast<int>(info.line),
                info.function ? info.function : "");
        if (info.expression != nullptr)
            appendf(body, kBodySize, "\n\nExpression: %s", info.expression);
        appendf(body, kBodySize, "\n\n");
        appendf(body, kBodySize, "\n\nWould you like to to ignore similar messages?");

        uint32_t style = Platform::kMbYesNo | 0x2000 /* task modal */ | 0x10000 /* foreground */ | 0x100 /* second button default */;
        style |= info.type == CommonCore::ccEErrorType_Error ? Platform::kMbIconError : Platform::kMbIconExclamation;

        m_openMessageBoxCount.fetch_add(1);
        int32_t answer = Platform::showMessageBox(body, title, style);
        m_openMessageBoxCount.fetch_sub(1);

        if (answer == Platform::kIdYes)
            *showAgain = false;
    }

    void wcoErrorManager::pushContext(const wcoErrorContext& context)
    {
        ContextStack& stack = threadContexts();
        if (stack.top >= kContextStackSize - 1)
            return;
        ++stack.top;
        wcoErrorContext& entry = stack.entries[stack.top];
        entry.file = context.file;
        entry.line = context.line;
        entry.function = context.function;
        entry.formatter = context.formatter;
        entry.text[0] = 0;
        if (context.formatter == nullptr)
            std::memcpy(entry.text, context.text, sizeof(entry.text));
    }

    void wcoErrorManager::popContext()
    {
        ContextStack& stack = threadContexts();
        if (stack.top < 0)
            return;
        stack.entries[stack.top].clear();
        --stack.top;
    }

    wcoErrorContext* wcoErrorManager::getErrorContextsArr(int& count)
    {
        count = kContextStackSize;
        return threadContexts().entries;
    }

    int wcoErrorManager::getContextTopIndex() const { return threadContexts().top; }
}
