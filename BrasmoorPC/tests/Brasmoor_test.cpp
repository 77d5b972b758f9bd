// The launcher as a program: started in a folder of test data, ended from outside by a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Brasmoor_test
{
    namespace fs = std::filesystem;

    struct LauncherRun
    {
        int status = 0;
        std::string errorOutput;
    };

    // True once the process has its own handler for the signal (the engine's window layer installs it
    // when the main window exists), read from the kernel's record of the process.
    bool catchesSignal(pid_t pid, int signalNumber)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return ((std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1) != 0;
        return false;
    }

    // Starts the launcher in the folder with the arguments, waits until it has entered its run (its close
    // signals are installed), sends the signal and waits for it to end. The wait for the start polls the
    // process record every millisecond, for at most ten seconds (a start under the sanitizers takes a
    // few hundred milliseconds).
    LauncherRun runLauncher(const fs::path& folder, const std::vector<std::string>& arguments, int signalNumber)
    {
        fs::path errorFile = folder / "stderr.txt";
        pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            // The program's documents folder is made inside the test's folder, never the user's.
            const fs::path documents = folder / "Documents";
            setenv("BRASMOOR_DOCUMENTS_DIR", documents.c_str(), 1);
            int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(BRASMOOR_LAUNCHER_PATH));
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(BRASMOOR_LAUNCHER_PATH, argv.data());
            _exit(127);
        }
        LauncherRun run;
        // Signal 0: no signal is sent; the program is given ten seconds to end by itself and is killed
        // after that. Otherwise the signal is sent once the program catches it (at most ten seconds on).
        const bool endsByItself = signalNumber == 0;
        for (int i = 0; i < 10000 && (endsByItself || !catchesSignal(pid, signalNumber)); ++i)
        {
            if (waitpid(pid, &run.status, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
            usleep(1000);
        }
        if (pid > 0)
        {
            kill(pid, endsByItself ? SIGKILL : signalNumber);
            waitpid(pid, &run.status, 0);
        }
        std::ifstream error(errorFile);
        std::stringstream text;
        text << error.rdbuf();
        run.errorOutput = text.str();
        return run;
    }

    class BrasmoorLauncher : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_folder = fs::temp_directory_path() / ("brasmoor_launcher_" + std::to_string(getpid()));
            fs::remove_all(m_folder);
            fs::create_directories(m_folder / "boot");
            // The demo packs that the build writes beside the launcher's run folder: a game without its
            // data ends its start-up as failed.
            fs::copy(fs::path(BRASMOOR_LAUNCHER_PATH).parent_path().parent_path() / "run" / "packs", m_folder / "packs");
        }
        void TearDown() override { fs::remove_all(m_folder); }

        fs::path m_folder;
    };

    // Exit code 0 after SIGINT and after SIGTERM: the window closes, the run loop ends and the shipped
    // configuration ends the process at once with 0. The password of the command line reaches no output.
    TEST_F(BrasmoorLauncher, ASignalEndsTheRunWithExitCodeZeroAndNoSecretIsWritten)
    {
        std::ofstream(m_folder / "boot" / "appconfig.txt") << "; test data\nquickboot\n  nomusic  \nED_dred\n";
        for (int signalNumber : {SIGINT, SIGTERM})
        {
            LauncherRun run = runLauncher(m_folder, {"-lang=FRA", "-auth_password=s3cr3t-Pa55", "-telemetry=0"}, signalNumber);
            ASSERT_TRUE(WIFEXITED(run.status)) << "signal " << signalNumber << " ended the process by itself: " << run.errorOutput;
            EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.errorOutput;
            EXPECT_EQ(run.errorOutput.find("s3cr3t"), std::string::npos) << run.errorOutput;
        }
    }

    // No "boot" folder, no configuration file: no error, the run starts and ends the same way.
    TEST_F(BrasmoorLauncher, AMissingConfigurationFileIsNoError)
    {
        fs::remove_all(m_folder / "boot");
        LauncherRun run = runLauncher(m_folder, {}, SIGINT);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.errorOutput;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.errorOutput;
    }

    // Without its data packs the start-up cannot mount the game data: the failure is reported and the
    // run ends by itself with exit code 1.
    TEST_F(BrasmoorLauncher, WithoutDataTheStartUpFailsAndTheRunEndsWithExitCodeOne)
    {
        fs::remove_all(m_folder / "packs");
        LauncherRun run = runLauncher(m_folder, {"-quickboot"}, 0);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.errorOutput;
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.errorOutput;
        EXPECT_NE(run.errorOutput.find("the game data could not be mounted"), std::string::npos) << run.errorOutput;
    }

    // The two markers are in the program's dynamic symbol table (the engine library does not need them).
    TEST(BrasmoorProgram, ExportsTheHybridGraphicsMarkers)
    {
        std::ifstream program(BRASMOOR_LAUNCHER_PATH, std::ios::binary);
        std::stringstream bytes;
        bytes << program.rdbuf();
        std::string image = bytes.str();
        EXPECT_NE(image.find("NvOptimusEnablement"), std::string::npos);
        EXPECT_NE(image.find("AmdPowerXpressRequestHighPerformance"), std::string::npos);
    }
} // namespace Brasmoor_test
