// The headless video decoder: scripted stream descriptions and a record of the opens.
#include "Platform/Video/pltVideo.h"

#include <atomic>
#include <mutex>

namespace Platform
{
    struct pltVideoReader
    {
        pltVideoStreamInfo info;
    };

    namespace
    {
        std::mutex s_lock;
        pltVideoStreamResponder s_responder = nullptr;
        std::vector<std::string> s_opened;
        std::atomic<uint32_t> s_live{0};
    }

    pltVideoStreamResponder setVideoStreamResponder(pltVideoStreamResponder responder)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        pltVideoStreamResponder previous = s_responder;
        s_responder = responder;
        return previous;
    }

    void videoReset()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_opened.clear();
    }

    std::vector<std::string> videoOpenedPaths()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_opened;
    }

    pltVideoReader* videoReaderOpen(const char* path)
    {
        pltVideoStreamResponder responder;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            s_opened.emplace_back(path != nullptr ? path : "");
            responder = s_responder;
        }
        pltVideoStreamInfo info;
        if (path == nullptr || responder == nullptr || !responder(path, &info))
            return nullptr;
        s_live.fetch_add(1);
        return new pltVideoReader{info};
    }

    void videoReaderClose(pltVideoReader* reader)
    {
        if (reader == nullptr)
            return;
        delete reader;
        s_live.fetch_sub(1);
    }

    pltVideoStreamInfo videoReaderStreamInfo(const pltVideoReader* reader)
    {
        return reader != nullptr ? reader->info : pltVideoStreamInfo{};
    }

    uint32_t videoLiveReaderCount() { return s_live.load(); }
}
