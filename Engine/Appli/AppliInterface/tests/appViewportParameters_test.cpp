// The viewport-parameters object: one object for every main-thread request, none off the main thread,
// its element and place in the internal database, its clone, and a fresh object after a restart of
// the scene core.
#include "Engine/Appli/AppliInterface/appViewportParameters.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Display/DisplayRender/dreViewOutputProperties.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace appViewportParameters_test
{
    using namespace Korrin;

    // The scene core with the calling thread as the main thread.
    class ViewportParameters : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            m_mainThread = g_mainThreadID;
            g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        }
        void TearDown() override
        {
            g_mainThreadID = m_mainThread;
            DAZE::terminateCore();
        }

    private:
        uint32_t m_mainThread = 0;
    };

    TEST_F(ViewportParameters, TwoRequestsGiveTheSameObjectOfTheInternalDatabase)
    {
        appViewportParameters* first = getViewportParameters();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(getViewportParameters(), first);
        EXPECT_EQ(first->getDatabase(), DAZE::PDatabase::s_getInternalDatabasePointer());
        EXPECT_STREQ(first->getName(), "ViewParameters");
        EXPECT_EQ(DAZE::PDatabase::s_getInternalDatabasePointer()->link("ViewParameters"), first);
        EXPECT_EQ(first->getElement(), &appViewportParameters::s_element);
        EXPECT_EQ(DAZE::PElement::tokeniseElement("ViewParameters"), &appViewportParameters::s_element);
        EXPECT_EQ(appViewportParameters::s_element.getParent(), &dreViewOutputProperties::s_element);
        EXPECT_EQ(dreViewOutputProperties::s_element.getParent(), &DAZE::PObject::s_element);
        EXPECT_TRUE(first->isTypeOf(&dreViewOutputProperties::s_element));
        EXPECT_TRUE(first->isTypeOf(&DAZE::PObject::s_element));
    }

    TEST_F(ViewportParameters, AnObjectNamedViewParametersAlreadyThereGivesAUniqueName)
    {
        DAZE::PDatabase* internal = DAZE::PDatabase::s_getInternalDatabasePointer();
        DAZE::PObject* squatter = internal->createObject(&DAZE::PNode::s_element, "ViewParameters", nullptr);
        ASSERT_NE(squatter, nullptr);
        ASSERT_EQ(internal->addObject(squatter), 0u);
        appViewportParameters* parameters = getViewportParameters();
        ASSERT_NE(parameters, nullptr);
        EXPECT_STRNE(parameters->getName(), "ViewParameters");
        EXPECT_EQ(std::strncmp(parameters->getName(), "ViewParameters", 14), 0);
    }

    TEST_F(ViewportParameters, ACloneIsAViewportParametersObjectOfItsOwnDatabase)
    {
        appViewportParameters* parameters = getViewportParameters();
        ASSERT_NE(parameters, nullptr);
        DAZE::PResult result = static_cast<DAZE::PResult>(99);
        DAZE::PObject* clone = parameters->clone(nullptr, &result);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(clone->getElement(), &appViewportParameters::s_element);
        EXPECT_EQ(clone->getDatabase(), parameters->getDatabase());
        EXPECT_NE(clone, parameters);
        delete clone;
        // The single instance is still the first object.
        EXPECT_EQ(getViewportParameters(), parameters);
    }

    TEST_F(ViewportParameters, ARequestFromAnotherThreadGivesNullEvenWhenTheObjectExists)
    {
        ASSERT_NE(getViewportParameters(), nullptr);
        appViewportParameters* seen = getViewportParameters();
        std::thread worker([&seen] { seen = getViewportParameters(); });
        worker.join();
        EXPECT_EQ(seen, nullptr);
    }

    TEST_F(ViewportParameters, AfterTheSceneCoreRestartsANewObjectIsMade)
    {
        ASSERT_NE(getViewportParameters(), nullptr);
        DAZE::terminateCore();
        ASSERT_EQ(DAZE::initializeCore(), 0u);
        appViewportParameters* fresh = getViewportParameters();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(DAZE::PDatabase::s_getInternalDatabasePointer()->link(fresh->getName()), fresh);
    }
}
