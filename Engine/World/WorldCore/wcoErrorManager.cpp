// Error manager: category catalogue, log texts and report lines, per-thread error contexts and the error box.
#include "Engine/World/WorldCore/wcoErrorManager.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Dialog/pltMessageBox.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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
            {"", "#FFECF0F1"},       {"Common", "#FFFFAB91"}, {"Engine", "#FFA5D6A7"},   {"Render", "#FF9FA8DA"}, {"Audio", "#FFCE93D8"},
            {"Physic", "#FF80CBC4"}, {"GUI", "#FF81D4FA"},    {"Gameplay", "#FFFFE082"}, {"Editor", "#FFBCAAA4"},
        };

        struct PrefixRow
        {
            const char* prefix;
            uint32_t category;
        };

        // Module prefixes of source file names (their first two or three letters) and their categories.
        constexpr PrefixRow kPrefixes[] = {
            {"cc", 1},  {"cd", 1},  {"ct", 1},  {"uan", 1}, {"uio", 1}, {"utg", 1}, {"upa", 1}, {"uph", 1}, {"urm", 1}, {"usn", 1},
            {"utt", 1}, {"uth", 1}, {"wco", 2}, {"wac", 2}, {"wga", 2}, {"wed", 2}, {"win", 2}, {"wli", 2}, {"wpa", 2}, {"wex", 2},
            {"dan", 3}, {"dex", 3}, {"din", 3}, {"dno", 3}, {"dpa", 3}, {"dre", 3}, {"dto", 3}, {"dvi", 3}, {"auc", 4}, {"aue", 4},
            {"aul", 4}, {"aum", 4}, {"aut", 4}, {"ph", 5},  {"gua", 6}, {"gum", 6}, {"aed", 2}, {"app", 2}, {"ama", 2}, {"apr", 2},
            {"awi", 2}, {"gci", 7}, {"gco", 7}, {"gui", 7}, {"gli", 7}, {"gma", 7}, {"gsc", 7}, {"gut", 7}, {"gin", 7}, {"pai", 7},
            {"pci", 7}, {"pco", 7}, {"pgm", 7}, {"pui", 7}, {"pli", 7}, {"pma", 7}, {"pqs", 7}, {"psc", 7}, {"wri", 8}, {"wrw", 8},
        };

        const PrefixRow* findPrefix(const char* key)
        {
            for (const PrefixRow& row : kPrefixes)
                if (std::strcmp(row.prefix, key) == 0)
                    return &row;
            return nullptr;
        }

        const char* bareFileName(const char* file);

        // The catalogue index for a source file and a category value.
        uint32_t resolveCategory(const char* file, uint32_t category)
        {
            if (file == nullptr || category != 0)
                return category < CommonCore::ccEErrorCategory_Count ? category : 0;
            // The bare file name's first three letters, else its first two, name the module.
            const char* bare = bareFileName(file);
            char key[4] = {};
            std::strncpy(key, bare, 3);
            const PrefixRow* row = findPrefix(key);
            if (row == nullptr)
            {
                key[2] = 0;
                row = findPrefix(key);
            }
            return row != nullptr ? row->category : 0;
        }

        // The catalogue for records made while no manager exists.
        constexpr wcoErrorCategoryInfo kDefaultCategoryInfos[CommonCore::ccEErrorCategory_Count] = {
            {0, kCategories[0].name, kCategories[0].colour, nullptr}, {1, kCategories[1].name, kCategories[1].colour, nullptr},
            {2, kCategories[2].name, kCategories[2].colour, nullptr}, {3, kCategories[3].name, kCategories[3].colour, nullptr},
            {4, kCategories[4].name, kCategories[4].colour, nullptr}, {5, kCategories[5].name, kCategories[5].colour, nullptr},
            {6, kCategories[6].name, kCategories[6].colour, nullptr}, {7, kCategories[7].name, kCategories[7].colour, nullptr},
            {8, kCategories[8].name, kCategories[8].colour, nullptr},
        };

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
        // The error report's header goes out once per process, before its first line.
        std::atomic<bool> s_reportHeaderWritten{false};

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

        // Appends the text with ';' and carriage returns made blanks and line feeds made '|', so that it
        // stays one field of one report line.
        void appendCleaned(char* buffer, std::size_t capacity, const char* text)
        {
            std::size_t used = std::strlen(buffer);
            for (; text != nullptr && *text != 0 && used + 1 < capacity; ++text)
                buffer[used++] = *text == ';' || *text == '\r' ? ' ' : *text == '\n' ? '|' : *text;
            buffer[used] = 0;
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
        else
            categoryInfo = *wcoErrorManager::s_findDefaultCategoryInfo(file, category);
    }

    void wcoErrorInfo::setTimePrefix()
    {
        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->makeTimePrefix(timePrefix, kTimePrefixSize, true);
    }

    void wcoErrorInfo::setMessage(const char* text) { std::snprintf(message, kMessageSize, "%s", text ? text : ""); }

    // ---- wcoErrorContext ----

    void wcoVersionFormatter::setVersionText(const char* text) { std::snprintf(m_versionText, kVersionTextSize, "%s", text ? text : ""); }

    void wcoVersionFormatter::format(char* buffer, uint32_t capacity) const
    {
        if (buffer != nullptr && capacity != 0)
            std::snprintf(buffer, capacity, "%s", m_versionText);
    }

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
        return &m_categoryInfos[resolveCategory(file, category)];
    }

    const wcoErrorCategoryInfo* wcoErrorManager::s_findDefaultCategoryInfo(const char* file, uint32_t category)
    {
        return &kDefaultCategoryInfos[resolveCategory(file, category)];
    }

    const char* wcoErrorManager::s_getKindWord(CommonCore::ccEErrorType type)
    {
        switch (type)
        {
        case CommonCore::ccEErrorType_Warning:
            return "Warning";
        case CommonCore::ccEErrorType_Assert:
            return "Assertion Failed";
        default:
            return "ERROR";
        }
    }

    const char* wcoErrorManager::s_getLogTag(CommonCore::ccEErrorType type)
    {
        switch (type)
        {
        case CommonCore::ccEErrorType_Warning:
            return "[WARNING] ";
        case CommonCore::ccEErrorType_Assert:
            return "[ASSERT] ";
        default:
            return "[ERROR] ";
        }
    }

    void wcoErrorManager::makeLogText(const wcoErrorInfo& info, const char* timePrefix, char* buffer, uint32_t capacity)
    {
        if (buffer == nullptr || capacity == 0)
            return;
        buffer[0] = 0;
        const char* categoryName = info.categoryInfo.name != nullptr ? info.categoryInfo.name : "";
        appendf(buffer, capacity, "%s\n%s(%d) [CATEGORY%d: %s] : ", timePrefix != nullptr ? timePrefix : "",
                info.file != nullptr ? info.file : "", static_cast<int>(info.line), static_cast<int>(info.categoryInfo.category),
                categoryName);
        appendf(buffer, capacity, "%s in function %s()\n\n", s_getKindWord(info.type), info.function != nullptr ? info.function : "");
        if (info.expression != nullptr)
            appendf(buffer, capacity, "Expression: %s\n", info.expression);
        appendf(buffer, capacity, "%s%s\n", s_getLogTag(info.type), info.message);
        ContextStack& stack = threadContexts();
        if (stack.top >= 0)
        {
            appendf(buffer, capacity, "Context:\n");
            for (int i = kContextStackSize - 1; i >= 0; --i)
                if (stack.entries[i].isValid())
                    appendf(buffer, capacity, "%s\n", stack.entries[i].getMessage());
        }
        appendf(buffer, capacity, "\n");
    }

    void wcoErrorManager::makeReportLine(const wcoErrorInfo& info, uint32_t frame, const char* levelName, char* buffer, uint32_t capacity)
    {
        if (buffer == nullptr || capacity == 0)
            return;
        buffer[0] = 0;
        appendf(buffer, capacity, "\n%i;%s;%s;%s;%i;%s;\"", static_cast<int>(frame), levelName != nullptr ? levelName : "",
                info.categoryInfo.name != nullptr ? info.categoryInfo.name : "", info.file != nullptr ? info.file : "",
                static_cast<int>(info.line), info.function != nullptr ? info.function : "");
        appendCleaned(buffer, capacity, info.message);
        appendf(buffer, capacity, "\";");
        ContextStack& stack = threadContexts();
        if (stack.top < 0)
        {
            appendf(buffer, capacity, "NO DATA");
            return;
        }
        bool first = true;
        for (int i = kContextStackSize - 1; i >= 0; --i)
        {
            if (!stack.entries[i].isValid())
                continue;
            appendf(buffer, capacity, first ? "\"" : "|\"");
            appendCleaned(buffer, capacity, stack.entries[i].getMessage());
            appendf(buffer, capacity, "\"");
            first = false;
        }
    }

    void wcoErrorManager::logError(const wcoErrorInfo& info)
    {
        char text[kLogTextSize];
        wcoLogManager* log = wcoLogManager::s_instance;
        if (log == nullptr)
        {
            // Kept without its time prefix: the log manager adds its own when it starts.
            makeLogText(info, "", text, kLogTextSize);
            wcoLogManager::s_keepEarlyReport(text);
            return;
        }
        char prefix[wcoErrorInfo::kTimePrefixSize];
        log->makeTimePrefix(prefix, wcoErrorInfo::kTimePrefixSize, false);
        makeLogText(info, prefix, text, kLogTextSize);
        // Warnings and errors always reach the error writer; the log channels follow the verbosity.
        log->writeError(text);
        if (log->getVerbosity() == 0)
            return;
        log->writeText(text, 0);
        if (!s_reportHeaderWritten.exchange(true))
            log->writeText(kReportHeader, 3);
        makeReportLine(info, log->getFrameNumber(), kLevelNameUnavailable, text, kReportLineSize);
        log->writeText(text, 3);
    }

    bool wcoErrorManager::shouldShowMessageBox(const wcoErrorInfo& info) const
    {
        if (m_useMessageBox)
            return true;
        // The game shows boxes only while they are on; a tool also when the caller or the category asks.
        if (CommonCore::getApplicationType() != CommonCore::ccEApplicationType_Tool)
            return false;
        if (info.force != nullptr && *info.force)
            return true;
        uint32_t category = info.categoryInfo.category;
        return category < CommonCore::ccEErrorCategory_Count && m_categoryAlwaysShow[category];
    }

    ccEErrorReturnAction wcoErrorManager::handleError(wcoErrorInfo& info, bool* showAgain)
    {
        logError(info);
        if (showAgain == nullptr || !*showAgain || !m_enableError)
            return ccEErrorReturnAction_Continue;
        if (info.type == CommonCore::ccEErrorType_Assert && !m_useDebuggerBreak)
            return ccEErrorReturnAction_Continue;
        if (shouldShowMessageBox(info))
            showMessageBox(info, showAgain);
        return ccEErrorReturnAction_Continue;
    }

    void wcoErrorManager::showMessageBox(wcoErrorInfo& info, bool* showAgain)
    {
        constexpr std::size_t kBodySize = 9216;
        constexpr std::size_t kTitleSize = 50;
        const char* categoryName = info.categoryInfo.name ? info.categoryInfo.name : "";
        bool threeButtons = amaEnvironment::s_instance != nullptr && amaEnvironment::s_instance->isThreeButtonMessageBox();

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
        if (threeButtons)
            appendf(body, kBodySize, "\n\nAbort to exit, Retry to continue, Ignore to skip similar messages.");
        else
            appendf(body, kBodySize, "\n\nWould you like to to ignore similar messages?");

        uint32_t style = threeButtons ? Platform::kMbAbortRetryIgnore : Platform::kMbYesNo;
        style |= 0x2000 /* task modal */ | 0x10000 /* foreground */ | 0x100 /* second button default */;
        style |= info.type == CommonCore::ccEErrorType_Error ? Platform::kMbIconError : Platform::kMbIconExclamation;

        m_openMessageBoxCount.fetch_add(1);
        int32_t answer = Platform::showMessageBox(body, title, style);
        m_openMessageBoxCount.fetch_sub(1);

        if (threeButtons)
        {
            // Abort ends the process at once: no exit handler or destructor runs.
            if (answer == Platform::kIdAbort)
                std::_Exit(1);
            if (answer == Platform::kIdIgnore)
                *showAgain = false;
            return;
        }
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

    void wcoErrorManager::recordAdapterInformation()
    {
        // The headless render device has no adapter list: no current adapter.
        std::snprintf(m_adapterInformation, sizeof(m_adapterInformation), "%s", "???");
    }
}
