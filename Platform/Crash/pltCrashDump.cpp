// The built-in crash-dump module. The writer runs inside the crash filter: it formats into buffers on
// its stack with the async-signal-safe string functions (strlen, strcmp, memcpy) and reads the module
// list with open and read. Its writes go through the file layer, which takes a lock (not
// async-signal-safe: a crash inside the file layer itself can stop here).
#include "Platform/Crash/pltCrashDump.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        std::atomic<uint32_t> s_state{kDumpModulePresent};
        std::atomic<uint32_t> s_loadCount{0};
        std::atomic<uint32_t> s_writeCount{0};
        std::atomic<uint32_t> s_lastKind{0};

        // The module handles: the module with its writer, and the one lacking it.
        char s_module = 0;
        char s_moduleWithoutWriter = 0;

        char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

        bool equalsIgnoringCase(const char* a, const char* b)
        {
            for (; *a != 0 && *b != 0; ++a, ++b)
                if (lower(*a) != lower(*b))
                    return false;
            return *a == *b;
        }

        // The dump's text, gathered in a buffer and written when it fills.
        class DumpText
        {
        public:
            explicit DumpText(FileHandle file) : m_file(file) {}

            void text(const char* value, uint32_t length)
            {
                for (uint32_t i = 0; i < length && m_ok; ++i)
                {
                    if (m_used == sizeof(m_buffer))
                        flush();
                    m_buffer[m_used++] = value[i];
                }
            }
            void text(const char* value) { text(value, uint32_t(std::strlen(value))); }
            void decimal(uint64_t value)
            {
                char digits[20];
                uint32_t count = 0;
                do
                {
                    digits[count++] = char('0' + value % 10);
                    value /= 10;
                } while (value != 0);
                while (count > 0)
                    text(&digits[--count], 1);
            }
            void hex(uint64_t value, uint32_t width)
            {
                static const char kDigits[] = "0123456789abcdef";
                text("0x", 2);
                for (uint32_t shift = width * 4; shift > 0; shift -= 4)
                    text(&kDigits[(value >> (shift - 4)) & 0xF], 1);
            }
            bool flush()
            {
                if (m_ok && m_used != 0)
                {
                    uint32_t written = 0;
                    m_ok = writeFile(m_file, m_buffer, m_used, &written) && written == m_used;
                }
                m_used = 0;
                return m_ok;
            }

        private:
            FileHandle m_file;
            char m_buffer[1024];
            uint32_t m_used = 0;
            bool m_ok = true;
        };

        // One line of /proc/self/maps: its path when the mapping is executable and backed by a file.
        const char* executablePath(const char* line)
        {
            const char* at = line;
            // Fields: address, permissions, offset, device, inode, then the path after blanks.
            for (int field = 0; field < 5; ++field)
            {
                while (*at == ' ')
                    ++at;
                const char* start = at;
                while (*at != 0 && *at != ' ')
                    ++at;
                if (field == 1 && (at - start < 3 || start[2] != 'x'))
                    return nullptr;
                if (at == start)
                    return nullptr;
            }
            while (*at == ' ')
                ++at;
            return *at == '/' ? at : nullptr;
        }

        // Offers every executable mapping of a file to the callback, once per path (the mappings of
        // one file lie together), and writes the modules it lets in.
        void writeModules(DumpText& dump, DumpCallback callback)
        {
            int maps;
            do
                maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
            while (maps < 0 && errno == EINTR);
            if (maps < 0)
                return;
            char chunk[2048];
            char line[4096];
            char previous[4096];
            previous[0] = 0;
            uint32_t length = 0;
            bool tooLong = false;
            for (;;)
            {
                ssize_t count = ::read(maps, chunk, sizeof(chunk));
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    break;
                for (ssize_t i = 0; i < count; ++i)
                {
                    if (chunk[i] != '\n')
                    {
                        if (length + 1 < sizeof(line))
                            line[length++] = chunk[i];
                        else
                            tooLong = true;
                        continue;
                    }
                    line[length] = 0;
                    const char* path = tooLong ? nullptr : executablePath(line);
                    length = 0;
                    tooLong = false;
                    if (path == nullptr || std::strcmp(path, previous) == 0)
                        continue;
                    const uint32_t pathLength = uint32_t(std::strlen(path));
                    std::memcpy(previous, path, pathLength + 1);
                    uint32_t flags = kDumpWriteModule | kDumpWriteDataSegments;
                    if (callback != nullptr &&
                        (!callback(kDumpCallbackIncludeModule, path, &flags) || !callback(kDumpCallbackModule, path, &flags)))
                        continue;
                    dump.text("module ");
                    dump.hex(flags, 8);
                    dump.text(" ");
                    dump.text(path, pathLength);
                    dump.text("\n");
                }
            }
            ::close(maps);
        }
    }

    DumpModuleHandle loadDumpModule(const char* name)
    {
        s_loadCount.fetch_add(1);
        if (name == nullptr || !equalsIgnoringCase(name, "DBGHELP.DLL"))
            return nullptr;
        switch (s_state.load())
        {
        case kDumpModulePresent:
            return &s_module;
        case kDumpModuleWithoutWriter:
            return &s_moduleWithoutWriter;
        default:
            return nullptr;
        }
    }

    void* getDumpModuleSymbol(DumpModuleHandle module, const char* name)
    {
        if (module != &s_module || name == nullptr || std::strcmp(name, "MiniDumpWriteDump") != 0)
            return nullptr;
        return reinterpret_cast<void*>(&miniDumpWriteDump);
    }

    bool freeDumpModule(DumpModuleHandle module) { return module == &s_module || module == &s_moduleWithoutWriter; }

    bool miniDumpWriteDump(FileHandle file, uint32_t dumpKind, const CrashException* exception, DumpCallback callback)
    {
        s_writeCount.fetch_add(1);
        s_lastKind.store(dumpKind);
        DumpText dump(file);
        dump.text("BRASMOOR CRASH DUMP 1\nkind ");
        dump.hex(dumpKind, 8);
        if (exception != nullptr)
        {
            dump.text("\nexception ");
            dump.decimal(exception->code);
            dump.text(" ");
            dump.decimal(exception->flags);
            dump.text(" ");
            dump.hex(reinterpret_cast<uintptr_t>(exception->address), 16);
        }
        else
            dump.text("\nexception none");
        dump.text("\n");
        uint32_t threadFlags = 0;
        if (callback == nullptr ||
            (callback(kDumpCallbackIncludeThread, nullptr, &threadFlags) && callback(kDumpCallbackThread, nullptr, &threadFlags)))
        {
            dump.text("thread ");
            dump.decimal(uint64_t(syscall(SYS_gettid)));
            dump.text("\n");
        }
        writeModules(dump, callback);
        dump.text("end\n");
        return dump.flush();
    }

    const char* systemErrorText(uint32_t error)
    {
        switch (error)
        {
        case 0:
            return "The operation completed successfully.";
        case kErrorFileNotFound:
            return "The system cannot find the file specified.";
        case kErrorPathNotFound:
            return "The system cannot find the path specified.";
        case kErrorTooManyOpenFiles:
            return "The system cannot open the file.";
        case kErrorAccessDenied:
            return "Access is denied.";
        case kErrorInvalidHandle:
            return "The handle is invalid.";
        case kErrorWriteProtect:
            return "The media is write protected.";
        case kErrorGenFailure:
            return "A device attached to the system is not functioning.";
        case kErrorDiskFull:
            return "There is not enough space on the disk.";
        case kErrorFilenameTooLong:
            return "The filename or extension is too long.";
        default:
            return "Unknown error.";
        }
    }

    void setDumpModuleState(EDumpModuleState state) { s_state.store(state); }

    uint32_t dumpModuleLoadCount() { return s_loadCount.load(); }

    uint32_t miniDumpWriteCount() { return s_writeCount.load(); }

    uint32_t lastMiniDumpKind() { return s_lastKind.load(); }
}
