// ccStringUtil: the common library's static text functions on C strings, 16-bit texts, ccString and
// ccUniString: comparison, case, search, editing, words and lines, paths and salts, and value texts.
#pragma once

#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/Vector2f.h"

#include <cstdint>

namespace Vectormath
{
    namespace Aos
    {
        class Vector3;
        class Vector4;
        class Matrix4;
    }
}

namespace CommonCore
{
    // Shared rules:
    // - positions are character offsets; NOT_FOUND (all bits set, -1) means not found;
    // - unless stated otherwise a null text behaves like an empty one, and nothing allocates except
    //   through the string types;
    // - a blank is a byte from 1 to 32 (control characters and the space); bytes 128-255 are text;
    // - path separators are '/' and '\'; normalised paths use '/' only;
    // - 16-bit forms act on UTF-16 code units and mirror their 8-bit twins.
    class CC_API ccStringUtil
    {
    public:
        static constexpr uint32_t NOT_FOUND = 0xFFFFFFFFu;

        // ---- Equality and order ----

        // Same pointer or both null-or-empty: equal; only one null-or-empty: different; else byte equality.
        static bool isEqual(const char* a, const char* b);
        static bool isEqual(const char16_t* a, const char16_t* b);
        // As isEqual, ignoring ASCII case.
        static bool isEqualI(const char* a, const char* b);
        // Same pointer: true; either null: false; else the first n bytes are equal.
        static bool isEqualN(const char* a, const char* b, uint32_t n);
        // -1, 0 or 1; an empty (or null) text orders first; bytes compare unsigned.
        static int32_t compare(const char* a, const char* b);
        static int32_t compare(const char16_t* a, const char16_t* b);
        static int32_t compareI(const char* a, const char* b);
        // Compares ASCII-lower-cased bytes (signed) until either text ends: 0 when one is a prefix of the other.
        static int32_t lowerComparePrefix(const char* a, const char* b);
        // Natural order: runs of digits compare as numbers (file2 < file10); equal numbers written with
        // different runs (file007, file7) fall back to the byte order of the rest; a text that is a
        // prefix of the other orders first.
        static int32_t compareNatural(const char* a, const char* b);

        // ---- Case ----

        // ASCII letters only.
        static char toLower(char character);
        static char toUpper(char character);
        static void toLower(char* text);
        static void toUpper(char* text);
        static void toLower(ccString& text);
        static void toUpper(ccString& text);
        static char16_t toLower(char16_t unit);
        static char16_t toUpper(char16_t unit);
        static void toLower(char16_t* text);
        static void toUpper(char16_t* text);
        static void toLower(ccUniString& text);
        static void toUpper(ccUniString& text);
        // True when the text holds no A-Z (respectively no a-z).
        static bool isLowerCase(const char* text);
        static bool isUpperCase(const char* text);
        // ASCII, Latin-1, Latin Extended-A, then the case-pair table for units from 383 on.
        static char16_t toUpperExtended(char16_t unit);
        static void toUpperExtended(char16_t* text);
        // ASCII and Latin-1 capitals only; the text form starts at the given index.
        static char16_t toLowerExtended(char16_t unit);
        static void toLowerExtended(char16_t* text, uint32_t start);
        // ASCII, Latin-1 and Latin Extended-A steps of toUpperExtended.
        static char16_t toUpperLatin(char16_t unit);
        // The partner of the unit in the case-pair table, or the unit itself.
        static char16_t toUpperTable(char16_t unit);
        static char16_t toLowerTable(char16_t unit);
        // A unit within low..high becomes unit - low + base; others are returned unchanged.
        static char16_t shiftRange(char16_t unit, char16_t low, char16_t high, char16_t base);

        // ---- Searching ----

