// The tests' side of the test store plug-in: loads it by full path beside the test program, creates its
// profile object with memory callbacks over the C heap, and reaches its record.
#pragma once

#include "Platform/Module/pltModule.h"
#include "ProfilesPC/tests/store/aprTestStore.h"

#include <cstdlib>

namespace aprTestStore
{
    // The plug-in only allocates and frees its profile object.
    class HeapCallbacks final : public Korrin::pieMemoryCallbacks
    {
    public:
        void* memoryAlloc(uint64_t size, const char*, uint32_t, const char*) override { return std::malloc(size); }
        void* memoryRealloc(void* block, uint64_t size, const char*, uint32_t, const char*) override { return std::realloc(block, size); }
        void memoryFree(void* block, const char*, uint32_t) override { std::free(block); }
        void* memoryStringAlloc(uint64_t size, const char*, uint32_t, const char*) override { return std::malloc(size); }
        void memoryStringFree(void* block, const char*, uint32_t) override { std::free(block); }
        void* memorySystemAlloc(void*, uint64_t, uint64_t, uint32_t, uint32_t, void*) override { return nullptr; }
        void memorySystemFree(void*, void*, uint64_t, uint32_t) override {}
        bool memoryIsValidAllocatedMemory(const void*) override { return true; }
        bool memoryIsValidAddress(const void*) override { return true; }
        void** createFreeList(void** out, uint32_t, uint32_t, const char*, uint32_t) override { return out; }
        void destroyFreeList(void*) override {}
        void** allocateFromFreeList(void** out, void*) override { return out; }
        void freeToFreeList(void*, void*) override {}
        void purgeFreeList(void*) override {}
        void* setAllocatorValue(uint64_t) override { return nullptr; }
    };

    // The plug-in bound for a test: its module, its profile object and its record (reset at binding).
    class Binding
    {
    public:
        Binding()
        {
            m_module = Platform::loadModuleBesideProgram(kPluginName);
            if (m_module == nullptr)
                return;
            auto recordFunction = reinterpret_cast<RecordFunction>(Platform::getModuleSymbol(m_module, kRecordFunctionName));
            auto create =
                reinterpret_cast<Korrin::pieCreateProfileAPIFunction>(Platform::getModuleSymbol(m_module, Korrin::kCreateProfileAPIName));
            if (recordFunction == nullptr || create == nullptr)
                return;
            m_record = recordFunction();
            *m_record = Record{};
            m_profile = create(&m_memory, nullptr);
        }
        ~Binding()
        {
            if (m_profile != nullptr)
            {
                m_profile->shutdown();
                if (auto close = reinterpret_cast<Korrin::pieCloseProfileAPIFunction>(
                        Platform::getModuleSymbol(m_module, Korrin::kCloseProfileAPIName)))
                    close();
            }
            if (m_module != nullptr)
                Platform::freeModule(m_module);
        }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

        Korrin::pieProfileAPI* profile() const { return m_profile; }
        Record& record() const { return *m_record; }
        bool ready() const { return m_profile != nullptr && m_record != nullptr; }

    private:
        HeapCallbacks m_memory;
        Platform::ModuleHandle m_module = nullptr;
        Record* m_record = nullptr;
        Korrin::pieProfileAPI* m_profile = nullptr;
    };
}
