// Headless message boxes: printed to the error output, answered by the installed responder.
#include "Platform/Dialog/pltMessageBox.h"

#include "Platform/Dialog/pltErrorOutput.h"

#include <atomic>
#include <mutex>

namespace Platform
{
    namespace
    {
        std::mutex s_lock;
        MessageBoxRequest s_last;
        std::atomic<uint32_t> s_count{0};
        std::atomic<MessageBoxResponder> s_responder{nullptr};
    }

    int32_t showMessageBox(const char* text, const char* title, uint32_t style)
    {
        MessageBoxRequest request;
        request.text = text ? text : "";
        request.title = title ? title : "";
        request.style = style;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            s_last = request;
        }
        s_count.fetch_add(1);

        MessageBoxResponder responder = s_responder.load();
        if (responder != nullptr)
            return responder(request);

        std::string shown = "[" + request.title + "] " + request.text + "\n";
        writeErrorOutput(shown.c_str());
        return kIdNotShown;
    }

    MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder) { return s_responder.exchange(responder); }

    MessageBoxRequest lastMessageBoxRequest()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_last;
    }

    uint32_t messageBoxRequestCount() { return s_count.load(); }
}
