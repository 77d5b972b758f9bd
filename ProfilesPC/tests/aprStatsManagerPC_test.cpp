// The statistics managers of the PC layer: the class by store kind, the survey record and the reports
// that reach the test store plug-in.
#include "ProfilesPC/aprStatsManagerPC.h"

#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"
#include "ProfilesPC/tests/store/aprTestStoreHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>

namespace aprStatsManagerPC_test
{
    using namespace Korrin;

    aprSSurveyInputs s_inputs;
    void fixedInputs(aprSSurveyInputs& inputs) { inputs = s_inputs; }

    class aprStatsManagerPCTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(m_store.ready()) << "the test store plug-in is not beside the test program"; }
        void TearDown() override
        {
            aprStatsManager::s_destroy();
            aprStatsManagerSteam::s_setSurveyInputSource(nullptr);
        }
        aprTestStore::Binding m_store;
        aprTestSupport::MainThreadScope m_main;
    };

    TEST_F(aprStatsManagerPCTest, ClassByStoreKind)
    {
        struct Case
        {
            int32_t kind;
            const std::type_info& type;
        };
        const Case cases[] = {{0, typeid(aprStatsManagerSteam)},
                              {1, typeid(aprStatsManagerPC)},
                              {2, typeid(aprStatsManagerPC)},
                              {-1, typeid(aprStatsManagerPC)}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            aprStatsManager* manager = aprStatsManagerPC::s_create(c.kind, m_store.profile());
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(aprStatsManager::s_instance, manager);
            EXPECT_EQ(typeid(*manager), c.type);
            EXPECT_EQ(aprStatsManagerPC::s_create(c.kind, nullptr), nullptr);
            EXPECT_TRUE(manager->initialise());
            aprStatsManager::s_destroy();
        }
    }

    TEST_F(aprStatsManagerPCTest, SurveyInputKinds)
    {
        struct Case
        {
            bool active;
            uint32_t type;
            uint32_t kind;
        };
        const Case cases[] = {{false, 1, 0}, {true, 0, 1}, {true, 2, 1}, {true, 1, 2}, {true, 3, 2}, {true, 4, 2}, {true, 5, 0}};
        for (const Case& c : cases)
            EXPECT_EQ(aprStatsManagerSteam::s_inputKind(c.active, c.type), c.kind) << c.active << " " << c.type;
    }

    TEST_F(aprStatsManagerPCTest, SurveyLanguageIndices)
    {
        const char* codes[] = {"eng", "fra", "ger", "spa", "ita", "ptb", "chn", "pol", "rus", "ptp"};
        for (uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(aprStatsManagerSteam::s_languageIndex(codes[i]), i) << codes[i];
        for (const char* other : {"cze", "ENG", "", "engl"})
            EXPECT_EQ(aprStatsManagerSteam::s_languageIndex(other), 10u) << other;
        EXPECT_EQ(aprStatsManagerSteam::s_languageIndex(nullptr), 10u);
    }

    TEST_F(aprStatsManagerPCTest, SurveyGraphicsLevels)
    {
        const uint32_t levels[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}};
        for (const auto& level : levels)
            EXPECT_EQ(aprStatsManagerSteam::s_graphicsLevel(level[0]), level[1]) << level[0];
    }

    TEST_F(aprStatsManagerPCTest, SteamReportsReachTheStore)
    {
        aprStatsManager* manager = aprStatsManagerPC::s_create(0, m_store.profile());
        ASSERT_NE(manager, nullptr);
        manager->reportValues(nullptr, 11, 22, 33);
        EXPECT_EQ(m_store.record().statReports, 1u);
        EXPECT_EQ(m_store.record().statValues[0], 11u);
        EXPECT_EQ(m_store.record().statValues[1], 22u);
        EXPECT_EQ(m_store.record().statValues[2], 33u);

        s_inputs = aprSSurveyInputs{true, 3, "ita", 3, (uint64_t(6144) << 20) + 12345};
        aprStatsManagerSteam::s_setSurveyInputSource(&fixedInputs);
        manager->reportSystemSurvey(nullptr);
        ASSERT_EQ(m_store.record().surveys, 1u);
        const uint32_t expected[4] = {2, 4, 2, 6144};
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(m_store.record().survey.values[i], expected[i]) << i;
    }

    TEST_F(aprStatsManagerPCTest, DefaultSurveyWithoutServices)
    {
        aprSSurveyInputs inputs;
        inputs.graphicsPreset = 9;
        aprStatsManagerSteam::s_defaultSurveyInputs(inputs);
        pieSystemInfo survey = aprStatsManagerSteam::s_makeSurvey(inputs);
        EXPECT_EQ(survey.values[0], 0u);
        EXPECT_EQ(survey.values[2], 0u);
        EXPECT_EQ(survey.values[3], 0u);
    }

    TEST_F(aprStatsManagerPCTest, OtherStoresAndOtherThreadsReportNothing)
    {
        aprStatsManager* pc = aprStatsManagerPC::s_create(1, m_store.profile());
        pc->reportValues(nullptr, 1, 2, 3);
        pc->reportSystemSurvey(nullptr);
        aprStatsManager::s_destroy();

        aprStatsManager* steam = aprStatsManagerPC::s_create(0, m_store.profile());
        std::thread other(
            [steam]
            {
                steam->reportValues(nullptr, 1, 2, 3);
                steam->reportSystemSurvey(nullptr);
            });
        other.join();
        EXPECT_EQ(m_store.record().statReports, 0u);
        EXPECT_EQ(m_store.record().surveys, 0u);
    }
}
