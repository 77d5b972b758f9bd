// The I/O trace recorder: the exact text of both timeline forms for a small trace, tracks and names
// of the kinds, escaping of names that come from data, files that are skipped, and events added while
// recording stops.
#include "Common/UtilityFileIO/uioTrace.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Appends an event with the times the test chose.
struct Korrin::uioTraceTestAccess
{
    static void append(uioTrace* recorder, const uioSTraceEvent& event)
    {
        uioSTraceEvent copy = event;
        copy.title = recorder->copyText(event.title);
        copy.text = recorder->copyText(event.text);
        recorder->m_events.push_back(copy);
    }
};

namespace uioTrace_test
{
    using namespace Korrin;

    namespace
    {
        class Trace : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ASSERT_EQ(uioTrace::s_getRecorder(), nullptr);
                m_folder.makeFolder("out");
            }
            void TearDown() override { uioTrace::stop(nullptr, "unused", "out"); }

            static void add(double start, double end, const char* title, const char* text, uint32_t kind, uint32_t thread = 0)
            {
                uioSTraceEvent event;
                event.start = start;
                event.end = end;
                event.title = title;
                event.text = text;
                event.kind = kind;
                event.threadIndex = thread;
                uioTraceTestAccess::append(uioTrace::s_getRecorder(), event);
            }

