// The localisation manager's language registration, current language and key-check report.
#include "Engine/World/WorldCore/wcoLocManager.h"

#include <gtest/gtest.h>

namespace wcoLocManager_test
{
    using namespace Korrin;

    TEST(wcoLocManager, LanguagesRegisterOnceAndTheCurrentOneIsUnique)
    {
        wcoLocManager* loc = wcoLocManager::s_create();
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(wcoLocManager::s_create(), loc);
        loc->setLanguageCount(3);
        EXPECT_EQ(loc->getLanguageCount(), 0u);
        EXPECT_STREQ(loc->getCurrentLanguage(), "");

        EXPECT_FALSE(loc->registerLanguage(nullptr, true, true));
        EXPECT_FALSE(loc->registerLanguage("", true, true));
        EXPECT_TRUE(loc->registerLanguage("eng", true, true));
        EXPECT_TRUE(loc->registerLanguage("fre", false, false));
        EXPECT_TRUE(loc->registerLanguage("ger", false, true));
        EXPECT_EQ(loc->getLanguageCount(), 3u);
        EXPECT_STREQ(loc->getCurrentLanguage(), "eng");

        // Registering a code again updates its flags, and a new current one takes over.
        EXPECT_TRUE(loc->registerLanguage("fre", true, true));
        EXPECT_EQ(loc->getLanguageCount(), 3u);
        EXPECT_STREQ(loc->getCurrentLanguage(), "fre");
        EXPECT_FALSE(loc->getLanguage(0)->current);
        EXPECT_TRUE(loc->getLanguage(1)->current);
        EXPECT_TRUE(loc->getLanguage(1)->available);
        EXPECT_EQ(loc->getLanguage(3), nullptr);

        EXPECT_FALSE(loc->setCurrentLanguage("ita"));
        EXPECT_STREQ(loc->getCurrentLanguage(), "fre");
        wcoLocManager::s_destroy();
        EXPECT_EQ(wcoLocManager::s_instance, nullptr);
    }

    TEST(wcoLocManager, KeyCheckCountsTheAvailableLanguages)
    {
        wcoLocManager* loc = wcoLocManager::s_create();
        loc->registerLanguage("eng", true, true);
        loc->registerLanguage("fre", false, false);
        loc->registerLanguage("ger", false, true);
        const wcoLocCheckReport report = loc->checkKeys();
        EXPECT_EQ(report.languagesChecked, 2u);
        EXPECT_EQ(report.keysChecked, 0u);
        EXPECT_EQ(report.missingTexts, 0u);
        wcoLocManager::s_destroy();
    }
}
