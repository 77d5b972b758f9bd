// The path resolver: a bare lower-case name found across prioritised directory and pack sources,
// the order of sources, merged listings, the refresh operations and their suspension, the synchronous
// open, the module's start and stop, and readers walking the list while a writer refreshes it.
#include "Common/UtilityPathResolver/uprPathResolver.h"

#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PFreeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uprPathResolver_test
{
    using namespace Korrin;
    using namespace uprTestData;

    namespace
    {
        // Counts its own destruction, answers refresh as told.
        class CountingSource : public uprDirectory
        {
        public:
            CountingSource(uint32_t priority, uioFileSystem* fileSystem, int* destroyed)
                : uprDirectory(priority, fileSystem, "<counting>"), m_destroyed(destroyed)
            {
            }
            ~CountingSource() override { ++*m_destroyed; }
            bool refresh() override
            {
                ++refreshes;
                return refreshAnswer;
            }
            int refreshes = 0;
            bool refreshAnswer = true;

        private:
            int* m_destroyed;
        };

        // Holds every reader inside fileExists until released.
        class GateSource : public uprDirectory
        {
        public:
            explicit GateSource(uioFileSystem* fileSystem) : uprDirectory(1, fileSystem, "<gate>") {}
            bool fileExists(CommonCore::ccFileNameRef) override
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++inside;
                changed.notify_all();
                changed.wait(lock, [this] { return open; });
                return true;
            }
            std::mutex mutex;
            std::condition_variable changed;
            int inside = 0;
            bool open = false;
        };

        class Resolver : public ResolverTest
        {
        protected:
            // A directory source over the given roots, registered.
            uprDirectory* directory(uint32_t priority, std::initializer_list<const char*> roots)
            {
                auto* source = new uprDirectory(priority, &m_fileSystem, "<data folders>");
                for (const char* root : roots)
                    EXPECT_EQ(source->addDirectory(root), DAZE::PE_NO_ERROR) << root;
                uprPathResolver::registerSource(source);
                return source;
            }
            // A file archive over packs/<base>.spk, registered.
            uprFileArchive* archive(uint32_t priority, const std::string& base, const Pack& data)
            {
                writePack(base, data);
                auto* source = new uprFileArchive(priority, &m_fileSystem, ("<" + base + ">").c_str());
                EXPECT_EQ(source->openPack((base + ".spk").c_str(), "packs", false), DAZE::PE_NO_ERROR);
                uprPathResolver::registerSource(source);
                return source;
            }
            static std::string content(const char* name)
            {
                StreamPtr stream(uprPathResolver::openFile(name));
                return stream != nullptr ? readAll(stream.get()) : "(none)";
            }
            static std::vector<uint32_t> priorities()
            {
                std::vector<uint32_t> out;
                for (uprSource* source = uprPathResolver::s_getFirstSource(); source != nullptr; source = source->getNext())
                    out.push_back(source->getPriority());
                return out;
            }
        };
    }

    TEST(uprPathResolverModule, ModuleIsRegisteredAndStartCreatesThePool)
    {
        DAZE::PCoreModule* module = DAZE::PCoreModule::s_find("uprPathResolver");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getPriority(), 255u);
        ASSERT_FALSE(uprPathResolver::s_isStarted());
        EXPECT_EQ(uprPathResolver::s_getFileInfoPool(), nullptr);
        ASSERT_EQ(module->initialize(), DAZE::PE_NO_ERROR);
        ASSERT_NE(uprPathResolver::s_getFileInfoPool(), nullptr);
        EXPECT_EQ(uprPathResolver::s_getFileInfoPool()->getElementsPerBlock(), 5333u);
        EXPECT_STREQ(uprPathResolver::s_getFileInfoPool()->getTypeName(), "uprFileInfo");
        EXPECT_EQ(module->initialize(), DAZE::PE_NO_ERROR);

        // The stop destroys the sources still registered.
        int destroyed = 0;
        uprPathResolver::registerSource(new CountingSource(1, nullptr, &destroyed));
        module->terminate();
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(uprPathResolver::s_isStarted());
        EXPECT_EQ(uprPathResolver::s_getFileInfoPool(), nullptr);
        EXPECT_EQ(uprPathResolver::s_getFirstSource(), nullptr);
        module->terminate();
    }

    TEST_F(Resolver, BareLowerCaseNameIsFoundInTheHighestPrioritySourceThatHoldsIt)
    {
        m_folder.makeFolder("high");
        m_folder.makeFolder("low");
        m_folder.write("high/Shared.TXT", "high");
        m_folder.write("low/shared.txt", "low");
        m_folder.write("low/lowonly.txt", "lowonly");
        uprDirectory* high = directory(5000, {"high"});
        uprDirectory* low = directory(3000, {"low"});
        uprFileArchive* pack = archive(4000, "test", uprTestData::pack({{"shared.txt", "pack", 7}, {"packonly.dat", "packed"}}));
        EXPECT_EQ(priorities(), (std::vector<uint32_t>{5000, 4000, 3000}));

        EXPECT_EQ(content("shared.txt"), "high");
        EXPECT_EQ(content("SHARED.TXT"), "high"); // the plain-text overload lower-cases
        EXPECT_EQ(content("lowonly.txt"), "lowonly");
        EXPECT_EQ(content("packonly.dat"), "packed");
        EXPECT_EQ(content("nowhere.txt"), "(none)");
        ASSERT_NE(uprPathResolver::getFileInfo("shared.txt"), nullptr);
        EXPECT_STREQ(uprPathResolver::getFileInfo("shared.txt")->directory, "high/");

        // A file only in a pack exists but has no file information.
        EXPECT_TRUE(uprPathResolver::fileExists("packonly.dat"));
        EXPECT_EQ(uprPathResolver::getFileInfo("packonly.dat"), nullptr);
        EXPECT_FALSE(uprPathResolver::fileExists("nowhere.txt"));

        // Disabled, the highest source is skipped: the pack serves the file, the low directory its entry.
        high->setEnabled(false);
        EXPECT_EQ(content("shared.txt"), "pack");
        EXPECT_STREQ(uprPathResolver::getFileInfo("shared.txt")->directory, "low/");
        uprFileStat stat{};
        ASSERT_TRUE(uprPathResolver::getFileStat("shared.txt", &stat, true));
        EXPECT_EQ(stat.lastWriteTime, 7u);
        high->setEnabled(true);

        const char* directoryText = nullptr;
        uioSRequestDescriptor request;
        uioFileHandle* handle = nullptr;
        ASSERT_TRUE(uprPathResolver::openFileSync(request, "packonly.dat", &handle, &directoryText));
        EXPECT_STREQ(directoryText, "<archive>");
        EXPECT_STREQ(uprPathResolver::getFileNameAtOffset(pack->getPackHandle(), 5), "packonly.dat");
        EXPECT_EQ(uprPathResolver::getFileNameAtOffset(handle, 0), nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request, handle), 0u);
        (void)low;
    }

    TEST_F(Resolver, EqualPrioritiesAskTheSourceRegisteredLastFirst)
    {
        m_folder.makeFolder("first");
        m_folder.makeFolder("second");
        m_folder.write("first/a.txt", "first");
        m_folder.write("second/a.txt", "second");
        uprDirectory* first = directory(100, {"first"});
        uprDirectory* second = directory(100, {"second"});
        directory(200, {});
        directory(50, {});
        EXPECT_EQ(priorities(), (std::vector<uint32_t>{200, 100, 100, 50}));
        EXPECT_EQ(first->getNext()->getPriority(), 50u);
        EXPECT_EQ(second->getNext(), first);
        EXPECT_EQ(content("a.txt"), "second");
    }

    TEST_F(Resolver, UnregisterFreesListedSourcesOnly)
    {
        int destroyed = 0;
        auto* listed = new CountingSource(10, &m_fileSystem, &destroyed);
        CountingSource outside(20, &m_fileSystem, &destroyed);
        uprPathResolver::registerSource(listed);
        uprPathResolver::unregisterSource(&outside);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(uprPathResolver::s_getFirstSource(), listed);
        uprPathResolver::unregisterSource(listed);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(uprPathResolver::s_getFirstSource(), nullptr);
    }

    TEST_F(Resolver, ListFilesMergesNamesAndCopiesOnlyIntoABigEnoughArray)
    {
        m_folder.makeFolder("a");
        m_folder.makeFolder("b");
        m_folder.write("a/one.sas", "1");
        m_folder.write("a/two.sas", "2");
        m_folder.write("b/two.sas", "2");
        m_folder.write("b/x_lipsync.san", "x");
        directory(2, {"a"});
        directory(1, {"b"});
        archive(3, "voice", pack({{"three.sas", "3"}, {"one.sas", "1"}}));

        uint32_t count = 0;
        uprPathResolver::listFiles(".sas", nullptr, &count);
        EXPECT_EQ(count, 3u);

        const char* names[4] = {"untouched", "untouched", "untouched", "untouched"};
        count = 2;
        uprPathResolver::listFiles(".sas", names, &count);
        EXPECT_EQ(count, 2u);
        EXPECT_STREQ(names[0], "untouched");

        count = 4;
        uprPathResolver::listFiles(".sas", names, &count);
        ASSERT_EQ(count, 3u);
        std::vector<std::string> got(names, names + 3);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"one.sas", "three.sas", "two.sas"}));
        EXPECT_STREQ(names[3], "untouched");

        count = 0;
        uprPathResolver::listFiles("x", "_lipsync.san", nullptr, &count);
        EXPECT_EQ(count, 1u);
    }

    TEST_F(Resolver, RefreshWhileSuspendedFailsAndTouchesNothing)
    {
        m_folder.makeFolder("data");
        directory(1, {"data"});
        m_folder.write("data/late.txt", "late");

        uprPathResolver::s_refreshSuspended.store(1);
        EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(uprPathResolver::refreshOneDirectory("data"), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(uprPathResolver::refreshOneFile("late.txt", "data"), DAZE::PE_FUNCTION_FAILED);
        EXPECT_FALSE(uprPathResolver::fileExists("late.txt"));

        uprPathResolver::s_refreshSuspended.store(0);
        EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(uprPathResolver::fileExists("late.txt"));
    }

    TEST_F(Resolver, RefreshAsksEverySourceAndFailsWhenOneFails)
    {
        int destroyed = 0;
        auto* failing = new CountingSource(2, &m_fileSystem, &destroyed);
        auto* disabled = new CountingSource(1, &m_fileSystem, &destroyed);
        failing->refreshAnswer = false;
        disabled->setEnabled(false);
        uprPathResolver::registerSource(failing);
        uprPathResolver::registerSource(disabled);
        EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(failing->refreshes, 1);
        EXPECT_EQ(disabled->refreshes, 1); // disabled sources are refreshed too
        failing->refreshAnswer = true;
        EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_NO_ERROR);
    }

    TEST_F(Resolver, RefreshOneDirectoryAndFileAskEnabledDirectorySources)
    {
        m_folder.makeFolder("data/levels");
        m_folder.makeFolder("datapc");
        directory(2, {"data", "datapc"});
        archive(3, "test", pack({{"a.txt", "a"}}));
        m_folder.write("data/levels/new.lvl", "n");
        EXPECT_EQ(uprPathResolver::refreshOneDirectory("data/levels"), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(uprPathResolver::fileExists("new.lvl"));
        EXPECT_EQ(uprPathResolver::refreshOneDirectory("elsewhere"), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(uprPathResolver::refreshOneDirectory("data/../secret"), DAZE::PE_FUNCTION_FAILED);

        m_folder.write("datapc/saved.pgz", "s");
        EXPECT_EQ(uprPathResolver::refreshOneFile("saved.pgz", "datapc"), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(uprPathResolver::fileExists("saved.pgz"));
        EXPECT_EQ(uprPathResolver::refreshOneFile("other.pgz", "elsewhere"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(uprPathResolver::refreshOneFile("../x.pgz", "datapc"), DAZE::PE_FUNCTION_FAILED);
    }

    // The synchronous open is true when the file was opened, and asks only the first holder.
    TEST_F(Resolver, OpenFileSyncIsTrueOnSuccessAndFalseOtherwise)
    {
        m_folder.makeFolder("high");
        m_folder.makeFolder("low");
        m_folder.write("high/gone.txt", "h");
        m_folder.write("low/gone.txt", "l");
        m_folder.write("high/here.txt", "here");
        directory(2, {"high"});
        directory(1, {"low"});
        uioSRequestDescriptor request;
        uioFileHandle* handle = reinterpret_cast<uioFileHandle*>(&request);
        const char* directoryText = nullptr;

        ASSERT_TRUE(uprPathResolver::openFileSync(request, "here.txt", &handle, &directoryText));
        ASSERT_NE(handle, nullptr);
        EXPECT_STREQ(directoryText, "high/");
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request, handle), 0u);

        handle = reinterpret_cast<uioFileHandle*>(&request);
        EXPECT_FALSE(uprPathResolver::openFileSync(request, "nowhere.txt", &handle, nullptr));
        EXPECT_EQ(handle, nullptr);

        // Indexed but removed from disk: the first holder fails, and the second is not asked.
        std::filesystem::remove(m_folder.file("high/gone.txt"));
        handle = nullptr;
        EXPECT_FALSE(uprPathResolver::openFileSync(request, "gone.txt", &handle, nullptr));
        EXPECT_EQ(handle, nullptr);
        // openFile goes on to the next source instead.
        EXPECT_EQ(content("gone.txt"), "l");
    }

    // Readers on several threads look files up while the main thread refreshes the index again and again;
    // every lookup sees a whole index, and every reader bit is given back.
    TEST_F(Resolver, ConcurrentReadersWhileRefreshingThread)
    {
        m_folder.makeFolder("data");
        for (int i = 0; i < 10; ++i)
            m_folder.write("data/f" + std::to_string(i) + ".txt", "x");
        directory(1, {"data"});
        archive(2, "test", pack({{"packed.txt", "p"}}));

        std::atomic<bool> stop{false};
        std::atomic<int> misses{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
        {
            readers.emplace_back(
                [&stop, &misses, t]
                {
                    for (int n = 0; !stop.load() || n < 20; ++n)
                    {
                        std::string name = "f" + std::to_string((n + t) % 10) + ".txt";
                        if (!uprPathResolver::fileExists(name.c_str()) || !uprPathResolver::fileExists("packed.txt"))
                            ++misses;
                        uint32_t count = 0;
                        uprPathResolver::listFiles(".txt", nullptr, &count);
                        if (count != 11)
                            ++misses;
                        if (n > 30)
                            break;
                    }
                });
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_NO_ERROR);
        stop.store(true);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(misses.load(), 0);
        EXPECT_EQ(uprPathResolver::s_getReaderSlotMask(), 0u);
    }

    // 32 readers fill the reader-slot mask; a 33rd waits for a bit and gets in once one is given back.
    TEST_F(Resolver, ThirtyThirdConcurrentReaderWaitsForASlotThread)
    {
        auto* gate = new GateSource(&m_fileSystem);
        uprPathResolver::registerSource(gate);
        std::vector<std::thread> readers;
        std::atomic<int> found{0};
        for (int t = 0; t < 33; ++t)
            readers.emplace_back(
                [&found]
                {
                    if (uprPathResolver::fileExists("any.txt"))
                        ++found;
                });
        {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->changed.wait(lock, [gate] { return gate->inside == 32; });
            EXPECT_EQ(uprPathResolver::s_getReaderSlotMask(), 0xFFFFFFFFu);
            gate->open = true;
            gate->changed.notify_all();
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(gate->inside, 33);
        EXPECT_EQ(found.load(), 33);
        EXPECT_EQ(uprPathResolver::s_getReaderSlotMask(), 0u);
    }
}
