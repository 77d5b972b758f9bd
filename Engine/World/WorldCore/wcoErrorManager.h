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
        const char* colour;  // '#' and eight hexadecimal digits: alpha, red, green, blue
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

    class KORRIN_API wcoErrorManager
    {
    public:
        static constexpr int kContextStackSize = 20;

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
        int32_t getOpenMessageBoxCount() const { return m_openMessageBoxCount.load(); }

        // The category entry for a source file and a category value; never null.
        const wcoErrorCategoryInfo* findCategoryInfo(const char* file, uint32_t category) const;

        // Reports a message of type 4 or 5 and may show the modal error box; always 0 (continue).
        ccEErrorReturnAction handleError(wcoErrorInfo& info, bool* showAgain);

        // The calling thread's context stack.
        void pushContext(const wcoErrorContext& context);
        void popContext();
        // The calling thread's 20 entries (index 0 the outermost); count is set to 20.
        wcoErrorContext* getErrorContextsArr(int& count);
        // Index of the calling thread's top context, -1 when empty.
        int getContextTopIndex() const;

    private:
        wcoErrorManager();
        void showMessageBox(wcoErrorInfo& info, bool* showAgain);

        bool m_useNotification = true;
        bool m_useMessageBox = false;
        bool m_useDebuggerBreak = true;
        bool m_enableError = true;
        std::atomic<int32_t> m_openMessageBoxCount{0};
        bool m_categoryAlwaysShow[CommonCore::ccEErrorCategory_Count] = {};
        wcoErrorCategoryInfo m_categoryInfos[CommonCore::ccEErrorCategory_Count];
    };
}
