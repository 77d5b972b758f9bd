// Hook bodies for the common library's test programs: plain malloc with records.
#include "Common/CommonCore/tests/ccTestHost.h"

#include "Platform/Memory/pltVirtualMemory.h"

#include <cstdlib>
#include <mutex>

namespace
{
    std::mutex s_lock;
    std::vector<ccTestHost::Allocation> s_allocations;
    std::vector<ccTestHost::Free> s_frees;
    std::vector<ccTestHost::MessageBoxCall> s_boxes;
    std::vector<ccTestHost::ErrorCall> s_errors;
    std::vector<const void*> s_marks;
    int64_t s_live = 0;
    int64_t s_systemRegions = 0;
    int s_failures = 0;
    int s_systemFailures = 0;
    const char* s_dataBlock = nullptr;
    uint64_t s_dataBlockSize = 0;
    uint32_t s_answer = 0;

    void* allocate(ccTestHost::Heap heap, uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_failures > 0)
        {
            --s_failures;
            return nullptr;
        }
        void* block = std::malloc(size ? size : 1);
        s_allocations.push_back({heap, size, file ? file : "", line, tag ? tag : "", block});
        ++s_live;
        return block;
    }

    void release(ccTestHost::Heap heap, void* block, const char* file, uint32_t line)
    {
        if (block == nullptr)
            return;
        std::lock_guard<std::mutex> guard(s_lock);
        s_frees.push_back({heap, block, file ? file : "", line});
        --s_live;
        std::free(block);
    }
}

namespace ccTestHost
{
    void reset()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_allocations.clear();
        s_frees.clear();
        s_boxes.clear();
        s_errors.clear();
        s_marks.clear();
        s_failures = 0;
        s_systemFailures = 0;
        s_answer = 0;
    }

    std::vector<Allocation> allocations()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_allocations;
    }

    std::vector<Free> frees()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_frees;
    }

    int64_t liveBlocks()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_live;
    }

    void failNextAllocations(int count)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_failures = count;
    }

    std::vector<const void*> modifiedMarks()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_marks;
    }

    void setLibraryDataBlock(const void* begin, uint64_t size)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_dataBlock = static_cast<const char*>(begin);
        s_dataBlockSize = size;
    }

    void failNextSystemAllocations(int count)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_systemFailures = count;
    }

    int64_t liveSystemRegions()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_systemRegions;
    }

    std::vector<MessageBoxCall> messageBoxes()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_boxes;
    }

    void setMessageBoxAnswer(uint32_t answer)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_answer = answer;
    }

    std::vector<ErrorCall> errors()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return s_errors;
    }
}

namespace CommonCore
{
    void* memoryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return allocate(ccTestHost::Heap::General, size, file, line, tag);
    }

    void* memoryRealloc(void* block, uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        if (size == 0)
        {
            release(ccTestHost::Heap::General, block, file, line);
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(s_lock);
        void* resized = std::realloc(block, size);
        if (block == nullptr)
            ++s_live;
        s_allocations.push_back({ccTestHost::Heap::General, size, file ? file : "", line, tag ? tag : "", resized});
        return resized;
    }

    void memoryFree(void* block, const char* file, uint32_t line) { release(ccTestHost::Heap::General, block, file, line); }

    void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return allocate(ccTestHost::Heap::String, size, file, line, tag);
    }

    void memoryStringFree(void* block, const char* file, uint32_t line) { release(ccTestHost::Heap::String, block, file, line); }

    void* memoryLibraryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return allocate(ccTestHost::Heap::Library, size, file, line, tag);
    }

    void memoryLibraryFree(void* block, const char* file, uint32_t line)
    {
        {
            std::lock_guard<std::mutex> guard(s_lock);
            const char* p = static_cast<const char*>(block);
            if (s_dataBlock != nullptr && p >= s_dataBlock && p < s_dataBlock + s_dataBlockSize)
                return;
        }
        release(ccTestHost::Heap::Library, block, file, line);
    }

    void memoryLibraryMarkModified(const void* address)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_marks.push_back(address);
    }

    // Page reservations as the engine makes them: size a multiple of the page, alignment 0 or the page.
    void* memorySystemAlloc(void*, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection, void* address)
    {
        uint64_t page = Platform::pageSize();
        if (size == 0 || size % page != 0 || (alignment != 0 && alignment != page))
            return nullptr;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            if (s_systemFailures > 0)
            {
                --s_systemFailures;
                return nullptr;
            }
        }
        uint32_t type = allocationType ? allocationType : (Platform::kMemReserve | Platform::kMemCommit);
        void* region = Platform::virtualAlloc(address, size, type, protection ? protection : Platform::kPageReadWrite);
        if (region != nullptr && address == nullptr)
        {
            std::lock_guard<std::mutex> guard(s_lock);
            ++s_systemRegions;
        }
        return region;
    }

    void memorySystemFree(void* address, void*, uint64_t size, uint32_t freeType)
    {
        uint32_t type = freeType ? freeType : Platform::kMemRelease;
        if (Platform::virtualFree(address, type == Platform::kMemRelease ? 0 : size, type) && type == Platform::kMemRelease)
        {
            std::lock_guard<std::mutex> guard(s_lock);
            --s_systemRegions;
        }
    }
    bool memoryIsValidAddress(const void* address) { return address != nullptr; }
    bool memoryIsValidAllocatedMemory(const void* address) { return address != nullptr; }

    ccEErrorReturnAction errorMsg(ccEErrorType type, ccEErrorCategory category, const char* file, uint32_t line, const char*,
                                  const char*, const char* message, bool&, bool*)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_errors.push_back({type, category, file ? file : "", line, message ? message : ""});
        return ccEErrorReturnAction_Continue;
    }

    void errorPushContext(const char*, uint32_t, const char*, const char*) {}
    void errorPushContext(const char*, uint32_t, const char*, const ccErrorMessageFormatter*) {}
    void errorPopContext() {}
    void validationMsg(ccEValidationType, const char*) {}
    bool shouldPrintLog(ccELogVerbosity) { return false; }

    ccEDialogResult editorMessageBox(const char* text, ccEErrorCategory category, ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_boxes.push_back({text ? text : "", category, buttons, icon});
        return static_cast<ccEDialogResult>(s_answer);
    }

    ccEApplicationType getApplicationType() { return ccEApplicationType_Game; }
    ccEApplicationTag getApplicationTag() { return 0; }
    void startProfileSection(void**, void**, const char*, uint32_t) {}
    void stopProfileSection(void*, void*) {}
}
