// Headless windows: the message queue, closing by a close message and by SIGINT and SIGTERM.
#include "Platform/Window/pltWindow.h"

#include <gtest/gtest.h>

#include <csignal>

namespace pltWindow_test
{
    using namespace Platform;

    // Pumps every waiting message as the engine's run loop does.
    void pump()
    {
        pltMessage message{};
        while (peekMessage(&message, true))
        {
            translateMessage(&message);
            dispatchMessage(&message);
        }
    }

    TEST(pltWindow, ACloseMessageClosesOnlyItsWindowAndDestroyDropsItsMessages)
    {
        pltWindowHandle first = createWindow(u"Brasmoor");
        pltWindowHandle second = createWindow(nullptr);
        char title[16];
        EXPECT_EQ(getWindowText(first, title, sizeof(title)), 8u);
        EXPECT_STREQ(title, "Brasmoor");
        EXPECT_EQ(getWindowText(first, title, 4), 3u) << "cut to the capacity with a terminator";
        EXPECT_STREQ(title, "Bra");
        EXPECT_TRUE(isWindowActive(first));

        ASSERT_TRUE(postMessage(first, kWmClose, 0, 0));
        ASSERT_TRUE(postMessage(second, kWmChar, 'a', 0));
        pltMessage looked{};
        ASSERT_TRUE(peekMessage(&looked, false));
        EXPECT_EQ(looked.window, first);
        EXPECT_EQ(looked.message, uint32_t(kWmClose));
        EXPECT_FALSE(isWindowClosed(first)) << "looking does not deliver";

        ASSERT_TRUE(postMessage(second, kWmClose, 0, 0));
        EXPECT_TRUE(destroyWindow(second));
        pump();
        EXPECT_TRUE(isWindowClosed(first));
        EXPECT_FALSE(isWindowActive(first));
        EXPECT_FALSE(peekMessage(&looked, false));
        EXPECT_FALSE(isWindow(second));
        EXPECT_TRUE(isWindowClosed(second)) << "a window that is gone counts as closed";
        EXPECT_FALSE(postMessage(second, kWmClose, 0, 0));
        EXPECT_FALSE(destroyWindow(second));
        EXPECT_TRUE(destroyWindow(first));
    }

    TEST(pltWindow, SigintAndSigtermCloseEveryOpenWindowAtTheNextLook)
    {
        installCloseSignals();
        for (int signalNumber : {SIGINT, SIGTERM})
        {
            pltWindowHandle a = createWindow(u"a");
            pltWindowHandle b = createWindow(u"b");
            uint32_t before = closeSignalCount();
            ASSERT_EQ(raise(signalNumber), 0);
            EXPECT_EQ(closeSignalCount(), before + 1) << "the process survives and counts the signal";
            EXPECT_FALSE(isWindowClosed(a)) << "nothing happens inside the handler";
            pump();
            EXPECT_TRUE(isWindowClosed(a));
            EXPECT_TRUE(isWindowClosed(b));
            pltWindowHandle later = createWindow(u"later");
            pump();
            EXPECT_FALSE(isWindowClosed(later)) << "one signal closes the windows open when it is seen";
            destroyWindow(a);
            destroyWindow(b);
            destroyWindow(later);
        }
    }
} // namespace pltWindow_test
