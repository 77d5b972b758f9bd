// uhtHTTPRequestManager: the engine's small synchronous HTTP client, a core module ("uhtHTTPRequestManager",
// priority 255): one root handle of the HTTP service for the process, a table of connections (one per
// host) addressed by slot index, and one blocking request call that sends a request with headers and a
// body and collects the whole response text and its status code.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PCoreModule.h"

#include <cstdint>

namespace Korrin
{
    // What a request fills in.
    struct uhtSHTTPResponse
    {
        // The response text is appended here.
        CommonCore::ccString body;
        // The HTTP status code; the HTTP service's error code (uhtHTTPRequestManager::kError...) when
        // sending or receiving failed; 0 before anything was received.
        uint32_t status = 0;
    };

    class CC_API uhtHTTPRequestManager : public DAZE::PCoreModule
    {
    public:
        // Request methods: the index a request takes.
        static constexpr uint32_t kMethodOption = 0;
        static constexpr uint32_t kMethodGet = 1;
        static constexpr uint32_t kMethodHead = 2;
        static constexpr uint32_t kMethodPost = 3;
        static constexpr uint32_t kMethodPut = 4;
        static constexpr uint32_t kMethodDelete = 5;
        static constexpr uint32_t kMethodTrace = 6;
        static constexpr uint32_t kMethodConnect = 7;
        static constexpr uint32_t kMethodCount = 8;

        // Results of open.
        static constexpr uint32_t kOpenDone = 0;
        static constexpr uint32_t kOpenRefused = 9;
        static constexpr uint32_t kOpenAlreadyOpen = 23;

        // The user agent of every request.
        static constexpr const char* kUserAgent = "OrvexEngineHTTP/1.0";
        // The most connection slots the table holds; connect fails when all of them are in use.
        static constexpr uint32_t kMaxConnections = 256;
        // The longest host text connect takes.
        static constexpr uint32_t kMaxHostLength = 255;
        // The largest response body a request accepts (1 MiB); a longer one fails the request with
        // kErrorResponseTooLarge and leaves the body as it was.
        static constexpr uint32_t kMaxResponseBodySize = 1024u * 1024u;
        // Seconds allowed to connect, and seconds a transfer may go without receiving a byte.
        static constexpr uint32_t kConnectTimeoutSeconds = 60;
        static constexpr uint32_t kStallTimeoutSeconds = 30;

        // Error codes of the HTTP service that a failed request leaves in the response status, with the
        // numbers of the Windows HTTP service.
        static constexpr uint32_t kErrorNotEnoughMemory = 8;
        static constexpr uint32_t kErrorTimeout = 12002;
        static constexpr uint32_t kErrorInternal = 12004;
        static constexpr uint32_t kErrorInvalidURL = 12005;
        static constexpr uint32_t kErrorNameNotResolved = 12007;
        static constexpr uint32_t kErrorCannotConnect = 12029;
        static constexpr uint32_t kErrorConnectionError = 12030;
        static constexpr uint32_t kErrorInvalidServerResponse = 12152;
        static constexpr uint32_t kErrorSecureFailure = 12175;
        static constexpr uint32_t kErrorResponseTooLarge = 12184;

        // The module object of the process.
        static uhtHTTPRequestManager* s_get();
        // The text of a method index ("OPTION", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE",
        // "CONNECT"); null past the last.
        static const char* s_getMethodText(uint32_t method);

        ~uhtHTTPRequestManager() override;

        // open.
        DAZE::PResult initialize() override;
        // close.
        void terminate() override;

        // Opens the root handle (user agent kUserAgent, no proxy): kOpenDone, kOpenRefused when the
        // service refuses, kOpenAlreadyOpen (the first handle kept) when one exists.
        uint32_t open();
        // Closes every connection, frees the table and closes the root handle.
        void close();
        bool isOpen();

        // A connection to the host (UTF-8; a port may follow after a colon, else the scheme's default
        // port): the first free slot of the table, or a new one at its end. The slot index, or -1 without
        // a root handle, for a host text that is empty, too long, not UTF-8 or holds characters no host
        // name has, when the table is full, or when no connection is made (the slot stays free).
        int32_t connect(const char* host);
        // Closes the connection of the slot and frees the slot.
        void disconnect(int32_t slot);

        // Sends a request on the connection of the slot and, with a response record, reads the whole
        // response. method: a kMethod index; path: UTF-8, "/" when null; unused: not used; secure: 1
        // for TLS; body: sent as given (nothing when null); headers: complete header lines, each added
        // only when the request has no header of that name yet (a repeated name fails the request).
        // False for a free slot, a bad method, path or header, or a failure in sending; with a response
        // record also for a failure in receiving, with the service's error code in the status. Without
        // a response record the response is not kept.
        bool request(int32_t slot, uint32_t method, const char* path, uint32_t unused, uint32_t secure, const char* body,
                     const CommonCore::ccVector<CommonCore::ccString>& headers, uhtSHTTPResponse* response);

        // The number of slots of the connection table, free ones included.
        uint32_t getSlotCount();

    private:
        uhtHTTPRequestManager();

        // The root handle of the HTTP service; null when closed.
        void* m_root = nullptr;
        // Connection handles; a free slot holds null and is taken again first.
        CommonCore::ccVector<void*> m_connections;
        // Guards the root handle and the table for the whole of every call.
        DAZE::PCriticalSection m_lock;

        static uhtHTTPRequestManager s_instance;
    };
}
