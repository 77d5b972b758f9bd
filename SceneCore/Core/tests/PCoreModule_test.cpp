// The list of utility modules: order by priority, look-up by name, unlinking.
#include "SceneCore/Core/PCoreModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PCoreModule_test
{
    using namespace DAZE;

    std::vector<std::string> listedNames()
    {
        std::vector<std::string> names;
        for (PCoreModule* module = PCoreModule::s_getFirst(); module != nullptr; module = module->getNext())
            names.push_back(module->getName() != nullptr ? module->getName() : "(null)");
        return names;
    }

    TEST(PCoreModule, ListIsInAscendingPriorityAndNewestFirstAmongEquals)
    {
        const std::vector<std::string> before = listedNames();
        {
            PCoreModule first("testFirst");
            PCoreModule second("testSecond");
            PCoreModule low("testLow", 10);
            PCoreModule high("testHigh", 300);
            PCoreModule third("testThird", 255);
            EXPECT_EQ(first.getPriority(), 255u);
            EXPECT_EQ(low.getPriority(), 10u);

            std::vector<std::string> mine;
            for (const std::string& name : listedNames())
                if (name.rfind("test", 0) == 0)
                    mine.push_back(name);
            EXPECT_EQ(mine, (std::vector<std::string>{"testLow", "testThird", "testSecond", "testFirst", "testHigh"}));
        }
        // Every destructor unlinked its module.
        EXPECT_EQ(listedNames(), before);
    }

    TEST(PCoreModule, FindsByExactNameAndUnlinksFromAnyPlace)
    {
        auto a = std::make_unique<PCoreModule>("testModuleA");
        auto b = std::make_unique<PCoreModule>("testModuleB");
        auto c = std::make_unique<PCoreModule>("testModuleC");
        EXPECT_EQ(PCoreModule::s_find("testModuleB"), b.get());
        EXPECT_EQ(PCoreModule::s_find("testmoduleb"), nullptr);
        EXPECT_EQ(PCoreModule::s_find("testModule"), nullptr);
        EXPECT_EQ(PCoreModule::s_find(nullptr), nullptr);

        b.reset();
        EXPECT_EQ(PCoreModule::s_find("testModuleB"), nullptr);
        EXPECT_EQ(c->getNext(), a.get());
        c.reset();
        EXPECT_EQ(PCoreModule::s_find("testModuleA"), a.get());
        a.reset();
        EXPECT_EQ(PCoreModule::s_find("testModuleA"), nullptr);
    }

    TEST(PCoreModule, BaseInitializesWithSuccessAndTerminatesRepeatedly)
    {
        PCoreModule module("testBase");
        EXPECT_EQ(module.initialize(), PE_NO_ERROR);
        module.terminate();
        module.terminate();
        EXPECT_STREQ(module.getName(), "testBase");
    }
}
