// Programs started with posix_spawn.
#include "Platform/Process/pltProcessStart.h"

#include <mutex>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

namespace Platform
{
    namespace
    {
        std::mutex s_recordLock;
        uint64_t s_startCount = 0;
        std::string s_lastProgram;
        std::string s_lastCommandLine;
        bool s_held = false;
    }

    std::vector<std::string> splitCommandLine(const char* commandLine)
    {
        std::vector<std::string> arguments;
        if (commandLine == nullptr)
            return arguments;
        std::string current;
        bool inArgument = false;
        bool quoted = false;
        for (const char* p = commandLine; *p != 0; ++p)
        {
            if (*p == '"')
            {
                quoted = !quoted;
                inArgument = true;
            }
            else if (*p == ' ' && !quoted)
            {
                if (inArgument)
                    arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
            else
            {
                current.push_back(*p);
                inArgument = true;
            }
        }
        if (inArgument)
            arguments.push_back(current);
        return arguments;
    }

    bool startProcess(const char* programPath, const char* commandLine)
    {
        {
            std::lock_guard<std::mutex> guard(s_recordLock);
            ++s_startCount;
            s_lastProgram = programPath != nullptr ? programPath : "";
            s_lastCommandLine = commandLine != nullptr ? commandLine : "";
            if (s_held)
                return false;
        }
        if (programPath == nullptr || programPath[0] != '/')
            return false;
        std::vector<std::string> arguments = splitCommandLine(commandLine);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(programPath));
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        return posix_spawn(&child, programPath, nullptr, nullptr, argv.data(), environ) == 0;
    }

    uint64_t processStartCount()
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        return s_startCount;
    }

    std::string lastProcessProgram()
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        return s_lastProgram;
    }

    std::string lastProcessCommandLine()
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        return s_lastCommandLine;
    }

    void holdProcessStarts(bool hold)
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        s_held = hold;
    }
}
