// A fresh temporary folder for tests that write files, removed with everything in it at the end,
// and small helpers to read and create files there; and a file system on it whose driver runs every
// request at once on the calling thread.
#pragma once

#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Platform/File/pltFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class uioTestFolder
{
public:
    uioTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "uioTestXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        EXPECT_FALSE(m_path.empty());
    }
    ~uioTestFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    uioTestFolder(const uioTestFolder&) = delete;
    uioTestFolder& operator=(const uioTestFolder&) = delete;

    // The folder with a trailing separator, as file systems take their roots.
    std::string root() const { return m_path + "/"; }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }

    bool exists(const std::string& relative) const { return std::filesystem::exists(file(relative)); }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(file(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const std::string& relative, const std::string& content) const
    {
        std::ofstream(file(relative), std::ios::binary) << content;
    }
    void makeFolder(const std::string& relative) const { std::filesystem::create_directories(file(relative)); }
    // The names of the files directly in the folder (or one of its subfolders).
    std::vector<std::string> list(const std::string& relative = "") const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(relative.empty() ? m_path : file(relative)))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

// A driver without a thread (the memory-cache kind), initialised for the life of the object.
struct uioTestInlineDriver
{
    uioTestInlineDriver() { EXPECT_EQ(driver.initialize(), 0u); }
    ~uioTestInlineDriver() { driver.shutdown(); }
    uioTestInlineDriver(const uioTestInlineDriver&) = delete;
    uioTestInlineDriver& operator=(const uioTestInlineDriver&) = delete;

    Korrin::uioMemoryCacheDriver driver;
};

// The files below a root folder, every request served inline.
class uioTestFileSystem : private uioTestInlineDriver, public Korrin::uioWin32FileSystem
{
public:
    explicit uioTestFileSystem(const char* root) : uioTestInlineDriver(), Korrin::uioWin32FileSystem(&driver, root) {}
};

// A started disk driver with its thread, over the files below a fresh folder; every file a test opens
// is closed again by its end.
class uioStartedDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_openBefore = Platform::openFileCount();
        ASSERT_EQ(m_driver.initialize(), 0u);
        ASSERT_EQ(m_driver.start(), 0u);
    }
    void TearDown() override
    {
        stop();
        m_driver.shutdown();
        EXPECT_EQ(Platform::openFileCount(), m_openBefore);
    }
    // Stops the driver and waits until its thread has ended (what is queued is served first).
    void stop()
    {
        m_driver.stop();
        m_driver.waitForStop();
        EXPECT_FALSE(m_driver.isAlive());
    }

    Korrin::uioPriorityMediaDriver m_driver;
    uioTestFolder m_folder;
    Korrin::uioWin32FileSystem m_fileSystem{&m_driver, m_folder.root().c_str()};
    std::size_t m_openBefore = 0;
};
