// The application object's construction and destruction: what the constructor sets up before and
// after the environment, and what the destructor takes down again.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Sound/SoundMain/smaRandomSoundBankItem.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "EnginePC/amaEnvironmentPC.h"
#include "Platform/Shell/pltShellFolder.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace amaGameApplicationConstruction_test
{
    using Korrin::amaGameApplication;

    // An application constructed in a run folder and documents folder of the test's own, deleted by
    // the test or at the end.
    class Construction : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            setenv(Platform::kDocumentsOverrideVariable, m_documents.path().c_str(), 1);
            char here[4096];
            ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
            m_previousFolder = here;
            ASSERT_EQ(chdir(m_run.path().c_str()), 0);
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            Korrin::amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
        }

        void TearDown() override
        {
            destroy();
            EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
            unsetenv(Platform::kDocumentsOverrideVariable);
        }

        void construct()
        {
            CommonCore::ccVector<CommonCore::ccString> arguments;
            m_application = new amaGameApplication(arguments);
        }

        void destroy()
        {
            delete m_application;
            m_application = nullptr;
        }

        amaGameApplication* m_application = nullptr;
        uioTestFolder m_documents;
        uioTestFolder m_run;
        std::string m_previousFolder;
    };

    TEST_F(Construction, SetsUpErrorHandlingMemoryAccountingAndTheEnvironmentInOrder)
    {
        construct();
        const uint32_t thread = DAZE::DAZEOS::getCurrentThreadID();
        EXPECT_EQ(g_mainThreadID, thread);
        EXPECT_EQ(g_renderThreadID, thread);
        EXPECT_EQ(g_audioThreadID, thread);
        EXPECT_EQ(amaGameApplication::s_getInstance(), m_application);

        EXPECT_TRUE(Korrin::wcoCrashReport::s_isInstalled());
        EXPECT_NE(DAZE::PMemoryManager::s_get(), nullptr);
        EXPECT_TRUE(DAZE::PMemoryManager::s_isExitHandlerRegistered());
        auto* environment = dynamic_cast<Korrin::amaEnvironmentPC*>(Korrin::amaEnvironment::s_instance);
        ASSERT_NE(environment, nullptr);
        ASSERT_NE(Korrin::wcoLogManager::s_instance, nullptr);
        ASSERT_NE(Korrin::wcoErrorManager::s_instance, nullptr);

        // The log-file names were made before the environment, which took them: program name, then
        // _dd-mm-yy_hh-mm-ss.
        const std::string prefix = Korrin::amaEnvironmentPC::s_getCreatedSessionPrefix();
        EXPECT_EQ(std::string(environment->getSessionPrefix().c_str()), prefix);
        const std::size_t stamp = std::strlen("_dd-mm-yy_hh-mm-ss");
        ASSERT_GT(prefix.size(), stamp);
        const std::string when = prefix.substr(prefix.size() - stamp);
        for (std::size_t i : {0u, 3u, 6u, 9u, 12u, 15u})
            EXPECT_EQ(when[i], i == 0 || i == 9 ? '_' : '-') << when;
    }

    TEST_F(Construction, InstallsTheVersionTextIntoTheErrorMessageFormatter)
    {
        construct();
        ASSERT_NE(Korrin::wcoErrorManager::s_instance, nullptr);
        const Korrin::wcoVersionFormatter& formatter = Korrin::wcoErrorManager::s_instance->getFormatter();
        EXPECT_STREQ(formatter.getVersionText(), "0.01.7596");

        struct Case
        {
            uint32_t capacity;
            const char* expected;
        };
        for (const Case& c : {Case{16, "0.01.7596"}, Case{10, "0.01.7596"}, Case{5, "0.01"}, Case{1, ""}})
        {
            char buffer[16];
            std::memset(buffer, 'x', sizeof(buffer));
            const CommonCore::ccErrorMessageFormatter& asFormatter = formatter;
            asFormatter.format(buffer, c.capacity);
            EXPECT_STREQ(buffer, c.expected) << c.capacity;
        }
        char untouched[2] = {'x', 0};
        formatter.format(untouched, 0);
        EXPECT_EQ(untouched[0], 'x') << "a buffer of capacity 0 is not written";
    }

    TEST_F(Construction, OrdersTheRandomSoundItemAfterItsSiblings)
    {
        construct();
        // Already on the placed-last list: a second entry is refused.
        EXPECT_FALSE(DAZE::PElement::addPlacedLast(&Korrin::smaRandomSoundBankItem::s_element));
    }

    TEST_F(Construction, TheDestructorTakesDownWhatTheConstructorMade)
    {
        construct();
        destroy();
        EXPECT_EQ(amaGameApplication::s_getInstance(), nullptr);
        EXPECT_EQ(Korrin::wcoErrorManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wcoLogManager::s_instance, nullptr);
        EXPECT_FALSE(Korrin::wcoCrashReport::s_isInstalled());
        EXPECT_EQ(Korrin::amaEnvironment::s_instance, nullptr);
        EXPECT_FALSE(DAZE::PMemoryManager::s_isExitHandlerRegistered()) << "the exit registration is withdrawn";
        EXPECT_NE(DAZE::PMemoryManager::s_get(), nullptr) << "blocks of the scene core stay valid until the process ends";

        // A second application sets everything up again.
        construct();
        EXPECT_TRUE(Korrin::wcoCrashReport::s_isInstalled());
        EXPECT_TRUE(DAZE::PMemoryManager::s_isExitHandlerRegistered());
        EXPECT_NE(Korrin::amaEnvironment::s_instance, nullptr);
    }

    TEST(RandomSoundBankItem, IsRegisteredAsASceneObjectWithItsNineAttributes)
    {
        const DAZE::PElement& element = Korrin::smaRandomSoundBankItem::s_element;
        EXPECT_EQ(DAZE::PElement::tokeniseElement("RANDOMSOUNDBANKITEM"), &element);
        EXPECT_EQ(element.getParent(), &DAZE::PObject::s_element);
        EXPECT_NE(element.getFactory(), nullptr);
        EXPECT_EQ(element.getClassSize(), sizeof(Korrin::smaRandomSoundBankItem));
        const char* names[] = {"minDelay",      "maxDelay",      "overlapSounds",   "spawnRadiusMin", "spawnRadiusMax",
                               "spawnAngleMin", "spawnAngleMax", "nightDayChannel", "soundEntryCount"};
        const uint32_t types[] = {DAZE::PAT_FLOAT, DAZE::PAT_FLOAT, DAZE::PAT_INT32, DAZE::PAT_FLOAT, DAZE::PAT_FLOAT,
                                  DAZE::PAT_FLOAT, DAZE::PAT_FLOAT, DAZE::PAT_INT32, DAZE::PAT_INT32};
        ASSERT_EQ(element.getAttributeCount(), 9);
        for (int32_t i = 0; i < 9; ++i)
        {
            EXPECT_STREQ(element.getAttributes()[i].name, names[i]);
            EXPECT_EQ(element.getAttributes()[i].type, types[i]) << names[i];
            EXPECT_NE(Korrin::smaRandomSoundBankItem::s_attributeIds[i], 0) << names[i];
        }
    }
}
