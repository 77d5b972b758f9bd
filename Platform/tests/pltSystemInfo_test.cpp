#include "Platform/System/pltSystemInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// File-local names stay apart from other test sources built in the same unit.
namespace pltSystemInfo_test
{
    using namespace Platform;

    TEST(SystemInfo, ParsesCpuInfoTexts)
    {
        struct Case
        {
            const char* label;
            const char* text;
            bool parsed;
            uint32_t physical;
            uint32_t logical;
            const char* name;
            uint32_t megahertz;
        };
        const Case cases[] = {
            // Two packages of two cores with two threads each.
            {"two packages",
             "processor\t: 0\nmodel name\t: Test CPU @ 3.00GHz\ncpu MHz\t\t: 2999.6\nphysical id\t: 0\ncore id\t\t: 0\ncpu cores\t: 2\n\n"
             "processor\t: 1\nmodel name\t: Test CPU @ 3.00GHz\ncpu MHz\t\t: 1200.0\nphysical id\t: 0\ncore id\t\t: 0\n\n"
             "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\nprocessor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n\n"
             "processor\t: 4\nphysical id\t: 1\ncore id\t\t: 0\n\nprocessor\t: 5\nphysical id\t: 1\ncore id\t\t: 0\n\n"
             "processor\t: 6\nphysical id\t: 1\ncore id\t\t: 1\n\nprocessor\t: 7\nphysical id\t: 1\ncore id\t\t: 1\n",
             true, 4, 8, "Test CPU @ 3.00GHz", 3000},
            // No core ids: "cpu cores" per package.
            {"cpu cores only", "processor : 0\ncpu cores : 1\nphysical id : 0\n\nprocessor : 1\nphysical id : 0\n", true, 1, 2, "", 0},
            // No topology at all (many ARM kernels): one core per processor, no name or speed.
            {"no topology", "processor\t: 0\nBogoMIPS\t: 50.00\n\nprocessor\t: 1\nBogoMIPS\t: 50.00\n", true, 2, 2, "", 0},
            {"empty", "", false, 0, 0, "", 0},
            {"no processor", "model name : Lonely\n", false, 0, 0, "", 0},
        };
        for (const Case& c : cases)
        {
            pltCpuInfo info;
            EXPECT_EQ(parseCpuInfo(c.text, std::strlen(c.text), info), c.parsed) << c.label;
            EXPECT_EQ(info.physicalCores, c.physical) << c.label;
            EXPECT_EQ(info.logicalProcessors, c.logical) << c.label;
            EXPECT_EQ(info.name, c.name) << c.label;
            EXPECT_EQ(info.megahertz, c.megahertz) << c.label;
        }
        pltCpuInfo info;
        EXPECT_FALSE(parseCpuInfo(nullptr, 10, info));
    }

    TEST(SystemInfo, ReadsThisMachinesProcessors)
    {
        pltCpuInfo info;
        ASSERT_TRUE(readCpuInfo(info));
        EXPECT_GE(info.logicalProcessors, 1u);
        EXPECT_GE(info.physicalCores, 1u);
        EXPECT_LE(info.physicalCores, info.logicalProcessors);
        EXPECT_EQ(info.logicalProcessors, uint32_t(sysconf(_SC_NPROCESSORS_CONF)));
    }

    TEST(SystemInfo, NamesAndDirectory)
    {
        std::string host;
        ASSERT_TRUE(hostName(host));
        char shortName[256] = {};
        ASSERT_EQ(gethostname(shortName, sizeof(shortName) - 1), 0);
        EXPECT_EQ(host.compare(0, std::strlen(shortName), shortName), 0) << host;

        std::string user;
        EXPECT_TRUE(userName(user));
        EXPECT_FALSE(user.empty());

        std::string directory;
        ASSERT_TRUE(currentDirectory(directory));
        char expected[4096];
        ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
        EXPECT_EQ(directory, expected);
    }

    TEST(SystemInfo, ComputerNameIsTheShortUpperCaseHostName)
    {
        std::string computer;
        ASSERT_TRUE(computerName(computer));
        char host[256] = {};
        ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
        std::string expected(host);
        expected = expected.substr(0, expected.find('.')).substr(0, 15);
        for (char& c : expected)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(computer, expected);
        EXPECT_LE(computer.size(), 15u);
    }

    TEST(SystemInfo, InstalledMachineNamesAnswerAndAreCounted)
    {
        uint64_t before = machineNameQueryCount();
        setMachineNamesForTest("DESK", "anna");
        std::string computer;
        std::string user;
        EXPECT_TRUE(computerName(computer));
        EXPECT_TRUE(userName(user));
        EXPECT_EQ(computer, "DESK");
        EXPECT_EQ(user, "anna");
        EXPECT_EQ(machineNameQueryCount() - before, 2u);
        // Each name is restored on its own.
        setMachineNamesForTest(nullptr, "bob");
        EXPECT_TRUE(userName(user));
        EXPECT_EQ(user, "bob");
        EXPECT_TRUE(computerName(computer));
        EXPECT_NE(computer, "DESK");
        setMachineNamesForTest(nullptr, nullptr);
        EXPECT_TRUE(userName(user));
        EXPECT_NE(user, "bob");
    }

    TEST(SystemInfo, EnvironmentVariables)
    {
        setenv("BRASMOOR_PLT_TEST_VARIABLE", "value=1", 1);
        std::string value;
        EXPECT_TRUE(environmentVariable("BRASMOOR_PLT_TEST_VARIABLE", value));
        EXPECT_EQ(value, "value=1");
        unsetenv("BRASMOOR_PLT_TEST_VARIABLE");
        value = "kept";
        EXPECT_FALSE(environmentVariable("BRASMOOR_PLT_TEST_VARIABLE", value));
        EXPECT_EQ(value, "kept");
        EXPECT_FALSE(environmentVariable(nullptr, value));
        EXPECT_FALSE(environmentVariable("", value));
    }
} // namespace pltSystemInfo_test
