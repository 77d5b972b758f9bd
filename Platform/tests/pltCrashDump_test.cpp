// The built-in crash-dump module: found by its name while present, lacking its writer or absent as a
// test asks; the dump it writes, line by line, with what the callback lets in; a failed write.
#include "Platform/Crash/pltCrashDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace pltCrashDump_test
{
    using namespace Platform;

    namespace
    {
        // A temporary file, removed at the end.
        class TempFile
        {
        public:
            TempFile()
            {
                char pattern[] = "/tmp/pltCrashDumpXXXXXX";
                int fd = mkstemp(pattern);
                EXPECT_GE(fd, 0);
                close(fd);
                m_path = pattern;
            }
            ~TempFile() { unlink(m_path.c_str()); }
            const std::string& path() const { return m_path; }
            std::vector<std::string> lines() const
            {
                std::ifstream in(m_path);
                std::vector<std::string> result;
                for (std::string line; std::getline(in, line);)
                    result.push_back(line);
                return result;
            }

        private:
            std::string m_path;
        };

        std::string s_program;
        std::vector<uint32_t> s_calls;

        // Refuses every module but the test program, whose data segments it drops, and lets threads in.
        bool programOnly(uint32_t callback, const char* modulePath, uint32_t* writeFlags)
        {
            s_calls.push_back(callback);
            if (callback == kDumpCallbackIncludeModule)
                return s_program == modulePath;
            if (callback == kDumpCallbackModule)
                *writeFlags &= ~kDumpWriteDataSegments;
            return true;
        }

        bool refuseAll(uint32_t, const char*, uint32_t*) { return false; }
    }

    struct ModuleCase
    {
        EDumpModuleState state;
        const char* name;
        bool found;
        bool writer;
    };

    class DumpModule : public ::testing::TestWithParam<ModuleCase>
    {
    protected:
        void TearDown() override { setDumpModuleState(kDumpModulePresent); }
    };

    TEST_P(DumpModule, IsFoundByItsNameWhilePresent)
    {
        const ModuleCase& c = GetParam();
        setDumpModuleState(c.state);
        const uint32_t loads = dumpModuleLoadCount();
        {
            DumpModuleHandle module = loadDumpModule(c.name);
            EXPECT_EQ(module != nullptr, c.found);
            void* writer = getDumpModuleSymbol(module, "MiniDumpWriteDump");
            EXPECT_EQ(writer != nullptr, c.writer);
            if (writer != nullptr)
            {
                EXPECT_EQ(writer, reinterpret_cast<void*>(&miniDumpWriteDump));
            }
            EXPECT_EQ(getDumpModuleSymbol(module, "MiniDumpReadDumpStream"), nullptr);
            EXPECT_EQ(freeDumpModule(module), c.found);
        }
        EXPECT_EQ(dumpModuleLoadCount(), loads + 1);
    }

    INSTANTIATE_TEST_SUITE_P(Table, DumpModule,
                             ::testing::Values(ModuleCase{kDumpModulePresent, "DBGHELP.DLL", true, true},
                                               ModuleCase{kDumpModulePresent, "dbghelp.dll", true, true},
                                               ModuleCase{kDumpModulePresent, "DBGHELP", false, false},
                                               ModuleCase{kDumpModulePresent, "other.dll", false, false},
                                               ModuleCase{kDumpModuleWithoutWriter, "DBGHELP.DLL", true, false},
                                               ModuleCase{kDumpModuleAbsent, "DBGHELP.DLL", false, false}));

    TEST(CrashDump, HoldsTheKindTheFaultTheThreadAndTheModulesTheCallbackLetsIn)
    {
        char exe[4096];
        ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        ASSERT_GT(length, 0);
        s_program.assign(exe, std::size_t(length));
        s_calls.clear();

        TempFile temp;
        FileHandle file = createFile(temp.path().c_str(), kFileGenericRead | kFileGenericWrite, kFileOpenExisting);
        ASSERT_NE(file, kInvalidFileHandle);
        const uint32_t writes = miniDumpWriteCount();
        CrashException fault;
        fault.code = 11;
        fault.flags = 1;
        fault.address = reinterpret_cast<const void*>(uintptr_t(0x1000));
        EXPECT_TRUE(miniDumpWriteDump(file, 0x41, &fault, &programOnly));
        closeFile(file);
        EXPECT_EQ(miniDumpWriteCount(), writes + 1);
        EXPECT_EQ(lastMiniDumpKind(), 0x41u);

        std::vector<std::string> expected = {"BRASMOOR CRASH DUMP 1",
                                             "kind 0x00000041",
                                             "exception 11 1 0x0000000000001000",
                                             "thread " + std::to_string(syscall(SYS_gettid)),
                                             "module 0x00000001 " + s_program,
                                             "end"};
        EXPECT_EQ(temp.lines(), expected);
        ASSERT_GE(s_calls.size(), 4u);
        EXPECT_EQ(s_calls[0], uint32_t(kDumpCallbackIncludeThread));
        EXPECT_EQ(s_calls[1], uint32_t(kDumpCallbackThread));
        EXPECT_EQ(s_calls[2], uint32_t(kDumpCallbackIncludeModule));
    }

    TEST(CrashDump, WithoutAFaultOrAnyThreadOrModuleLetInItHoldsTheHeaderOnly)
    {
        TempFile temp;
        FileHandle file = createFile(temp.path().c_str(), kFileGenericWrite, kFileOpenExisting);
        ASSERT_NE(file, kInvalidFileHandle);
        EXPECT_TRUE(miniDumpWriteDump(file, kDumpWithFullMemory, nullptr, &refuseAll));
        closeFile(file);
        std::vector<std::string> expected = {"BRASMOOR CRASH DUMP 1", "kind 0x00000002", "exception none", "end"};
        EXPECT_EQ(temp.lines(), expected);
    }

    TEST(CrashDump, AFailedWriteFailsTheDumpWithTheFileLayersError)
    {
        TempFile temp;
        FileHandle file = createFile(temp.path().c_str(), kFileGenericWrite, kFileOpenExisting);
        ASSERT_NE(file, kInvalidFileHandle);
        setWriteFaultAfter(10);
        const bool written = miniDumpWriteDump(file, 0x41, nullptr, nullptr);
        const uint32_t error = lastFileError();
        setWriteFaultAfter(~uint64_t(0));
        closeFile(file);
        EXPECT_FALSE(written);
        EXPECT_EQ(error, uint32_t(kErrorDiskFull));
        EXPECT_STREQ(systemErrorText(error), "There is not enough space on the disk.");
        EXPECT_STREQ(systemErrorText(12345), "Unknown error.");
    }
} // namespace pltCrashDump_test
