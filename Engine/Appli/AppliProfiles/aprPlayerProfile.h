// aprPlayerProfile: the engine's record of one player (a user of the machine or a store account):
// identifier and names, the settings as a JSON document, an opaque block the game parks on it and a
// list of further profiles. Reference counted through aprSmartPointer; never copied.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/Appli/AppliProfiles/aprSmartPointer.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <rapidjson/fwd.h>

#include <atomic>
#include <cstdint>

namespace CommonCore
{
    class ccJSONAllocator;
}

namespace DAZE
{
    class PCriticalSectionSemaphore;
}

namespace Korrin
{
    // The settings document: the same type as CommonCore::ccJSONDocument (ccJSONHelper.h).
    using aprSettingsAllocator = rapidjson::MemoryPoolAllocator<CommonCore::ccJSONAllocator>;
    using aprSettingsDocument = rapidjson::GenericDocument<rapidjson::UTF8<char>, aprSettingsAllocator, CommonCore::ccJSONAllocator>;

    class KORRIN_API aprPlayerProfile
    {
    public:
        // A settings text that starts with this little-endian value is ignored.
        static constexpr uint32_t kIgnoredSettingsMark = 0xABCD0032u;
        // Initial capacity of the text buffer the settings are written into.
        static constexpr uint32_t kSettingsTextCapacity = 256;

        // The count starts at 0: the first aprSmartPointer takes the first reference.
        aprPlayerProfile();
        aprPlayerProfile(const aprPlayerProfile&) = delete;
        aprPlayerProfile& operator=(const aprPlayerProfile&) = delete;

        // Store profiles re-read identifier and name from the store; nothing here.
        virtual void refreshFromPlatform() {}
        virtual const char* getUserId() = 0;
        virtual const char* getUserName() = 0;
        // The name shown to the player.
        virtual const char16_t* getDisplayName() = 0;
        virtual void profileHook() {}
        // Every concrete profile of the engine does nothing here.
        virtual void platformHook() = 0;
        virtual bool isValid() { return true; }
        virtual void profileHookWithArgument(void* /*argument*/) {}
        // Frees the raw data under the profile lock, then the text, the document and the child list.
        virtual ~aprPlayerProfile();

        // ---- Reference count (atomic) ----
        void addRef();
        // Drops one reference; when it was the last, destroys the profile and frees it.
        void release();
        uint32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

        // ---- Settings ----

        // The document, for the game to read and change in place on the main thread (no lock).
        aprSettingsDocument& getSettingsDocument() { return *m_document; }
        // Serialises the document (pretty, four spaces per level) into the settings text and returns it;
        // outLength receives its length in bytes without terminator (0 when empty). The caller holds the
        // profile lock and copies the text before releasing it.
        const char* writeSettingsText(uint32_t& outLength);
        // Replaces the document from length bytes of text (not necessarily terminated), under the profile
        // lock. A null or empty text, a text starting with kIgnoredSettingsMark, or one that does not
        // parse leaves an empty object.
        void readSettingsText(const char* text, uint32_t length);
        // The text last produced from or given to the document.
        const CommonCore::ccString& getSettingsText() const { return m_settingsText; }

        // ---- Raw data ----

        // The block and its size (null and 0 when none). Takes no lock.
        const void* getRawData(uint32_t& outSize) const;
        // Under the profile lock: frees the previous block, then copies size bytes of data when data is not
        // null and size is not 0; otherwise the profile ends with no block.
        void setRawData(const void* data, uint32_t size);

        // ---- Children and status ----
        CommonCore::ccVector<aprSmartPointer<aprPlayerProfile>>& getChildProfiles() { return m_children; }
        uint8_t getStatusFlag(uint32_t index) const { return index < 2 ? m_statusFlags[index] : 0; }

        // ---- Process-wide state ----

        // The recursive lock guarding the settings text and the raw data of every profile.
        static DAZE::PCriticalSectionSemaphore& s_getProfileLock();
        // The pool and base allocator of documents created from now on (null, null: each new document
        // gets a private pool). Installed and withdrawn by the profile manager.
        static void s_setDocumentAllocators(aprSettingsAllocator* pool, CommonCore::ccJSONAllocator* baseAllocator);
        static aprSettingsAllocator* s_getDocumentPool();

    protected:
        // The string's text, "" for an empty one: identifiers and names are never null.
        static const char* s_text(const CommonCore::ccString& text) { return text.c_str() != nullptr ? text.c_str() : ""; }

    private:
        CommonCore::ccVector<aprSmartPointer<aprPlayerProfile>> m_children;
        std::atomic<uint32_t> m_refCount{0};
        aprSettingsDocument* m_document = nullptr;
        CommonCore::ccString m_settingsText;
        uint8_t* m_rawData = nullptr;
        uint32_t m_rawSize = 0;
        uint8_t m_statusFlags[2] = {0, 0};
    };

    using aprPlayerProfilePointer = aprSmartPointer<aprPlayerProfile>;
}
