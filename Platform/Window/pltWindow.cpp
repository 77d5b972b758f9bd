// Headless windows and the process's message queue.
#include "Platform/Window/pltWindow.h"

#include <atomic>
#include <csignal>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>

namespace Platform
{
    namespace
    {
        struct Window
        {
            std::u16string title;
            bool closed = false;
            bool active = true;
        };

        struct State
        {
            std::mutex lock;
            std::unordered_set<Window*> windows;
            std::deque<pltMessage> queue;
            uint32_t created = 0;
            uint32_t dispatched = 0;
        };

        State& state()
        {
            static State* s_state = new State; // outlives every static destructor that may still pump
            return *s_state;
        }

        // Written by the signal handler: a lock-free counter is all a handler may touch.
        std::atomic<uint32_t> s_pendingCloseSignals{0};
        std::atomic<uint32_t> s_closeSignals{0};
        static_assert(std::atomic<uint32_t>::is_always_lock_free);

        void onCloseSignal(int)
        {
            s_pendingCloseSignals.fetch_add(1, std::memory_order_relaxed);
            s_closeSignals.fetch_add(1, std::memory_order_relaxed);
        }

        Window* find(State& s, pltWindowHandle handle)
        {
            auto* window = static_cast<Window*>(handle);
            return s.windows.count(window) != 0 ? window : nullptr;
        }
    }

    pltWindowHandle createWindow(const char16_t* title)
    {
        // Closing by signal comes with the first window.
        static const bool s_signalsInstalled = (installCloseSignals(), true);
        (void)s_signalsInstalled;
        State& s = state();
        auto* window = new Window;
        if (title != nullptr)
            window->title = title;
        std::lock_guard<std::mutex> guard(s.lock);
        s.windows.insert(window);
        ++s.created;
        return window;
    }

    bool destroyWindow(pltWindowHandle handle)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(s, handle);
        if (window == nullptr)
            return false;
        s.windows.erase(window);
        std::erase_if(s.queue, [handle](const pltMessage& m) { return m.window == handle; });
        delete window;
        return true;
    }

    bool isWindow(pltWindowHandle handle)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return find(s, handle) != nullptr;
    }

    bool isWindowClosed(pltWindowHandle handle)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(s, handle);
        return window == nullptr || window->closed;
    }

    bool isWindowActive(pltWindowHandle handle)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(s, handle);
        return window != nullptr && window->active && !window->closed;
    }

    bool setWindowText(pltWindowHandle handle, const char16_t* title)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(s, handle);
        if (window == nullptr)
            return false;
        window->title = title != nullptr ? title : u"";
        return true;
    }

    uint32_t getWindowText(pltWindowHandle handle, char* buffer, uint32_t capacity)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        Window* window = find(s, handle);
        if (window == nullptr || buffer == nullptr || capacity == 0)
        {
            if (buffer != nullptr && capacity != 0)
                buffer[0] = 0;
            return 0;
        }
        uint32_t count = 0;
        for (char16_t unit : window->title)
        {
            if (count + 1 >= capacity)
                break;
            buffer[count++] = unit < 128 ? static_cast<char>(unit) : '?';
        }
        buffer[count] = 0;
        return count;
    }

    bool postMessage(pltWindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (handle != nullptr && find(s, handle) == nullptr)
            return false;
        s.queue.push_back(pltMessage{handle, message, wParam, lParam});
        return true;
    }

    bool peekMessage(pltMessage* message, bool remove)
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s_pendingCloseSignals.exchange(0, std::memory_order_relaxed) != 0)
            for (Window* window : s.windows)
                if (!window->closed)
                    s.queue.push_back(pltMessage{window, kWmClose, 0, 0});
        if (s.queue.empty())
            return false;
        if (message != nullptr)
            *message = s.queue.front();
        if (remove)
            s.queue.pop_front();
        return true;
    }

    bool translateMessage(const pltMessage*) { return false; }

    int64_t dispatchMessage(const pltMessage* message)
    {
        if (message == nullptr)
            return 0;
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.dispatched;
        Window* window = find(s, message->window);
        if (window != nullptr && message->message == kWmClose)
        {
            window->closed = true;
            window->active = false;
        }
        return 0;
    }

    void installCloseSignals()
    {
        struct sigaction action = {};
        action.sa_handler = onCloseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    uint32_t closeSignalCount() { return s_closeSignals.load(std::memory_order_relaxed); }

    uint32_t createdWindowCount()
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return s.created;
    }

    uint32_t dispatchedMessageCount()
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return s.dispatched;
    }
}
