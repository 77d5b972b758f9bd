// Folder listings over opendir/readdir. A listing reads the whole folder at its start, sorts it and
// then hands the entries out one by one, so the order does not depend on the file system.
#include "Platform/File/pltFindFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace Platform
{
    namespace
    {
        std::atomic<uint32_t> s_openFinds{0};

        struct Listing
        {
            std::vector<pltFindData> entries;
            std::size_t next = 0;
        };

        char foldUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

        bool equalsIgnoringCase(const char* a, const char* b)
        {
            for (; *a != 0 && *b != 0; ++a, ++b)
                if (foldUpper(*a) != foldUpper(*b))
                    return false;
            return *a == *b;
        }

        // Names in upper-case-folded order, then byte order, as the system's folder index keeps them.
        bool entryBefore(const pltFindData& a, const pltFindData& b)
        {
            for (const char *x = a.name, *y = b.name;; ++x, ++y)
            {
                unsigned char fx = static_cast<unsigned char>(foldUpper(*x));
                unsigned char fy = static_cast<unsigned char>(foldUpper(*y));
                if (fx != fy)
                    return fx < fy;
                if (*x == 0)
                    break;
            }
            return std::strcmp(a.name, b.name) < 0;
        }

        uint64_t toFileTime(const struct timespec& time)
        {
            constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
            int64_t ticks = (static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + time.tv_nsec / 100;
            return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
        }

        uint32_t attributesOf(const struct stat& target, bool link)
        {
            uint32_t attributes = S_ISDIR(target.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
            if (link)
                attributes |= kFileAttributeReparsePoint;
            return attributes;
        }

        // The entry of a name in the folder; false when it cannot be described (it vanished).
        bool describe(const std::string& folder, const char* name, pltFindData* data)
        {
            std::size_t length = std::strlen(name);
            if (length >= kMaxEntryName)
                return false;
            std::string path = folder + name;
            struct stat own;
            if (::lstat(path.c_str(), &own) != 0)
                return false;
            bool link = S_ISLNK(own.st_mode);
            struct stat target = own;
            // A link whose target is missing is described by the link itself.
            if (link && ::stat(path.c_str(), &target) != 0)
                target = own;
            *data = pltFindData{};
            data->attributes = attributesOf(target, link);
            data->creationTime = toFileTime(target.st_ctim);
            data->lastAccessTime = toFileTime(target.st_atim);
            data->lastWriteTime = toFileTime(target.st_mtim);
            uint64_t size = S_ISDIR(target.st_mode) ? 0 : static_cast<uint64_t>(target.st_size);
            data->sizeHigh = static_cast<uint32_t>(size >> 32);
            data->sizeLow = static_cast<uint32_t>(size);
            std::memcpy(data->name, name, length + 1);
            return true;
        }
    }

    FindHandle findFirstFile(const char* pattern, pltFindData* data)
    {
        if (pattern == nullptr || data == nullptr)
            return nullptr;
        const char* slash = std::strrchr(pattern, '/');
        std::string folder = slash == nullptr ? std::string("./") : std::string(pattern, std::size_t(slash - pattern) + 1);
        const char* wanted = slash == nullptr ? pattern : slash + 1;
        bool all = std::strcmp(wanted, "*") == 0;
        if (*wanted == 0)
            return nullptr;

        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr)
            return nullptr;
        auto* listing = new Listing();
        while (const struct dirent* entry = ::readdir(directory))
        {
            if (!all && !equalsIgnoringCase(entry->d_name, wanted))
                continue;
            pltFindData found;
            if (describe(folder, entry->d_name, &found))
                listing->entries.push_back(found);
        }
        ::closedir(directory);
        if (listing->entries.empty())
        {
            delete listing;
            return nullptr;
        }
        std::sort(listing->entries.begin(), listing->entries.end(), entryBefore);
        *data = listing->entries[0];
        listing->next = 1;
        s_openFinds.fetch_add(1, std::memory_order_relaxed);
        return listing;
    }

    bool findNextFile(FindHandle find, pltFindData* data)
    {
        auto* listing = static_cast<Listing*>(find);
        if (listing == nullptr || data == nullptr || listing->next >= listing->entries.size())
            return false;
        *data = listing->entries[listing->next++];
        return true;
    }

    void findClose(FindHandle find)
    {
        if (find == nullptr)
            return;
        delete static_cast<Listing*>(find);
        s_openFinds.fetch_sub(1, std::memory_order_relaxed);
    }

    uint32_t getFileAttributes(const char* path)
    {
        if (path == nullptr)
            return kInvalidFileAttributes;
        struct stat own;
        if (::lstat(path, &own) != 0)
            return kInvalidFileAttributes;
        bool link = S_ISLNK(own.st_mode);
        struct stat target = own;
        if (link && ::stat(path, &target) != 0)
            target = own;
        return attributesOf(target, link);
    }

    uint32_t openFindCount() { return s_openFinds.load(std::memory_order_relaxed); }
}
