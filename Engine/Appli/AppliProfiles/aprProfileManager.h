// aprProfileManager: the base of every profile manager, the process-wide owner of the active player
// profile, of the profile callbacks the game registers and of the memory pool every profile's settings
// document allocates from. The PC layer picks and creates the concrete manager.
#pragma once

#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/Appli/AppliProfiles/aprSmartPointer.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class uthAsyncResult;

    class KORRIN_API aprProfileManager : public wgaEventListener
    {
    public:
        // The event broadcast when the active profile is set or dropped: kind 3, sub-kind 19, no arguments.
        static constexpr uint32_t kProfileChangedEventKind = 3;
        static constexpr uint32_t kProfileChangedEventSubKind = 19;
        // Chunk size of the documents' memory pool.
        static constexpr uint32_t kDocumentPoolChunkSize = 0x10000;

        using ProfileCallback = void (*)(void* context, uint32_t value);
        // Sends the telemetry's game-start report; installed by the telemetry service (none: no report).
        using GameStartReport = void (*)();

        // The single manager, null when none exists. Set by the constructor, cleared by the destructor.
        static aprProfileManager* s_instance;
        // Destroys the single manager (nothing when there is none).
        static void s_destroy();

        // Links into the event listener list, sets up the pool (no chunk yet), makes the profile lock ready
        // and installs the pool and its base allocator for every profile document created from now on.
        aprProfileManager();
        // Frees the callbacks, drops the active profile (broadcasting the change when one was active),
        // withdraws the shared allocators, frees the pool and unlinks from the listener list. Concrete
        // managers drop their local user in their own destructor first.
        ~aprProfileManager() override;

        void onEvent(const kriEvent& event) override;
        virtual bool initialise();
        // Once per frame.
        virtual void update();
        virtual void platformHook(void* argument);
        // Immediate results with value 0.
        virtual uthAsyncResult* platformRequest1(void* argument);
        virtual uthAsyncResult* platformRequest2(void* argument);
        virtual uthAsyncResult* platformRequest3(void* argument);
        virtual aprPlayerProfile* getLocalUser() = 0;
        virtual aprPlayerProfile* getLocalUser(uint32_t index) = 0;
        // Main thread only. Null while none is active does nothing; otherwise stores the profile, broadcasts
        // the change event and, when the profile changed and one is now active, sends the game-start report.
        virtual void setActiveProfile(aprPlayerProfile* profile);
        // An immediate result with value 1.
        virtual uthAsyncResult* platformRequest4(void* argument);
        virtual void profileHook1(aprPlayerProfile* profile);
        virtual void profileHook2(aprPlayerProfile* profile);

        // The active profile; null when none, and on any thread but the main thread.
        aprPlayerProfile* getActiveProfile() const;
        // Main thread only: pushes {context, function} at the head of the callback list. The engine never
        // calls the list; it is the game's.
        void addProfileCallback(void* context, ProfileCallback function);
        // Main thread only: removes and frees every node of the context.
        void removeProfileCallbacks(void* context);
        // Number of callback nodes (of a context, or all for null).
        uint32_t countProfileCallbacks(const void* context) const;

        static void s_setGameStartReport(GameStartReport report);

    protected:
        struct SCallbackNode
        {
            SCallbackNode* next;
            void* context;
            ProfileCallback function;
        };

        void broadcastProfileChanged();

        aprSmartPointer<aprPlayerProfile> m_activeProfile;
        SCallbackNode* m_callbacks = nullptr;
        CommonCore::ccJSONAllocator* m_baseAllocator = nullptr;
        aprSettingsAllocator* m_documentPool = nullptr;
    };
}