            // The colour the writer gives a kind's base colour with the generator at its next values.
            static std::string colour(int red, int green, int blue)
            {
                int channels[3] = {red, green, blue};
                char text[8];
                for (int& channel : channels)
                {
                    channel += std::rand() % 120 - 60;
                    channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
                }
                std::snprintf(text, sizeof(text), "%.2x%.2x%.2x", channels[0], channels[1], channels[2]);
                return text;
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
        };
    }

    TEST_F(Trace, SmallTraceIsWrittenInBothFormsExactly)
    {
        uioTrace::start();
        ASSERT_NE(uioTrace::s_getRecorder(), nullptr);
        EXPECT_EQ(uioTrace::s_getRecorder()->getEventCapacity(), 50000u);
        add(3725.5, 3725.75, nullptr, "level.daze", uioTrace::KIND_FILE_READ);
        add(1.0, 1.5, "unpack", "tree.daze", uioTrace::KIND_DECOMPRESS, 9);
        add(0.25, 0.5, nullptr, nullptr, uioTrace::KIND_FILE_OPEN);
        add(7.0, 8.0, "Stage 2", nullptr, uioTrace::KIND_LOADING_STAGE);
        add(2.0, 2.0, nullptr, nullptr, 12);

        std::srand(11);
        uioTrace::stop(&m_fileSystem, "level01", "out");
        EXPECT_EQ(uioTrace::s_getRecorder(), nullptr);

        std::srand(11);
        const std::string c0 = colour(88, 160, 220);
        const std::string c1 = colour(234, 145, 82);
        const std::string c2 = colour(255, 216, 20);
        const std::string c3 = colour(0, 127, 14);
        const std::string xml =
            "<data date-time-format=\"iso8601\">\n"
            "<event start=\"2000-01-01T01:02:05.500Z\" end=\"2000-01-01T01:02:05.750Z\" isDuration=\"true\" trackNum=\"0\" "
            "textColor=\"#000000\" color=\"#" +
            c0 +
            "\" >level.daze</event>\n"
            "<event start=\"2000-01-01T00:00:01.000Z\" end=\"2000-01-01T00:00:01.500Z\" isDuration=\"true\" trackNum=\"7\" "
            "textColor=\"#000000\" color=\"#" +
            c1 +
            "\"  title=\"unpack\">tree.daze</event>\n"
            "<event start=\"2000-01-01T00:00:00.250Z\" end=\"2000-01-01T00:00:00.500Z\" isDuration=\"true\" trackNum=\"0\" "
            "textColor=\"#000000\" color=\"#" +
            c2 +
            "\" ></event>\n"
            "<event start=\"2000-01-01T00:00:07.000Z\" end=\"2000-01-01T00:00:08.000Z\" isDuration=\"true\" trackNum=\"8\" "
            "textColor=\"#000000\" color=\"#" +
            c3 +
            "\"  title=\"Stage 2\">Stage 2</event>\n"
            "<event start=\"2000-01-01T00:00:02.000Z\" end=\"2000-01-01T00:00:02.000Z\" isDuration=\"true\" trackNum=\"0\" "
            "textColor=\"#000000\" color=\"#000000\" ></event>\n"
            "</data>\n";
        EXPECT_EQ(m_folder.read("out/iotrace_level01.xml"), xml);

        std::string json = "{\n\"traceEvents\": [\n"
                           "{\"pid\":0,\"tid\":0,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"process_name\",\"args\":{\"name\":"
                           "\"Process\"}},\n"
                           "{\"pid\":0,\"tid\":0,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{\"name\":"
                           "\"File IO\"}},\n";
        for (int i = 0; i < 7; ++i)
            json += "{\"pid\":0,\"tid\":" + std::to_string(i + 1) +
                    ",\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{\"name\":\"Worker Thread " +
                    std::to_string(i) + "\"}},\n";
        json += "{\"pid\":0,\"tid\":8,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{\"name\":\"Loading "
                "Stage\"}},\n"
                "{\"pid\":0,\"tid\":8,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_sort_index\",\"args\":{\"sort_index\":"
                "10}},\n"
                "{ \"pid\":0, \"tid\":0, \"ts\":3725500000, \"dur\":250000, \"ph\":\"X\", \"name\":\"level.daze\" },\n"
                "{ \"pid\":0, \"tid\":7, \"ts\":1000000, \"dur\":500000, \"ph\":\"X\", \"name\":\"tree.daze\" },\n"
                "{ \"pid\":0, \"tid\":0, \"ts\":250000, \"dur\":250000, \"ph\":\"X\", \"name\":\"File Open\" },\n"
                "{ \"pid\":0, \"tid\":8, \"ts\":7000000, \"dur\":1000000, \"ph\":\"X\", \"name\":\"Stage 2\" },\n"
                "{ \"pid\":0, \"tid\":0, \"ts\":2000000, \"dur\":0, \"ph\":\"X\", \"name\":\"\" }\n"
                "]\n}\n";
        EXPECT_EQ(m_folder.read("out/iotrace_level01.json"), json);
    }

    TEST_F(Trace, KindsHaveTheirNamesAndTracks)
    {
        const char* names[] = {"File Read", "File Write", "File Open",   "File Close",   "File Makedir",     "File Stat",
                               "File Misc", "Decompress", "Deserialize", "DB Post Load", "Notify Resources", "Loading Stage"};
        const uint32_t tracks[] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 8, 8};
        for (uint32_t kind = 0; kind < uioTrace::KIND_COUNT; ++kind)
        {
            EXPECT_STREQ(uioTrace::s_getKindName(kind), names[kind]) << kind;
            EXPECT_EQ(uioTrace::s_getTrack(kind, 0), tracks[kind]) << kind;
        }
        EXPECT_STREQ(uioTrace::s_getKindName(12), "");
        EXPECT_EQ(uioTrace::s_getTrack(uioTrace::KIND_DESERIALIZE, 5), 6u);
        EXPECT_EQ(uioTrace::s_getTrack(uioTrace::KIND_DB_POST_LOAD, 6), 7u);
        EXPECT_EQ(uioTrace::s_getTrack(uioTrace::KIND_DECOMPRESS, 9), 7u);
        EXPECT_EQ(uioTrace::s_getTrack(uioTrace::KIND_FILE_WRITE, 9), 0u);
    }

    TEST_F(Trace, NamesFromDataAreEscapedInBothForms)
    {
        uioTrace::start();
        add(0.0, 1.0, "a\"b<c>&'d", "x\\y\"z\n\x01", uioTrace::KIND_FILE_READ);
        std::srand(3);
        uioTrace::stop(&m_fileSystem, "escape", "out");
        const std::string xml = m_folder.read("out/iotrace_escape.xml");
        EXPECT_NE(xml.find(" title=\"a&quot;b&lt;c&gt;&amp;&apos;d\">x\\y&quot;z&#10;?</event>\n"), std::string::npos) << xml;
        const std::string json = m_folder.read("out/iotrace_escape.json");
        EXPECT_NE(json.find("\"name\":\"x\\\\y\\\"z\\n\\u0001\" }\n"), std::string::npos) << json;
    }

    TEST_F(Trace, AddedTextsAreCopiedAndEndIsStampedNow)
    {
        uioTrace::start();
        char name[] = "first.daze";
        uioSTraceEvent event;
        event.start = 0.0;
        event.end = -1.0;
        event.text = name;
        uioTrace::addEvent(event);
        EXPECT_GE(event.end, 0.0);
        name[0] = 'X';
        uioTrace::stop(&m_fileSystem, "copy", "out");
        EXPECT_NE(m_folder.read("out/iotrace_copy.json").find("\"name\":\"first.daze\""), std::string::npos);
    }

    TEST_F(Trace, NothingIsWrittenWithoutRecorderOrWithANameThatDoesNotFit)
    {
        uioSTraceEvent dropped;
        uioTrace::addEvent(dropped);
        uioTrace::stop(&m_fileSystem, "none", "out");
        EXPECT_TRUE(m_folder.list("out").empty());
        uioTrace::start();
        // "iotrace_" + 245 characters + ".xml" needs 258 bytes with its terminator.
        uioTrace::stop(&m_fileSystem, std::string(245, 'n').c_str(), "out");
        EXPECT_TRUE(m_folder.list("out").empty());
        // A folder that does not exist: both files are skipped.
        uioTrace::start();
        uioTrace::stop(&m_fileSystem, "lost", "missing");
        EXPECT_FALSE(m_folder.exists("missing"));
    }

    TEST_F(Trace, ConcurrentEventsWhileRecordingStopsAreKeptOrDropped)
    {
        uioTrace::start();
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&go, t]
                {
                    while (!go.load())
                    {
                    }
                    for (int i = 0; i < 300; ++i)
                    {
                        uioSTraceEvent event;
                        event.kind = uioTrace::KIND_DESERIALIZE;
                        event.threadIndex = static_cast<uint32_t>(t);
                        event.text = "worker";
                        uioTrace::addEvent(event);
                    }
                });
        }
        go.store(true);
        uioTrace::stop(&m_fileSystem, "concurrent", "out");
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(uioTrace::s_getRecorder(), nullptr);
        const std::string json = m_folder.read("out/iotrace_concurrent.json");
        EXPECT_EQ(json.substr(json.size() - 4), "]\n}\n");
    }
}
