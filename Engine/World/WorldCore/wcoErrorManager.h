// The engine-wide sink of the common library's error entry points: error records,
// categories derived from the reporting source file, the per-thread stack of error
// contexts and the modal error box.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <atomic>
#include <cstdint>

namespace Korrin
{
    struct KORRIN_API wcoErrorCategoryInfo
    {
        uint32_t category;
        const char* name;
        const char* colour; // '#' and eight hexadecimal digits: alpha, red, green, blue
        bool* alwaysShow;
    };

    // The record of one reported message, built on the caller's stack.
    class KORRIN_API wcoErrorInfo
    {
    public:
        static constexpr uint32_t kTimePrefixSize = 50;
        static constexpr uint32_t kMessageSize = 8192;

        void setCategory(CommonCore::ccEErrorCategory category);
        void setTimePrefix();
        void setMessage(const char* text);

        CommonCore::ccEErrorType type = CommonCore::ccEErrorType_Log0;
        const char* file = nullptr;
        wcoErrorCategoryInfo categoryInfo{};
        uint32_t line = 0;
        const char* function = nullptr;
        const char* expression = nullptr;
        char timePrefix[kTimePrefixSize] = {};
        char message[kMessageSize] = {};
        bool* showAgain = nullptr;
        bool* force = nullptr;
    };

    // One entry of a thread's context stack.
    class KORRIN_API wcoErrorContext
    {
    public:
        static constexpr uint32_t kTextSize = 8192;

        void setMessage(const char* message);
        void setFormatter(const CommonCore::ccErrorMessageFormatter* formatter);
        void clear();
        bool isValid() const { return text[0] != 0 || formatter != nullptr; }
        // The text; a formatter writes it on first use.
        const char* getMessage();

        const char* file = nullptr;
        uint32_t line = 0;
        const char* function = nullptr;
        const CommonCore::ccErrorMessageFormatter* formatter = nullptr;
        char text[kTextSize] = {};
    };

    // The error manager's message formatter: writes the engine's version text.
    class KORRIN_API wcoVersionFormatter final : public CommonCore::ccErrorMessageFormatter
    {
    public:
        static constexpr uint32_t kVersionTextSize = 32;

        // Copies the text, cut to kVersionTextSize - 1 characters; null is the empty text.
        void setVersionText(const char* text);
        const char* getVersionText() const { return m_versionText; }
        // Writes the version text into the buffer, cut to its capacity (nothing for capacity 0).
        void format(char* buffer, uint32_t capacity) const override;

    private:
        char m_versionText[kVersionTextSize] = {};
    };

    class KORRIN_API wcoErrorManager
    {
    public:
        static constexpr int kContextStackSize = 20;
        // Capacity of a log text and of a report line (at most 9215 characters and a terminator).
        static constexpr uint32_t kLogTextSize = 9216;
        static constexpr uint32_t kReportLineSize = 9216;
        // The first line of the error report, written once per process before its first line.
        static constexpr const char* kReportHeader = "FRAME;LEVEL;CATEGORY;FILE;LINE;FUNCTION;MESSAGE;CONTEXT";
        // The level column while no session manager exists to name the reporting thread's level.
        static constexpr const char* kLevelNameUnavailable = "UNABLE TO GET";

        static wcoErrorManager* s_instance;

        static void s_create();
        static void s_destroy();

        // Default of useMessageBox for a manager created later.
        static void s_setInitUseErrorMessageBox(bool use);
        static bool s_getInitUseErrorMessageBox();

        virtual ~wcoErrorManager();

        void setEnableError(bool enable) { m_enableError = enable; }
        void setUseMessageBox(bool use) { m_useMessageBox = use; }
        void setUseDebuggerBreak(bool use) { m_useDebuggerBreak = use; }
        bool getUseDebuggerBreak() const { return m_useDebuggerBreak; }
        // The report of memory still allocated when the process exits (on at construction).
        void setDumpLeaksAtExit(bool dump) { m_dumpLeaksAtExit = dump; }
        bool getDumpLeaksAtExit() const { return m_dumpLeaksAtExit; }
        int32_t getOpenMessageBoxCount() const { return m_openMessageBoxCount.load(); }
        // Installs the engine's version text into the manager's message formatter.
        void setFormatter(const char* versionText) { m_formatter.setVersionText(versionText); }
        const wcoVersionFormatter& getFormatter() const { return m_formatter; }