        // The empty text is never found; searching a null or empty text finds nothing.
        static uint32_t indexOf(const char* text, char character);
        static uint32_t indexOf(const char* text, const char* search);
        static uint32_t indexOf(const char16_t* text, char16_t unit);
        static uint32_t indexOf(const char16_t* text, const char16_t* search);
        static uint32_t indexOfAny(const char* text, const char* characters);
        static uint32_t indexOfAny(const char16_t* text, const char16_t* units);
        static uint32_t lastIndexOf(const char* text, char character);
        // Start of the last occurrence; occurrences may overlap (aa in aaa is at 1).
        static uint32_t lastIndexOf(const char* text, const char* search);
        static uint32_t lastIndexOf(const char16_t* text, char16_t unit);
        static uint32_t lastIndexOf(const char16_t* text, const char16_t* search);
        static uint32_t lastIndexOfAny(const char* text, const char* characters);
        static uint32_t lastIndexOfAny(const char16_t* text, const char16_t* units);
        // Both texts non-null and the second occurs in the first.
        static bool contains(const char* text, const char* search);
        static bool contains(const char16_t* text, const char16_t* search);
        // Non-overlapping occurrences; 0 for a null text or an empty search text.
        static uint32_t countOccurrences(const char* text, const char* search);
        static uint32_t countOccurrences(const char16_t* text, const char16_t* search);
        // A null prefix matches any non-null text; a null text matches only a null prefix.
        static bool startWith(const char* text, const char* prefix);
        static bool startWith(const ccString& text, const char* prefix);
        static bool startWith(const char16_t* text, const char16_t* prefix);
        static bool startWith(const ccUniString& text, const char16_t* prefix);
        // False when the suffix is longer than the text.
        static bool endWith(const ccString& text, const ccString& suffix);
        static bool endWith(const ccString& text, const char* suffix);
        static bool endWith(const char* text, const char* suffix);
        static bool endWith(const ccUniString& text, const ccUniString& suffix);
        static bool endWith(const ccUniString& text, const char16_t* suffix);
        static bool endWith(const char16_t* text, const char16_t* suffix);
        // Finds the opening text from start, then the closing one (the opening one when closing is
        // null) after it. Found: begin = first position inside, end = last position inside, returns
        // the position of the last character of the closing text. Opening absent: begin 0, end
        // NOT_FOUND; closing absent: end = length of the text; both return NOT_FOUND.
        static uint32_t findEnclosed(const char* text, uint32_t start, uint32_t& begin, uint32_t& end, const char* opening,
                                     const char* closing = nullptr);
        static uint32_t findEnclosed(const char16_t* text, uint32_t start, uint32_t& begin, uint32_t& end, const char16_t* opening,
                                     const char16_t* closing = nullptr);

        // ---- Editing ----

