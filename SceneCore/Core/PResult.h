// PResult: the scene core's 32-bit result code. 0 is success; every other value names a failure.
#pragma once

#include <cstdint>

namespace DAZE
{
    enum PResult : uint32_t
    {
        PE_NO_ERROR = 0,
        PE_NULL_POINTER = 1,
        PE_NEGATIVE_VALUE = 2,
        PE_OUT_OF_RANGE = 3,
        PE_EMPTY_STRING = 4,
        PE_INVALID_VALUE = 5,
        PE_CORRUPT_DATA = 6,
        PE_INSUFFICIENT_INFORMATION = 7,
        PE_OBSOLETE = 8,
        PE_FUNCTION_FAILED = 9,
        PE_FILE_NOT_FOUND = 10,
        PE_ACCESS_DENIED = 11,
        PE_WRITE_PROTECTED = 12,
        PE_OUT_OF_MEMORY = 13,
        PE_RESOURCE_UNAVAILABLE = 14,
        PE_DLL_NOT_LOADED = 15,
        PE_DLL_WRONG_VERSION = 16,
        PE_INSUFFICIENT_DATA = 17,
        PE_NAME_EXISTS = 18,
        PE_NOT_FOUND = 19,
        PE_WRONG_TYPE = 20,
        PE_NOT_INITIALIZED = 21,
        PE_LINK_INVALIDATED = 22,
        PE_SET_ONCE = 23,
        PE_UNSUPPORTED = 24,
        PE_LINK_FAILED = 25,
        PE_COMMAND_FAILED = 26,
    };
}
