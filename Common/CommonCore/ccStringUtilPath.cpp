// ccStringUtil path functions: normalisation to lower case and '/' separators, directory, file name
// and extension parts, path tests, and the salts of data names (a final '$' and digits or capitals).
#include "Common/CommonCore/ccStringUtil.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr uint32_t NOT_FOUND = ccStringUtil::NOT_FOUND;

        // Appended by the directory normalisers.
        constexpr char s_directorySeparator[] = "/";

        template <typename Char>
        inline bool isSeparator(Char character)
        {
            return character == '/' || character == '\\';
        }

        template <typename Char>
        inline Char normalizedPathChar(Char character)
        {
            if (character >= 'A' && character <= 'Z')
                return static_cast<Char>(character + 32);
            return character == '\\' ? static_cast<Char>('/') : character;
        }

        // Lower-cases (when asked) and turns '\' into '/' over the first length characters.
        template <typename Char>
        void normalizeInPlace(Char* text, uint32_t length, bool lowercase)
        {
            if (text == nullptr)
                return;
            for (uint32_t i = 0; i < length; ++i)
            {
                if (text[i] == '\\')
                    text[i] = '/';
                else if (lowercase && text[i] >= 'A' && text[i] <= 'Z')
                    text[i] = static_cast<Char>(text[i] + 32);
            }
        }

        template <typename Char>
        uint32_t lengthOf(const Char* text)
        {
            uint32_t length = 0;
            while (text != nullptr && text[length] != 0)
                ++length;
            return length;
        }

        // Last position (within the first length characters) of the unit, or NOT_FOUND.
        template <typename Char>
        uint32_t lastOf(const Char* text, uint32_t length, Char unit)
        {
            for (uint32_t i = length; text != nullptr && i > 0; --i)
            {
                if (text[i - 1] == unit)
                    return i - 1;
            }
            return NOT_FOUND;
        }

        template <typename Char>
        uint32_t lastSeparator(const Char* text, uint32_t length)
        {
            for (uint32_t i = length; text != nullptr && i > 0; --i)
            {
                if (isSeparator(text[i - 1]))
                    return i - 1;
            }
            return NOT_FOUND;
        }

        // Removes the first count characters of a 16-bit string in place.
        void removeHead(ccUniString& text, uint32_t count)
        {
            uint32_t length = text.len();
            if (count == 0 || count > length)
                return;
            char16_t* buffer = text.getBuffer();
            std::memmove(buffer, buffer + count, (length - count) * sizeof(char16_t));
            text.forceLen(length - count);
        }

        void cutAt(ccUniString& text, uint32_t length)
        {
            if (length < text.len())
                text.forceLen(length);
        }

        void cutAt(ccString& text, uint32_t length)
        {
            if (length < text.len())
                text.forceLen(length);
        }

        bool isSaltCharacter(char character) { return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z'); }

        // Length of the text without its salt.
        uint32_t unsaltedLength(const char* text)
        {
            uint32_t salt = ccStringUtil::getSaltIndex(text);
            return salt != NOT_FOUND ? salt : lengthOf(text);
        }

        // After the first ':' (if any) none of these characters may appear.
        constexpr char s_invalidPathCharacters[] = ":*?\"<>|";
    }

    // ---- Paths and file names ----

    void ccStringUtil::normalizePath(ccString& path) { normalizeInPlace(path.getBuffer(), path.len(), true); }

    void ccStringUtil::normalizePath(ccUniString& path) { normalizeInPlace(path.getBuffer(), path.len(), true); }

    void ccStringUtil::normalizePathNoLowercase(ccString& path) { normalizeInPlace(path.getBuffer(), path.len(), false); }

    void ccStringUtil::normalizeSeparators(ccString& path) { normalizeInPlace(path.getBuffer(), path.len(), false); }

    void ccStringUtil::normalizeSeparators(ccUniString& path) { normalizeInPlace(path.getBuffer(), path.len(), false); }

    void ccStringUtil::normalizeSeparators(char* path) { normalizeInPlace(path, lengthOf(path), false); }

    void ccStringUtil::normalizeSeparators(char16_t* path) { normalizeInPlace(path, lengthOf(path), false); }

    void ccStringUtil::normalizeDirectory(ccString& path)
    {
        normalizePath(path);
        if (!endWith(path, s_directorySeparator))
            path += s_directorySeparator;
    }

    void ccStringUtil::normalizeDirectoryNoLowercase(ccString& path)
    {
        normalizePathNoLowercase(path);
        if (!endWith(path, s_directorySeparator))
            path += s_directorySeparator;
    }

    void ccStringUtil::getFileName(ccString& path)
    {
        normalizePath(path);
        uint32_t slash = lastOf(path.c_str(), path.len(), '/');
        if (slash != NOT_FOUND)
            path.remove(0, slash + 1);
    }

    void ccStringUtil::getFileName(ccUniString& path)
    {
        normalizePath(path);
        uint32_t slash = lastOf(path.c_str(), path.len(), u'/');
        if (slash != NOT_FOUND)
            removeHead(path, slash + 1);
    }

    void ccStringUtil::getFileNameWithoutExtension(ccString& path)
    {
        uint32_t dot = lastOf(path.c_str(), path.len(), '.');
        if (dot != NOT_FOUND)
            path.forceLen(dot);
        uint32_t separator = lastSeparator(path.c_str(), path.len());
        if (separator != NOT_FOUND)
            path.remove(0, separator + 1);
    }

    void ccStringUtil::getFileNameWithoutExtension(ccUniString& path)
    {
        uint32_t dot = lastOf(path.c_str(), path.len(), u'.');
        if (dot != NOT_FOUND)
            path.forceLen(dot);
        uint32_t separator = lastSeparator(path.c_str(), path.len());
        if (separator != NOT_FOUND)
            removeHead(path, separator + 1);
    }

    bool ccStringUtil::getFileNameWithoutExtension(const char* path, char* buffer, uint32_t size)
    {
        if (buffer == nullptr || size == 0)
            return false;
        uint32_t length = lengthOf(path);
        uint32_t separator = lastSeparator(path, length);
        const char* name = separator != NOT_FOUND ? path + separator + 1 : path;
        // The name ends at its first '.'.
        uint32_t nameLength = 0;
        while (name != nullptr && name[nameLength] != 0 && name[nameLength] != '.')
            ++nameLength;
        if (nameLength == 0)
        {
            buffer[0] = 0;
            return false;
        }
        // The buffer holds size bytes: at most size - 1 characters and the terminator.
        uint32_t n = nameLength < size ? nameLength : size - 1;
        std::memmove(buffer, name, n);
        buffer[n] = 0;
        return n == nameLength;
    }

    void ccStringUtil::getExtension(ccString& path)
    {
        uint32_t dot = lastOf(path.c_str(), path.len(), '.');
        if (dot != NOT_FOUND && dot != 0)
            path.remove(0, dot);
    }

    const char* ccStringUtil::getExtension(const char* path)
    {
        uint32_t dot = lastOf(path, lengthOf(path), '.');
        return dot != NOT_FOUND ? path + dot + 1 : nullptr;
    }

    void ccStringUtil::getExtensionWithoutSalt(ccString& path)
    {
        getExtension(path);
        uint32_t dollar = lastOf(path.c_str(), path.len(), '$');
        if (dollar != NOT_FOUND)
            path.forceLen(dollar);
    }

    void ccStringUtil::changeExtension(ccString& path, const char* extension)
    {
        removeExtension(path);
        if (extension == nullptr || extension[0] == 0)
            return;
        if (extension[0] != '.')
            path += '.';
        path += extension;
    }

    void ccStringUtil::changeExtension(ccUniString& path, const char16_t* extension)
    {
        removeExtension(path);
        if (extension == nullptr)
        {
            static constexpr char16_t nullText[] = u"NULL Pointer";
            path.append(nullText, sizeof(nullText) / sizeof(char16_t) - 1);
            return;
        }
        if (extension[0] == 0)
            return;
        if (extension[0] != u'.')
        {
            static constexpr char16_t dot = u'.';
            path.append(&dot, 1);
        }
        path.append(extension, lengthOf(extension));
    }

    void ccStringUtil::removeExtension(ccString& path)
    {
        uint32_t dot = lastOf(path.c_str(), path.len(), '.');
        if (dot != NOT_FOUND)
            path.forceLen(dot);
    }

    void ccStringUtil::removeExtension(ccUniString& path)
    {
        uint32_t dot = lastOf(path.c_str(), path.len(), u'.');
        if (dot != NOT_FOUND)
            path.forceLen(dot);
    }

    void ccStringUtil::removeExtension(char* path)
    {
        uint32_t dot = lastOf(path, lengthOf(path), '.');
        if (dot != NOT_FOUND)
            path[dot] = 0;
    }

    void ccStringUtil::getDirectory(ccString& path)
    {
        normalizePath(path);
        uint32_t slash = lastOf(path.c_str(), path.len(), '/');
        if (slash == NOT_FOUND)
            path.clear();
        else
            cutAt(path, slash + 1);
    }

    void ccStringUtil::getDirectory(ccUniString& path)
    {
        normalizePath(path);
        uint32_t slash = lastOf(path.c_str(), path.len(), u'/');
        if (slash == NOT_FOUND)
            cutAt(path, 0);
        else
            cutAt(path, slash + 1);
    }

    uint32_t ccStringUtil::countSeparators(const char* path)
    {
        uint32_t count = 0;
        for (; path != nullptr && *path != 0; ++path)
        {
            if (isSeparator(*path))
                ++count;
        }
        return count;
    }

    char ccStringUtil::getDriveLetter(const ccString& path) { return getDriveLetter(path.c_str()); }

    char ccStringUtil::getDriveLetter(const char* path)
    {
        if (path == nullptr || std::strchr(path, ':') == nullptr)
            return 0;
        return path[0];
    }

    bool ccStringUtil::isAbsolutePath(const ccString& path) { return isAbsolutePath(path.c_str()); }

    bool ccStringUtil::isAbsolutePath(const char* path) { return path != nullptr && path[0] != 0 && std::strchr(path, ':') != nullptr; }

    bool ccStringUtil::isValidPath(const ccString& path) { return isValidPath(path.c_str()); }

    bool ccStringUtil::isValidPath(const char* path)
    {
        if (path == nullptr)
            return true;
        const char* colon = std::strchr(path, ':');
        const char* rest = colon != nullptr ? colon + 1 : path;
        return std::strpbrk(rest, s_invalidPathCharacters) == nullptr;
    }

    bool ccStringUtil::pathContains(char* path, const ccString& part)
    {
        if (path == nullptr)
            return false;
        uint32_t pathLength = lengthOf(path);
        normalizeInPlace(path, pathLength, true);
        // The part is compared normalised character by character instead of through a normalised copy.
        const char* search = part.c_str();
        uint32_t partLength = part.len();
        if (partLength == 0)
            return true;
        for (uint32_t start = 0; start + partLength <= pathLength; ++start)
        {
            uint32_t k = 0;
            while (k < partLength && path[start + k] == normalizedPathChar(search[k]))
                ++k;
            if (k == partLength)
                return true;
        }
        return false;
    }

    // ---- Salts ----

    uint32_t ccStringUtil::getSaltIndex(const char* text)
    {
        uint32_t candidate = NOT_FOUND;
        for (uint32_t i = 0; text != nullptr && text[i] != 0; ++i)
        {
            if (text[i] == '$')
                candidate = i;
            else if (!isSaltCharacter(text[i]))
                candidate = NOT_FOUND;
        }
        return candidate;
    }

    void ccStringUtil::removeSalt(ccString& text)
    {
        uint32_t salt = getSaltIndex(text.c_str());
        if (salt != NOT_FOUND)
            text.forceLen(salt);
    }

    void ccStringUtil::removeSalt(char* text)
    {
        uint32_t salt = getSaltIndex(text);
        if (salt != NOT_FOUND)
            text[salt] = 0;
    }

    void ccStringUtil::copyWithoutSalt(ccString& out, const char* text)
    {
        uint32_t length = unsaltedLength(text);
        if (length == 0)
            out.clear();
        else if (text == out.c_str())
            cutAt(out, length); // ccString::copy ignores its own text
        else
            out.copy(text, length);
    }

    bool ccStringUtil::isEqualWithoutSalt(const char* a, const char* b)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        // Both names without their salts: same length and same bytes. (A name with a salt never
        // equals a longer name without one that merely starts the same way.)
        uint32_t aLength = unsaltedLength(a);
        uint32_t bLength = unsaltedLength(b);
        return aLength == bLength && std::memcmp(a, b, aLength) == 0;
    }
}