        // Removes blanks at both ends.
        static void trim(ccString& text);
        // Moves begin forward over blanks and end (one past the last character) back over blanks,
        // never before begin.
        static void trimBounds(const char*& begin, const char*& end);
        // Cuts the text to n characters when it is longer.
        static void truncate(ccString& text, uint32_t n);
        static void truncate(ccUniString& text, uint32_t n);
        // Cuts at the last occurrence of the search text, if any.
        static bool truncateAtLast(ccString& text, const char* search);
        // Keeps everything up to and including the first occurrence; false (unchanged) when absent.
        static bool removeEndIncludingDelimiter(ccString& text, char delimiter);
        static bool removeEndIncludingDelimiter(ccString& text, const char* delimiter);
        // Keeps everything before the first occurrence; false (unchanged) when absent.
        static bool removeEndFromDelimiter(ccString& text, char delimiter);
        static bool removeEndFromDelimiter(ccString& text, const char* delimiter);
        // Keeps everything after the first occurrence; false (unchanged) when absent.
        static bool removeStartIncludingDelimiter(ccString& text, char delimiter);
        // Cuts the suffix when the text ends with it.
        static bool removeSuffix(char* text, const char* suffix);
        static void removeTrailingDigits(ccString& text);
        // Remove every occurrence of the character; return the count.
        static uint32_t removeAllOf(ccString& text, char character);
        static uint32_t removeAllOf(char* text, char character);
        static uint32_t removeAllOf(char16_t* text, char16_t unit);
        // Removes every occurrence of the search text, including those that removals bring together;
        // returns the count. An empty search text removes nothing.
        static uint32_t removeAll(ccString& text, const char* search);
        static uint32_t removeAll(ccUniString& text, const char16_t* search);
        // Replace every occurrence of one character.
        static void replace(ccString& text, char from, char to);
        static void replace(char* text, char from, char to);
        static void replace(char16_t* text, char16_t from, char16_t to);
        static void replace(ccUniString& text, char16_t from, char16_t to);
        // Replaces every occurrence, left to right, never rescanning inserted text; an empty search
        // text changes nothing.
        static void replaceAll(ccString& text, const char* search, const char* replacement);
        static void replaceAll(ccUniString& text, const char16_t* search, const char16_t* replacement);
        // Every "%" becomes "%%".
        static void escapePercent(ccString& text);
        // destination = at most count characters of the text from start (empty when start is at or
        // past the end). The ccUniString source is narrowed as uniToString does.
        static void assignSubstring(ccString& destination, const char* text, uint32_t start, uint32_t count);
        static void assignSubstring(ccString& destination, const ccUniString& text, uint32_t start, uint32_t count);
        static void assignSubstring(ccUniString& destination, const char16_t* text, uint32_t start, uint32_t count);
        // Copies count characters when count < size, else size - 1, and terminates; returns count < size.
        static bool copyBounded(char* destination, uint32_t size, const char* source, uint32_t count);
        static bool copyBounded(char16_t* destination, uint32_t size, const char16_t* source, uint32_t count);
        // Every byte of 128-255 and every '"' becomes '?'.
        static void sanitizeAscii(ccString& text);
        // Each well-formed UTF-8 sequence of a code point from 128 to 255 becomes that single byte.
        static void utf8ToLatin1(ccString& text);

        // ---- Words, tokens and lines ----

        static bool isEmptyOrSpaces(const char* text);
        static bool isEmptyOrSpaces(const char16_t* text);
        static bool isEmptyOrWhitespace(const char* text);
        static bool isEmptyOrWhitespace(const char16_t* text);
        static uint32_t getLength(const char* text);
        // First non-blank character (the 16-bit form skips iswspace units); null stays null.
        static const char* skipBlanks(const char* text);
        static const char16_t* skipBlanks(const char16_t* text);
        // Just after the first occurrence of the character, or the terminator.
        static const char* skipPast(const char* text, char character);
        // Skips non-blank characters, then blank ones.
        static const char* skipWord(const char* text);
        // Skips blanks, copies the following word into out and returns where the word starts
        // (a null text clears out and returns null).
        static const char* readWord(const char* text, ccString& out);
        // Skips white space, copies the word into out and returns the position after it and after
        // one following white-space unit; null when nothing is left.
        static const char16_t* readWord(const char16_t* text, ccUniString& out);
        // Copies the second field (between the first and the next delimiter) into out and returns
        // where it starts; null (out cleared) when the text holds no delimiter.
        static const char* readAfterDelimiter(const char* text, ccString& out, char delimiter);
        // Token = the characters up to the delimiter or the end. Returns the position after the
        // delimiter, or the end (the terminator) when the token ran to the end of the text; the
        // token ran to the end exactly when *tokenEnd is 0. A null text gives an empty token and null.
        static const char* nextToken(const char* text, char delimiter, const char*& tokenBegin, const char*& tokenEnd);
        static const char16_t* nextToken(const char16_t* text, char16_t delimiter, const char16_t*& tokenBegin, const char16_t*& tokenEnd);
        // Appends every field to a vector of ccString (ccUniString); consecutive delimiters give empty
        // fields, a trailing delimiter gives none.
        template <typename Vector>
        static void split(const char* text, char delimiter, Vector& out)
        {
            const char* cursor = text;
            while (cursor != nullptr && *cursor != 0)
            {
                const char* begin = nullptr;
                const char* end = nullptr;
                cursor = nextToken(cursor, delimiter, begin, end);
                out.push_back(ccString(begin, static_cast<uint32_t>(end - begin)));
            }
        }
        template <typename Vector>
        static void split(const char16_t* text, char16_t delimiter, Vector& out)
        {
            const char16_t* cursor = text;
            while (cursor != nullptr && *cursor != 0)
            {
                const char16_t* begin = nullptr;
                const char16_t* end = nullptr;
                cursor = nextToken(cursor, delimiter, begin, end);
                out.push_back(ccUniString(begin, static_cast<uint32_t>(end - begin)));
            }
        }
        // Null: 0; otherwise 1 + the number of '\n' (the 16-bit form gives 0 for an empty text too).
        static uint32_t countLines(const char* text);
        static uint32_t countLines(const char16_t* text);
        // Copies the line up to '\n' (or the extra delimiter, or the end) into out and returns the
        // position after that character (the terminator when the line ran to the end); null for a
        // null or empty text.
        static const char* readLine(const char* text, ccString& out);
        static const char* readLine(const char* text, ccString& out, char extraDelimiter);
        static const char16_t* readLine(const char16_t* text, ccUniString& out);
        static const char16_t* readLine(const char16_t* text, ccUniString& out, char16_t extraDelimiter);