        // The category entry for a source file and a category value; never null. Its alwaysShow flag
        // forces the message box for that category in a tool (application type 0).
        const wcoErrorCategoryInfo* findCategoryInfo(const char* file, uint32_t category) const;
        // The same entry taken from the fixed catalogue, for a record made while no manager exists; its
        // alwaysShow is null.
        static const wcoErrorCategoryInfo* s_findDefaultCategoryInfo(const char* file, uint32_t category);

        // Reports a message of type 4 or 5: logs it, then may show the modal error box. The box is
        // considered only while the caller's flag is set and errors are enabled (assertions only with
        // debugger breaks on). In the game (application type other than 0) it shows while message boxes
        // are on; in a tool also when the record's force flag or its category's alwaysShow is set. Its
        // question is Yes/No, or Abort/Retry/Ignore when the environment asks for three buttons: Yes and
        // Ignore clear the caller's flag, Abort ends the process with exit code 1. Always 0 (continue).
        ccEErrorReturnAction handleError(wcoErrorInfo& info, bool* showAgain);

        // Logs a record of type 3, 4 or 5: its log text goes to the log manager's error writer whatever
        // the verbosity; with a verbosity above 0 also to the engine log and, as a report line, to the
        // error report (the header first, once per process). Without a log manager the text is kept for
        // it. Needs no error manager.
        static void logError(const wcoErrorInfo& info);
        // The log text: "%s\n%s(%d) [CATEGORY%d: %s] : " (time prefix, file, line, category value and
        // name), the kind word and "in function %s()", the expression, the log tag and the message, and
        // the calling thread's contexts, innermost first. Cut to the capacity.
        static void makeLogText(const wcoErrorInfo& info, const char* timePrefix, char* buffer, uint32_t capacity);
        // The report line "\n%i;%s;%s;%s;%i;%s;\"%s\";" (frame, level, category name, file, line,
        // function, message) followed by the calling thread's contexts in double quotes, innermost first
        // and separated by '|', or "NO DATA" without one. In the message and the contexts ';' and a
        // carriage return become blanks and a line feed '|'. Cut to the capacity.
        static void makeReportLine(const wcoErrorInfo& info, uint32_t frame, const char* levelName, char* buffer, uint32_t capacity);
        // "Warning", "Assertion Failed" or "ERROR", and "[WARNING] ", "[ASSERT] " or "[ERROR] ".
        static const char* s_getKindWord(CommonCore::ccEErrorType type);
        static const char* s_getLogTag(CommonCore::ccEErrorType type);

        // The calling thread's context stack.
        void pushContext(const wcoErrorContext& context);
        void popContext();
        // The calling thread's 20 entries (index 0 the outermost); count is set to 20.
        wcoErrorContext* getErrorContextsArr(int& count);
        // Index of the calling thread's top context, -1 when empty.
        int getContextTopIndex() const;

        // Records the description of the application's current graphics adapter for the error reports
        // (8-bit text); "???" when there is no current adapter, as in a headless run, which lists none.
        void recordAdapterInformation();
        const char* getAdapterInformation() const { return m_adapterInformation; }

    private:
        wcoErrorManager();
        bool shouldShowMessageBox(const wcoErrorInfo& info) const;
        void showMessageBox(wcoErrorInfo& info, bool* showAgain);

        bool m_useNotification = true;
        bool m_useMessageBox = false;
        bool m_useDebuggerBreak = true;
        bool m_enableError = true;
        bool m_dumpLeaksAtExit = true;
        std::atomic<int32_t> m_openMessageBoxCount{0};
        bool m_categoryAlwaysShow[CommonCore::ccEErrorCategory_Count] = {};
        wcoErrorCategoryInfo m_categoryInfos[CommonCore::ccEErrorCategory_Count];
        char m_adapterInformation[128] = "";
        wcoVersionFormatter m_formatter;
    };
}
