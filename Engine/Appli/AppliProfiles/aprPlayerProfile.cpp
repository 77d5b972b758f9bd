// Player profiles: reference counting, the settings document and its text, the raw data block.
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccJSONHelper.h"
#include "SceneCore/Core/DAZEOS.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "aprPlayerProfile.cpp";
        // Initial room of a document's parse stack (rapidjson's default).
        constexpr size_t kParseStackCapacity = 1024;

        // Guards the settings text and the raw data of every profile.
        DAZE::PCriticalSectionSemaphore s_profileLock;
        // The pool and base allocator of documents created while a profile manager exists.
        std::atomic<aprSettingsAllocator*> s_documentPool{nullptr};
        std::atomic<CommonCore::ccJSONAllocator*> s_documentBaseAllocator{nullptr};

        // Indentation of one level of the settings text.
        constexpr uint32_t kIndentSpaces = 4;

        void setEmptyObject(aprSettingsDocument& document) { document.SetObject(); }

        // rapidjson's pretty writer (four spaces per level) with one change: a number no JSON text can
        // hold (the game may store NaN or an infinity) is written as null. rapidjson's own writer stops
        // there and would leave a truncated settings file that loses every setting on the next load.
        using SettingsTextBuffer = rapidjson::StringBuffer;
        class SettingsTextWriter : public rapidjson::PrettyWriter<SettingsTextBuffer>
        {
        public:
            explicit SettingsTextWriter(SettingsTextBuffer& out) : rapidjson::PrettyWriter<SettingsTextBuffer>(out)
            {
                SetIndent(' ', kIndentSpaces);
            }

            bool Double(double number)
            {
                if (!std::isfinite(number))
                    return Null();
                return rapidjson::PrettyWriter<SettingsTextBuffer>::Double(number);
            }
        };
    }

    aprPlayerProfile::aprPlayerProfile()
    {
        // A document made with no pool owns a private one.
        aprSettingsAllocator* pool = s_documentPool.load(std::memory_order_acquire);
        CommonCore::ccJSONAllocator* base = s_documentBaseAllocator.load(std::memory_order_acquire);
        m_document = new aprSettingsDocument(pool, kParseStackCapacity, pool != nullptr ? base : nullptr);
    }

    aprPlayerProfile::~aprPlayerProfile()
    {
        {
            DAZE::PCriticalSectionSemaphoreLock lock(&s_profileLock);
            if (m_rawData != nullptr)
                CommonCore::memoryFree(m_rawData, kSourceFile, __LINE__);
            m_rawData = nullptr;
            m_rawSize = 0;
        }
        m_settingsText.destroy();
        delete m_document;
        m_document = nullptr;
        m_children.clear();
    }

    void aprPlayerProfile::addRef() { m_refCount.fetch_add(1, std::memory_order_acq_rel); }

    void aprPlayerProfile::release()
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const char* aprPlayerProfile::writeSettingsText(uint32_t& outLength)
    {
        SettingsTextBuffer text;
        SettingsTextWriter writer(text);
        m_document->Accept(writer);
        m_settingsText.copy(text.GetString(), uint32_t(text.GetSize()));
        outLength = m_settingsText.len();
        return m_settingsText.c_str();
    }

    void aprPlayerProfile::readSettingsText(const char* text, uint32_t length)
    {
        DAZE::PCriticalSectionSemaphoreLock lock(&s_profileLock);
        // The mark is read only from a text that has four bytes; a shorter text is taken as it is.
        bool marked = false;
        if (text != nullptr && length >= 4)
        {
            const auto* bytes = reinterpret_cast<const uint8_t*>(text);
            uint32_t mark = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            marked = mark == kIgnoredSettingsMark;
        }
        // Exactly length bytes are copied (the text need not be terminated), into a new string first: the
        // text may be the profile's own settings text.
        CommonCore::ccString incoming;
        if (text != nullptr && length != 0 && !marked)
            incoming.copy(text, length);
        m_settingsText = std::move(incoming);
        if (m_settingsText.empty())
        {
            setEmptyObject(*m_document);
            return;
        }
        // The reader bounds the nesting before it parses; any failure leaves an empty object.
        if (!CommonCore::ccJSONHelper::parse(*m_document, m_settingsText.c_str(), m_settingsText.len(), "settings"))
            setEmptyObject(*m_document);
    }

    const void* aprPlayerProfile::getRawData(uint32_t& outSize) const
    {
        outSize = m_rawData != nullptr ? m_rawSize : 0;
        return m_rawData;
    }

    void aprPlayerProfile::setRawData(const void* data, uint32_t size)
    {
        DAZE::PCriticalSectionSemaphoreLock lock(&s_profileLock);
        // The new block is made before the old one is freed, so a caller may hand back the profile's own
        // block (or a part of it).
        uint8_t* block = nullptr;
        if (data != nullptr && size != 0)
        {
            block = static_cast<uint8_t*>(CommonCore::memoryAlloc(size, kSourceFile, __LINE__, "aprPlayerProfile raw data"));
            if (block != nullptr)
                std::memcpy(block, data, size);
        }
        if (m_rawData != nullptr)
            CommonCore::memoryFree(m_rawData, kSourceFile, __LINE__);
        m_rawData = block;
        m_rawSize = block != nullptr ? size : 0;
    }

    DAZE::PCriticalSectionSemaphore& aprPlayerProfile::s_getProfileLock() { return s_profileLock; }

    void aprPlayerProfile::s_setDocumentAllocators(aprSettingsAllocator* pool, CommonCore::ccJSONAllocator* baseAllocator)
    {
        s_documentBaseAllocator.store(baseAllocator, std::memory_order_release);
        s_documentPool.store(pool, std::memory_order_release);
    }

    aprSettingsAllocator* aprPlayerProfile::s_getDocumentPool() { return s_documentPool.load(std::memory_order_acquire); }
}