        // ---- Character classes ----

        static bool isAlpha(char character);
        static bool isAlnum(char character);
        static bool isDigit(char character);
        static bool isAlpha(char16_t unit);
        static bool isAlnum(char16_t unit);
        static bool isDigit(char16_t unit);
        // Every character is a decimal digit (an empty text counts).
        static bool isNumber(const char* text);
        // Punctuation that ends a localised key, and the characters that may not start a line.
        static bool isPunctuation(char16_t unit);

        // ---- Localised texts ----

        // Finds the first '#' and reads the key that follows it up to white space, punctuation, '#',
        // '@' or a unit above 255; key receives it with its '#'. Returns the position just after the
        // key (position receives its index), or null when the text holds no '#'.
        static const char16_t* extractHashKey(const char16_t* text, ccString& key, uint32_t* position = nullptr);
        // The same; hash receives a pointer to the '#'.
        static const char16_t* extractHashKey(const char16_t* text, ccString& key, const char16_t*& hash);
        // Replaces each marker "@VALUE<n>" by values[n - 1], left to right; a marker with n = 0 or n
        // beyond the count ends the substitution.
        static void replaceValueMarkers(ccUniString& text, const ccUniString* values, uint32_t count);

        // ---- Paths and file names ----

        // ASCII lower case, then every '\' becomes '/'.
        static void normalizePath(ccString& path);
        static void normalizePath(ccUniString& path);
        static void normalizePathNoLowercase(ccString& path);
        // Only the separator change.
        static void normalizeSeparators(ccString& path);
        static void normalizeSeparators(ccUniString& path);
        static void normalizeSeparators(char* path);
        static void normalizeSeparators(char16_t* path);
        // normalizePath, then a final "/" (a null or empty text becomes "/").
        static void normalizeDirectory(ccString& path);
        static void normalizeDirectoryNoLowercase(ccString& path);
        // normalizePath, then everything up to and including the last '/' is removed.
        static void getFileName(ccString& path);
        static void getFileName(ccUniString& path);
        // Cuts at the last '.', then removes everything up to and including the last separator (case kept).
        static void getFileNameWithoutExtension(ccString& path);
        static void getFileNameWithoutExtension(ccUniString& path);
        // The name after the last separator, cut at its first '.', into the buffer: at most size - 1
        // characters and a terminator. False when the name is empty or did not fit whole.
        static bool getFileNameWithoutExtension(const char* path, char* buffer, uint32_t size);
        // Keeps the text from the last '.' on (dot included); unchanged when there is no '.'.
        static void getExtension(ccString& path);
        // The character after the last '.', or null.
        static const char* getExtension(const char* path);
        // Keeps the text from the last '.' on, then cuts at the last '$'.
        static void getExtensionWithoutSalt(ccString& path);
        // Replaces the text from the last '.' by the extension, adding a '.' when it has none; a null or
        // empty extension only removes the old one (the 16-bit form appends "NULL Pointer" for null).
        static void changeExtension(ccString& path, const char* extension);
        static void changeExtension(ccUniString& path, const char16_t* extension);
        // Cuts at the last '.'.
        static void removeExtension(ccString& path);
        static void removeExtension(ccUniString& path);
        static void removeExtension(char* path);
        // normalizePath, then keeps the text up to and including the last '/' (empty when there is none).
        static void getDirectory(ccString& path);
        static void getDirectory(ccUniString& path);
        static uint32_t countSeparators(const char* path);
        // The first character when the text holds a ':', else 0.
        static char getDriveLetter(const ccString& path);
        static char getDriveLetter(const char* path);
        static bool isAbsolutePath(const ccString& path);
        static bool isAbsolutePath(const char* path);
        // After the first ':' (if any), none of : * ? " < > | occurs.
        static bool isValidPath(const ccString& path);
        static bool isValidPath(const char* path);
        // Lower-cases and normalises the separators of the path in place; true when the part,
        // taken the same way, occurs in it.
        static bool pathContains(char* path, const ccString& part);

