// Shared by the path resolver's tests: packs and their tables written byte by byte by the format, a
// reader of whole streams, the names a source lists, and a fixture that starts the file layer and the resolver in a fresh
// temporary folder and stops them again.
#pragma once

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityPathResolver/uprSource.h"
#include "Platform/File/pltFile.h"
#include "Platform/File/pltFindFile.h"
#include "SceneCore/Core/DAZEStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace uprTestData
{
    // The names a source lists for a prefix and a suffix, in the source's order.
    inline std::vector<std::string> listed(Korrin::uprSource& source, const char* prefix, const char* suffix)
    {
        CommonCore::ccVector<const char*> names;
        source.listFiles(prefix, suffix, names);
        return std::vector<std::string>(names.begin(), names.end());
    }

    // One record of a table as stored.
    struct RawEntry
    {
        uint32_t nameOffset;
        uint64_t offset;
        uint64_t size;
        uint64_t lastWriteTime;
    };

    inline void putU32(std::string& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    inline void putU64(std::string& out, uint64_t value)
    {
        putU32(out, static_cast<uint32_t>(value));
        putU32(out, static_cast<uint32_t>(value >> 32));
    }

    // "STOC", version, count, the 72-byte entries, then the string pool as given.
    inline std::string table(const std::vector<RawEntry>& entries, const std::string& pool, uint32_t version = 1,
                             uint32_t count = UINT32_MAX)
    {
        std::string out = "STOC";
        putU32(out, version);
        putU32(out, count == UINT32_MAX ? static_cast<uint32_t>(entries.size()) : count);
        for (const RawEntry& entry : entries)
        {
            out.append(40, '\0');
            putU32(out, entry.nameOffset);
            putU32(out, 0);
            putU64(out, entry.offset);
            putU64(out, entry.size);
            putU64(out, entry.lastWriteTime);
        }
        return out + pool;
    }

    struct StoredFile
    {
        std::string name;
        std::string data;
        uint64_t lastWriteTime = 0;
    };

    struct Pack
    {
        std::string pack;
        std::string table;
    };

    // Each file's bytes start at the next multiple of alignment; names follow one another in the pool.
    inline Pack pack(const std::vector<StoredFile>& files, uint64_t alignment = 1)
    {
        Pack out;
        std::vector<RawEntry> entries;
        std::string pool;
        for (const StoredFile& file : files)
        {
            while (out.pack.size() % alignment != 0)
                out.pack.push_back('\0');
            entries.push_back({static_cast<uint32_t>(pool.size()), out.pack.size(), file.data.size(), file.lastWriteTime});
            out.pack += file.data;
            pool += file.name;
            pool.push_back('\0');
        }
        out.table = table(entries, pool);
        return out;
    }

    inline std::string readAll(DAZE::PSeekableStream* stream)
    {
        std::string out;
        char buffer[256];
        for (;;)
        {
            uint64_t n = stream->read(buffer, sizeof(buffer));
            if (n == 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }

    // Deletes a stream the resolver handed out.
    struct StreamDeleter
    {
        void operator()(DAZE::PSeekableStream* stream) const { delete stream; }
    };
    using StreamPtr = std::unique_ptr<DAZE::PSeekableStream, StreamDeleter>;

    // A started file layer and resolver over a fresh folder, whose file system serves every request
    // inline; stops both at the end and checks that no file or listing stayed open.
    class ResolverTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_openFilesBefore = Platform::openFileCount();
            m_openFindsBefore = Platform::openFindCount();
            ASSERT_EQ(Korrin::uioUtilityFileIO::s_initialize(), 0u);
            ASSERT_EQ(Korrin::uprPathResolver::s_initialize(), DAZE::PE_NO_ERROR);
        }
        void TearDown() override
        {
            Korrin::uprPathResolver::s_refreshSuspended.store(0);
            Korrin::uprPathResolver::s_terminate();
            Korrin::uioUtilityFileIO::s_terminate();
            EXPECT_EQ(Platform::openFileCount(), m_openFilesBefore);
            EXPECT_EQ(Platform::openFindCount(), m_openFindsBefore);
        }

        void writePack(const std::string& base, const Pack& data) const
        {
            m_folder.makeFolder("packs");
            m_folder.write("packs/" + base + ".spk", data.pack);
            m_folder.write("packs/" + base + ".stc", data.table);
        }

        uioTestFolder m_folder;
        uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
        std::size_t m_openFilesBefore = 0;
        uint32_t m_openFindsBefore = 0;
    };
}
