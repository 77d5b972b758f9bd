// The PC save device: ".fsav" files in the saves folder.
#include "ProfilesPC/aprSaveDevicePC.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/File/pltFile.h"
#include "Platform/File/pltFindFile.h"
#include "ProfilesPC/aprSaveFileFormat.h"
#include "ProfilesPC/aprSavedGamePC.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSaveExtension = ".fsav";
        // The new content of a save is written here, beside the file it replaces.
        constexpr const char* kPendingSuffix = ".fsav.new";
        constexpr uint32_t kReadChunk = 65536;

        std::u16string fromUtf8(const std::string& text)
        {
            std::u16string out;
            std::size_t i = 0;
            while (i < text.size())
            {
                uint8_t lead = uint8_t(text[i]);
                uint32_t code = lead;
                std::size_t length = 1;
                if (lead >= 0xF0 && i + 3 < text.size())
                {
                    code = ((lead & 0x07u) << 18) | ((uint8_t(text[i + 1]) & 0x3Fu) << 12) | ((uint8_t(text[i + 2]) & 0x3Fu) << 6) |
                           (uint8_t(text[i + 3]) & 0x3Fu);
                    length = 4;
                }
                else if (lead >= 0xE0 && i + 2 < text.size())
                {
                    code = ((lead & 0x0Fu) << 12) | ((uint8_t(text[i + 1]) & 0x3Fu) << 6) | (uint8_t(text[i + 2]) & 0x3Fu);
                    length = 3;
                }
                else if (lead >= 0xC0 && i + 1 < text.size())
                {
                    code = ((lead & 0x1Fu) << 6) | (uint8_t(text[i + 1]) & 0x3Fu);
                    length = 2;
                }
                if (code >= 0x10000)
                {
                    code -= 0x10000;
                    out.push_back(char16_t(0xD800 + (code >> 10)));
                    out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
                }
                else
                    out.push_back(char16_t(code));
                i += length;
            }
            return out;
        }

        std::string toUtf8(const std::u16string& text)
        {
            std::string out;
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                uint32_t code = text[i];
                if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                {
                    code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                    ++i;
                }
                if (code < 0x80)
                    out.push_back(char(code));
                else if (code < 0x800)
                {
                    out.push_back(char(0xC0 | (code >> 6)));
                    out.push_back(char(0x80 | (code & 0x3F)));
                }
                else if (code < 0x10000)
                {
                    out.push_back(char(0xE0 | (code >> 12)));
                    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                    out.push_back(char(0x80 | (code & 0x3F)));
                }
                else
                {
                    out.push_back(char(0xF0 | (code >> 18)));
                    out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                    out.push_back(char(0x80 | (code & 0x3F)));
                }
            }
            return out;
        }

        const std::u16string& fileNameOf(const aprSavedGame& record) { return static_cast<const aprSavedGamePC&>(record).m_fileName; }

        bool endsWithSaveExtension(const char* name, std::size_t& stemLength)
        {
            std::size_t length = std::strlen(name);
            std::size_t extension = std::strlen(kSaveExtension);
            if (length < extension)
                return false;
            // Names are matched as the system matches them: without regard to case.
            for (std::size_t i = 0; i < extension; ++i)
            {
                char c = name[length - extension + i];
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
                if (c != kSaveExtension[i])
                    return false;
            }
            stemLength = length - extension;
            return true;
        }

        // The number of UTF-16 units of a UTF-8 text.
        std::size_t utf16Length(const std::string& text)
        {
            std::size_t units = 0;
            for (unsigned char c : text)
            {
                if ((c & 0xC0) != 0x80)
                    units += c >= 0xF0 ? 2 : 1;
            }
            return units;
        }

        // Writes all bytes to the open file and makes them durable.
        bool writeAll(Platform::FileHandle file, const uint8_t* data, uint32_t size)
        {
            uint32_t written = 0;
            if (size != 0 && (!Platform::writeFile(file, data, size, &written) || written != size))
                return false;
            return Platform::flushFileBuffers(file);
        }
    }

    std::string aprMakeSavesPath(const std::string& savesFolder, const std::string& name)
    {
        if (savesFolder.empty())
            return std::string();
        std::string path = savesFolder + "/" + name;
        if (utf16Length(path) + 1 > aprSaveDevicePC::kMaxPathUnits)
            return std::string();
        return path;
    }

    bool aprCreateFolderPath(const std::string& folder)
    {
        if (folder.empty())
            return false;
        for (std::size_t at = 1; at <= folder.size(); ++at)
        {
            if (at != folder.size() && folder[at] != '/')
                continue;
            std::string part = folder.substr(0, at);
            if (Platform::createDirectory(part.c_str()))
                continue;
            if (Platform::lastFileError() != Platform::kErrorAlreadyExists)
                return false;
        }
        uint32_t attributes = Platform::getFileAttributes(folder.c_str());
        return attributes != Platform::kInvalidFileAttributes && (attributes & Platform::kFileAttributeDirectory) != 0;
    }

    aprSaveDevicePC::aprSaveDevicePC(std::string savesFolder) : m_savesFolder(std::move(savesFolder)) {}

    std::string aprSaveDevicePC::makePath(const std::u16string& fileName, const char* extension) const
    {
        return aprMakeSavesPath(m_savesFolder, toUtf8(fileName) + extension);
    }

    std::u16string aprSaveDevicePC::s_makeFileName(uint32_t playthroughId, uint32_t kind)
    {
        std::string name = std::to_string(playthroughId) + "_";
        switch (kind)
        {
        case kSaveSlotNumbered:
        {
            Platform::pltLocalTime local{};
            aprLocalTimeOfFileTime(static_cast<uint64_t>(Platform::preciseSystemFileTime()), local);
            char part[64];
            std::snprintf(part, sizeof(part), "save_%02d-%02d-%04d_%02d-%02d-%02d", local.day, local.month, local.year, local.hour,
                          local.minute, local.second);
            name += part;
            break;
        }
        case kSaveSlotAutosave1:
        case kSaveSlotAutosave2:
        case kSaveSlotAutosave3:
            name += "autosave" + std::to_string(kind);
            break;
        case kSaveSlotQuicksave:
            name += "quicksave";
            break;
        default:
            break;
        }
        return fromUtf8(name);
    }

    bool aprWriteFileReplacing(const std::string& path, const std::string& pending, const uint8_t* data, uint32_t size)
    {
        Platform::FileHandle file = Platform::createFile(pending.c_str(), Platform::kFileGenericWrite, Platform::kFileOpenAlways);
        if (file == Platform::kInvalidFileHandle)
            return false;
        bool ok = Platform::setEndOfFile(file) && writeAll(file, data, size);
        ok = Platform::closeFile(file) && ok;
        if (ok)
            ok = Platform::moveFileReplace(pending.c_str(), path.c_str());
        if (!ok)
            Platform::deleteFile(pending.c_str());
        return ok;
    }

    bool aprReadFileBytes(Platform::FileHandle file, uint32_t count, CommonCore::ccMemoryStream& out)
    {
        // One byte beyond the end: the stream grows when a write reaches its capacity, which would copy
        // every byte read so far once more.
        uint64_t needed = uint64_t(out.getPosition()) + count + 1;
        if (needed <= 0xFFFFFFFFu && out.getCapacity() < needed)
            out.reserve(static_cast<uint32_t>(needed));
        uint8_t chunk[kReadChunk];
        uint32_t total = 0;
        while (total < count)
        {
            uint32_t want = count - total < kReadChunk ? count - total : kReadChunk;
            uint32_t got = 0;
            if (!Platform::readFile(file, chunk, want, &got) || got == 0 || !out.write(chunk, got))
                return false;
            total += got;
        }
        return true;
    }

    uint32_t aprSaveDevicePC::write(aprPlayerProfile* profile, const CommonCore::ccMemoryStream& stream, const aprSavedGame& record)
    {
        (void)profile;
        const std::u16string& name = fileNameOf(record);
        std::string path = makePath(name, kSaveExtension);
        std::string pending = makePath(name, kPendingSuffix);
        if (path.empty() || pending.empty() || !aprCreateFolderPath(m_savesFolder))
            return 1;
        return aprWriteFileReplacing(path, pending, stream.getBuffer(), stream.getSize()) ? 0 : 1;
    }

    uint32_t aprSaveDevicePC::read(aprPlayerProfile* profile, CommonCore::ccMemoryStream& stream, const aprSavedGame& record,
                                   uint32_t count, uint32_t gameValue)
    {
        (void)profile;
        (void)gameValue;
        std::string path = makePath(fileNameOf(record), kSaveExtension);
        if (path.empty())
            return 1;
        Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericRead, Platform::kFileOpenExisting);
        if (file == Platform::kInvalidFileHandle)
            return 1;
        uint32_t result = 1;
        uint64_t fileSize = 0;
        if (Platform::getFileSize(file, &fileSize))
        {
            if (count == 0)
                count = fileSize > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(fileSize);
            // A count beyond the file cannot be read whole: refused before anything is allocated.
            if (count != 0 && count <= fileSize)
            {
                stream.seek(0);
                if (aprReadFileBytes(file, count, stream))
                    result = 0;
            }
        }
        Platform::closeFile(file);
        return result;
    }

    aprSavedGame* aprSaveDevicePC::createRecord(uint32_t playthroughId, uint32_t kind)
    {
        aprSavedGamePC* record = new aprSavedGamePC();
        record->m_fileName = s_makeFileName(playthroughId, kind);
        return record;
    }

    void aprSaveDevicePC::describeRecord(aprSavedGame& record, const uint8_t* description, bool specialSlot)
    {
        (void)record;
        (void)description;
        (void)specialSlot;
    }

    void aprSaveDevicePC::setScreenshot(DAZE::PTexture* texture) { (void)texture; }

    uint32_t aprSaveDevicePC::deleteSave(aprPlayerProfile* profile, const aprSavedGame& record)
    {
        (void)profile;
        std::string path = makePath(fileNameOf(record), kSaveExtension);
        if (path.empty() || !Platform::deleteFile(path.c_str()))
            return 1;
        return 0;
    }

    uint32_t aprSaveDevicePC::enumerate(aprPlayerProfile* profile, CommonCore::ccVector<aprSavedGame*>& list)
    {
        // The listing names every entry; the ".fsav" files among them are the saves. Without a saves
        // folder there is nothing to list (the pattern would list the root of the file system).
        if (m_savesFolder.empty())
            return 0;
        std::string pattern = m_savesFolder + "/*";
        Platform::pltFindData entry;
        Platform::FindHandle find = Platform::findFirstFile(pattern.c_str(), &entry);
        if (find == nullptr)
            return 0;
        do
        {
            std::size_t stemLength = 0;
            if ((entry.attributes & Platform::kFileAttributeDirectory) != 0 || !endsWithSaveExtension(entry.name, stemLength))
                continue;
            aprSavedGamePC* record = new aprSavedGamePC();
            record->m_fileName = fromUtf8(std::string(entry.name, stemLength));
            CommonCore::ccMemoryStream bytes;
            if (read(profile, bytes, *record, kSaveHeaderSize, 0) != 0)
            {
                delete record;
                continue;
            }
            // A header that does not read leaves a record of zeros, marked unreadable.
            aprSSaveHeader header{};
            uint32_t headerLength = 0;
            readSaveHeader(bytes.getBuffer(), bytes.getSize(), headerLength, header);
            makeSavedGameRecord(*record, header);
            list.push_back(record);
        } while (Platform::findNextFile(find, &entry));
        Platform::findClose(find);
        return 0;
    }
}