        // ---- Salts: a final '$' followed only by digits and capitals ----

        // Position of the salt's '$', NOT_FOUND when the text has none.
        static uint32_t getSaltIndex(const char* text);
        static void removeSalt(ccString& text);
        static void removeSalt(char* text);
        // out = the text without its salt (a null text clears out).
        static void copyWithoutSalt(ccString& out, const char* text);
        // The two texts are equal once their salts are removed.
        static bool isEqualWithoutSalt(const char* a, const char* b);

        // ---- Values and text ----
        // Parsers return false and leave their output unchanged, except that a failed named-limit
        // lookup stores 0 and the vector, matrix and array readers may have stored the components
        // read before a failing one.

        // "true" or "false" in any case, spaces ignored.
        static bool stringToBool(const char* text, bool& out);
        static void boolToString(bool value, ccString& out);
        // Decimal text (with ',' refused when strict) or a named limit such as "FLT_MAX".
        static bool stringToFloat(const char* text, float& out, bool strict = false);
        static bool stringToDouble(const char* text, double& out, bool strict = false);
        // Integers: signed forms read decimal, 0x hexadecimal and 0 octal; unsigned forms decimal.
        // A value outside the type's range fails, except that a hexadecimal or octal text gives a
        // signed type its bit pattern ("0xFFFFFFFF" is -1); named limits ("INT_MAX", ...) are accepted.
        static bool stringToInt8(const char* text, int8_t& out);
        static bool stringToUInt8(const char* text, uint8_t& out);
        static bool stringToInt16(const char* text, int16_t& out);
        static bool stringToUInt16(const char* text, uint16_t& out);
        static bool stringToInt32(const char* text, int32_t& out);
        static bool stringToUInt32(const char* text, uint32_t& out);
        static bool stringToInt64(const char* text, int64_t& out);
        static bool stringToUInt64(const char* text, uint64_t& out);
        // The first character of the text (spaces removed), or a named limit.
        static bool stringToWChar(const char* text, char16_t& out);
        // Components separated by ';' or ','; exactly 2, 3 or 4 must be read (more are ignored).
        static bool stringToVector2(const char* text, Vector2f& out);
        static bool stringToVector3(const char* text, Vectormath::Aos::Vector3& out);
        static bool stringToVector4(const char* text, Vectormath::Aos::Vector4& out);
        // Sixteen values separated by ';', row by row.
        static bool stringToMatrix4(const char* text, Vectormath::Aos::Matrix4& out);
        // "%f" values joined by "; " (the matrix row by row).
        static void vector2ToString(ccString& out, const Vector2f& value);
        static void vector3ToString(ccString& out, const Vectormath::Aos::Vector3& value);
        static void vector4ToString(ccString& out, const Vectormath::Aos::Vector4& value);
        static void matrix4ToString(ccString& out, const Vectormath::Aos::Matrix4& value);
        // Exactly count values separated by ';'.
        static bool stringToFloatArray(const char* text, float* out, uint32_t count);
        // Exactly groupCount groups "{ v; v; ... }" of exactly valuesPerGroup values each.
        static bool stringToFloatArrays(const char* text, float* out, uint32_t groupCount, uint32_t valuesPerGroup);
        // out = the values printed with "%f" joined by "; ".
        template <uint32_t N>
        static void floatArrayToString(ccBufferedString<N>& out, const float* values, uint32_t count)
        {
            out.clear();
            appendFloats(out, values, count);
        }
        // out = each group as "{ " + values joined by "; " + " }", groups one after the other.
        template <uint32_t N>
        static void floatArraysToString(ccBufferedString<N>& out, const float* values, uint32_t groupCount, uint32_t valuesPerGroup)
        {
            out.clear();
            for (uint32_t group = 0; group < groupCount; ++group)
            {
                out.peq("{ ", 2);
                appendFloats(out, values + uint64_t(group) * valuesPerGroup, valuesPerGroup);
                out.peq(" }", 2);
            }
        }
        // Groups of three digits separated by spaces ("1 234 567"); returns the buffer.
        static char* formatToReadableNumber(char* buffer, uint32_t size, int64_t value);
        // Three significant digits and a unit ("1.23 K", "12.3 M"), or the value and two spaces below
        // 1000; returns the buffer.
        static char* formatToShortReadableNumber(char* buffer, uint32_t size, int64_t value);
        // "%d" widened; false (nothing written) when the buffer is too small.
        static bool intToUni(int32_t value, char16_t* buffer, uint32_t bufferBytes);
        // Each byte becomes one unit; false only for a null text.
        static bool stringToUni(const char* text, ccUniString& out);
        // False when the buffer holds fewer than length + 1 units.
        static bool stringToUni(const char* text, char16_t* buffer, uint32_t bufferBytes);
        // Narrowing mode in which a unit above 255 fails the call; in every other mode it becomes '?'.
        static constexpr uint32_t UNI_TO_STRING_STRICT = 2;
        // Narrows at most count units (count <= 0: all); false for a null text.
        static bool uniToString(const char16_t* text, ccString& out, uint32_t mode = 0, int32_t count = -1);
        // The same into a buffer; false when it is smaller than the result + 1.
        static bool uniToString(const char16_t* text, char* buffer, uint32_t size, uint32_t mode = 0, int32_t count = -1);
        // Length of the UTF-8 sequence that the byte starts: 1 below 128, else 2 to 6.
        static uint32_t utf8SequenceLength(uint8_t lead);

    private:
        // Appends "%f" values joined by "; ".
        template <uint32_t N>
        static void appendFloats(ccBufferedString<N>& out, const float* values, uint32_t count)
        {
            char number[FLOAT_TEXT_SIZE];
            for (uint32_t i = 0; i < count; ++i)
            {
                if (i != 0)
                    out.peq("; ", 2);
                out.peq(number, printFloat(number, values[i]));
            }
        }
        // Room for any float printed with "%f" (FLT_MAX takes 46 characters).
        static constexpr uint32_t FLOAT_TEXT_SIZE = 64;
        // Prints the value with "%f"; returns the length.
        static uint32_t printFloat(char (&buffer)[FLOAT_TEXT_SIZE], float value);
    };
}
