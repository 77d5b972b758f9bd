// The common library's own formatting functions over the per-thread message buffer.
#include "Common/CommonCore/ccCommon.h"

#include <cstdio>

namespace CommonCore
{
    namespace
    {
        thread_local char t_messageBuffer[kErrorMessageBufferSize];

        const char* formatInto(const char* format, va_list args)
        {
            int written = std::vsnprintf(t_messageBuffer, sizeof(t_messageBuffer), format ? format : "", args);
            if (written < 0)
                t_messageBuffer[0] = 0;
            return t_messageBuffer;
        }

        // A box that answers with a value outside the known results counts as OK.
        ccEDialogResult sanitiseResult(ccEDialogResult result)
        {
            return static_cast<uint32_t>(result) <= ccEDialogResult_No ? result : ccEDialogResult_OK;
        }
    }

    const char* formatErrorMessageV(const char* format, va_list args) { return formatInto(format, args); }

    const char* formatErrorMessage(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const char* text = formatInto(format, args);
        va_end(args);
        return text;
    }

    ccEDialogResult CC_EDITOR_MESSAGE_BOX_CAT(ccEErrorCategory category, ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon,
                                              const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const char* text = formatInto(format, args);
        va_end(args);
        return sanitiseResult(editorMessageBox(text, category, buttons, icon));
    }

    ccEDialogResult CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const char* text = formatInto(format, args);
        va_end(args);
        return sanitiseResult(editorMessageBox(text, ccEErrorCategory_None, buttons, icon));
    }
}
