// The I/O trace recorder: events appended under a lock from any thread, and the two timeline forms
// written through file streams of the file layer.
#include "Common/UtilityFileIO/uioTrace.h"

#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Korrin
{
    namespace
    {
        struct SKindInfo
        {
            const char* name;
            uint8_t red;
            uint8_t green;
            uint8_t blue;
            uint32_t track; // kWorkerTrack: the worker's track
        };

        constexpr uint32_t kWorkerTrack = ~0u;

        constexpr SKindInfo s_kinds[uioTrace::KIND_COUNT] = {
            {"File Read", 88, 160, 220, 0},
            {"File Write", 170, 0, 0, 0},
            {"File Open", 255, 216, 20, 0},
            {"File Close", 255, 216, 20, 0},
            {"File Makedir", 255, 216, 20, 0},
            {"File Stat", 255, 216, 20, 0},
            {"File Misc", 255, 216, 20, 0},
            {"Decompress", 234, 145, 82, kWorkerTrack},
            {"Deserialize", 143, 48, 186, kWorkerTrack},
            {"DB Post Load", 196, 70, 102, kWorkerTrack},
            {"Notify Resources", 114, 255, 231, 8},
            {"Loading Stage", 0, 127, 14, 8},
        };

        // The published recorder, and the adders that may be using it: stop waits for them after
        // unpublishing, so no event is appended to a recorder being destroyed.
        std::atomic<uioTrace*> s_recorder{nullptr};
        std::atomic<uint32_t> s_adders{0};

        constexpr uint64_t kTextBlockSize = 65536;

        // Seconds as the timelines take them: finite and not negative, and small enough for every
        // conversion below to stay defined.
        double clampTime(double t)
        {
            if (!std::isfinite(t) || t < 0.0)
                return 0.0;
            return t < 1.0e12 ? t : 1.0e12;
        }

        // "2000-01-01THH:MM:SS.mmmZ"; hours are not reduced modulo 24.
        void appendTime(std::string& out, double t)
        {
            t = clampTime(t);
            const int64_t hours = static_cast<int64_t>(std::floor(t / 3600.0));
            const int64_t minutes = static_cast<int64_t>(std::floor(t / 60.0)) - 60 * hours;
            const int64_t seconds = static_cast<int64_t>(std::floor(t)) - 60 * static_cast<int64_t>(std::floor(t / 60.0));
            const int64_t milliseconds = static_cast<int64_t>(std::floor(1000.0 * t)) - 1000 * static_cast<int64_t>(std::floor(t));
            char text[uioTrace::kLineSize];
            std::snprintf(text, sizeof(text), "2000-01-01T%.2" PRIi64 ":%.2" PRIi64 ":%.2" PRIi64 ".%.3" PRIi64 "Z", hours, minutes,
                          seconds, milliseconds);
            out += text;
        }

        uint64_t microseconds(double seconds) { return static_cast<uint64_t>(clampTime(seconds) * 1000000.0); }

        // Texts from data (file and database names) never break the markup around them.
        void appendXmlEscaped(std::string& out, const char* text)
        {
            for (const char* at = text; at != nullptr && *at != '\0'; ++at)
            {
                const auto c = static_cast<unsigned char>(*at);
                switch (c)
                {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                case '\t':
                    out += "&#9;";
                    break;
                case '\n':
                    out += "&#10;";
                    break;
                case '\r':
                    out += "&#13;";
                    break;
                default:
                    // Other control characters are not allowed in XML at all.
                    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
                    break;
                }
            }
        }

        void appendJsonEscaped(std::string& out, const char* text)
        {
            for (const char* at = text; at != nullptr && *at != '\0'; ++at)
            {
                const auto c = static_cast<unsigned char>(*at);
                switch (c)
                {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20)
                    {
                        char escaped[8];
                        std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                        out += escaped;
                    }
                    else
                        out += static_cast<char>(c);
                    break;
                }
            }
        }

        // Each channel moved by (r mod 120) - 60 with a fresh r of the C library's generator.
        uint32_t jitter(uint8_t channel)
        {
            int value = int(channel) + std::rand() % 120 - 60;
            return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }

        bool writeLine(DAZE::PStream* stream, const std::string& line) { return stream->write(line.data(), line.size()); }

        bool writeLine(DAZE::PStream* stream, const char* line) { return stream->write(line, std::strlen(line)); }

        // Creates one file, lets the writer fill it, closes and destroys the stream.
        template <typename Writer>
        void writeFile(uioFileSystem* fileSystem, bool json, const char* name, const char* directory, Writer writer)
        {
            char fileName[uioTrace::kFileNameSize];
            const char* text = name != nullptr ? name : "";
            int length = json ? std::snprintf(fileName, sizeof(fileName), "iotrace_%s.json", text)
                              : std::snprintf(fileName, sizeof(fileName), "iotrace_%s.xml", text);
            // A cut name could lose its extension (and the JSON file overwrite the XML one): skipped.
            if (length < 0 || static_cast<uint32_t>(length) >= sizeof(fileName))
                return;
            DAZE::PSeekableStream* stream =
                uioUtilityFileIO::s_createFileStream(fileSystem, fileName, directory, uioUtilityFileIO::MODE_WRITE, kUioHighestPriority);
            if (stream == nullptr)
                return;
            if (stream->isOpen())
            {
                writer(stream);
                stream->close();
            }
            delete stream;
        }
    }

    void* uioTrace::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioTrace::operator delete(void* block) { DAZE::PFree(block); }

    uioTrace::uioTrace() { m_ready = m_lock.getWaitEvent().initialize() == DAZE::PE_NO_ERROR && m_events.reserve(kInitialCapacity); }

    uioTrace::~uioTrace()
    {
        for (char* block : m_textBlocks)
            DAZE::PFree(block);
        m_lock.getWaitEvent().terminate();
    }

    void uioTrace::start()
    {
        if (s_recorder.load(std::memory_order_acquire) != nullptr)
            return;
        auto* recorder = new uioTrace();
        uioTrace* expected = nullptr;
        if (!recorder->m_ready || !s_recorder.compare_exchange_strong(expected, recorder))
            delete recorder;
    }

    void uioTrace::addEvent(uioSTraceEvent& event)
    {
        event.end = DAZE::DAZEOS::getTime();
        s_adders.fetch_add(1);
        uioTrace* recorder = s_recorder.load();
        if (recorder != nullptr)
        {
            DAZE::PCriticalSectionSemaphoreLock scope(recorder->m_lock);
            uioSTraceEvent copy = event;
            copy.title = recorder->copyText(event.title);
            copy.text = recorder->copyText(event.text);
            recorder->m_events.push_back(copy);
        }
        s_adders.fetch_sub(1);
    }

    void uioTrace::write(uioTrace* recorder, uioFileSystem* fileSystem, const char* name, const char* directory)
    {
        if (recorder == nullptr)
            return;
        DAZE::PCriticalSectionSemaphoreLock scope(recorder->m_lock);
        writeFile(fileSystem, false, name, directory, [recorder](DAZE::PStream* stream) { return recorder->writeXml(stream); });
        writeFile(fileSystem, true, name, directory, [recorder](DAZE::PStream* stream) { return recorder->writeJson(stream); });
    }

    void uioTrace::stop(uioFileSystem* fileSystem, const char* name, const char* directory)
    {
        uioTrace* recorder = s_recorder.exchange(nullptr);
        if (recorder == nullptr)
            return;
        // Adders that saw the recorder before it was unpublished finish first.
        while (s_adders.load() != 0)
            DAZE::DAZEOS::sleep(0);
        write(recorder, fileSystem, name, directory);
        delete recorder;
    }

    uioTrace* uioTrace::s_getRecorder() { return s_recorder.load(std::memory_order_acquire); }

    uint32_t uioTrace::getEventCount()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        return m_events.size();
    }

    uint32_t uioTrace::getEventCapacity()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        return m_events.capacity();
    }

    const char* uioTrace::s_getKindName(uint32_t kind) { return kind < KIND_COUNT ? s_kinds[kind].name : ""; }

    uint32_t uioTrace::s_getTrack(uint32_t kind, uint32_t threadIndex)
    {
        if (kind >= KIND_COUNT)
            return 0;
        if (s_kinds[kind].track != kWorkerTrack)
            return s_kinds[kind].track;
        return (threadIndex < kMaxWorkerTrack ? threadIndex : kMaxWorkerTrack) + 1;
    }

    const char* uioTrace::copyText(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        const uint64_t size = std::strlen(text) + 1;
        char* copy = nullptr;
        if (size > kTextBlockSize / 4)
        {
            // Long texts get a block of their own; the current block stays in use.
            copy = static_cast<char*>(DAZE::PMalloc(static_cast<std::size_t>(size)));
            if (m_textBlocks.push_back(copy) == nullptr)
            {
                DAZE::PFree(copy);
                return nullptr;
            }
        }
        else
        {
            if (m_textLeft < size)
            {
                char* block = static_cast<char*>(DAZE::PMalloc(kTextBlockSize));
                if (m_textBlocks.push_back(block) == nullptr)
                {
                    DAZE::PFree(block);
                    return nullptr;
                }
                m_textCursor = block;
                m_textLeft = kTextBlockSize;
            }
            copy = m_textCursor;
            m_textCursor += size;
            m_textLeft -= size;
        }
        std::memcpy(copy, text, static_cast<std::size_t>(size));
        return copy;
    }

    bool uioTrace::writeXml(DAZE::PStream* stream)
    {
        bool written = writeLine(stream, "<data date-time-format=\"iso8601\">\n");
        std::string line;
        for (const uioSTraceEvent& event : m_events)
        {
            const bool known = event.kind < KIND_COUNT;
            const uint32_t red = known ? jitter(s_kinds[event.kind].red) : 0;
            const uint32_t green = known ? jitter(s_kinds[event.kind].green) : 0;
            const uint32_t blue = known ? jitter(s_kinds[event.kind].blue) : 0;
            line = "<event start=\"";
            appendTime(line, event.start);
            line += "\" end=\"";
            appendTime(line, event.end);
            char middle[kLineSize];
            std::snprintf(middle, sizeof(middle), "\" isDuration=\"true\" trackNum=\"%i\" textColor=\"#000000\" color=\"#%.2x%.2x%.2x\" ",
                          static_cast<int>(s_getTrack(event.kind, event.threadIndex)), red, green, blue);
            line += middle;
            // With a title the attribute carries it; the text is shown, else the title.
            if (event.title != nullptr)
            {
                line += " title=\"";
                appendXmlEscaped(line, event.title);
                line += "\"";
            }
            line += ">";
            appendXmlEscaped(line, event.text != nullptr ? event.text : event.title);
            line += "</event>\n";
            written = writeLine(stream, line) && written;
        }
        return writeLine(stream, "</data>\n") && written;
    }

    bool uioTrace::writeJson(DAZE::PStream* stream)
    {
        static const char* const s_header[] = {
            "{\n\"traceEvents\": [\n",
            "{\"pid\":0,\"tid\":0,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"process_name\",\"args\":{\"name\":\"Process\"}},"
            "\n",
            "{\"pid\":0,\"tid\":0,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{\"name\":\"File "
            "IO\"}},\n",
        };
        bool written = true;
        for (const char* line : s_header)
            written = writeLine(stream, line) && written;
        char buffer[kLineSize];
        for (int i = 0; i <= static_cast<int>(kMaxWorkerTrack); ++i)
        {
            std::snprintf(buffer, sizeof(buffer),
                          "{\"pid\":0,\"tid\":%d,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{\"name\":"
                          "\"Worker Thread %d\"}},\n",
                          i + 1, i);
            written = writeLine(stream, buffer) && written;
        }
        written = writeLine(stream, "{\"pid\":0,\"tid\":8,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_name\",\"args\":{"
                                    "\"name\":\"Loading Stage\"}},\n") &&
                  written;
        written = writeLine(stream, "{\"pid\":0,\"tid\":8,\"ts\":0,\"ph\":\"M\",\"cat\":\"__metadata\",\"name\":\"thread_sort_index\","
                                    "\"args\":{\"sort_index\":10}},\n") &&
                  written;
        std::string line;
        for (uint32_t i = 0; i < m_events.size(); ++i)
        {
            const uioSTraceEvent& event = m_events[i];
            const double duration = event.end - event.start;
            std::snprintf(buffer, sizeof(buffer),
                          "{ \"pid\":%d, \"tid\":%d, \"ts\":%" PRIu64 ", \"dur\":%" PRIu64 ", \"ph\":\"X\", \"name\":\"", 0,
                          static_cast<int>(s_getTrack(event.kind, event.threadIndex)), microseconds(event.start), microseconds(duration));
            line = buffer;
            appendJsonEscaped(line, event.text != nullptr ? event.text : event.title != nullptr ? event.title : s_getKindName(event.kind));
            line += "\" }";
            if (i + 1 != m_events.size())
                line += ",";
            line += "\n";
            written = writeLine(stream, line) && written;
        }
        return writeLine(stream, "]\n}\n") && written;
    }
}
