// The HTTP request manager on libcurl. The root handle is a curl share object (the name cache of all
// connections) and a connection is one curl handle bound to a host, so that its requests reuse one
// kept-alive connection. Requests run synchronously under the manager's lock. Nothing here writes to a
// log: header lines (which may carry access tokens) stay between the caller and the server.
#include "Common/UtilityFileIO/uhtHTTPRequestManager.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <new>

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccVector;

    namespace
    {
        constexpr const char* s_methodTexts[uhtHTTPRequestManager::kMethodCount] = {"OPTION", "GET",    "HEAD",  "POST",
                                                                                    "PUT",    "DELETE", "TRACE", "CONNECT"};

        // The root handle: the service's global state is taken for as long as it is open.
        struct SRoot
        {
            CURLSH* share = nullptr;
        };

        struct SConnection
        {
            CURL* handle = nullptr;
            ccString host;
        };

        // Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
        bool isUTF8(const char* text, size_t length)
        {
            const auto* at = reinterpret_cast<const uint8_t*>(text);
            const uint8_t* end = at + length;
            while (at < end)
            {
                const uint8_t lead = *at;
                if (lead < 0x80)
                {
                    ++at;
                    continue;
                }
                uint32_t extra = 0;
                uint32_t code = 0;
                uint32_t minimum = 0;
                if ((lead & 0xE0) == 0xC0)
                    extra = 1, code = lead & 0x1Fu, minimum = 0x80;
                else if ((lead & 0xF0) == 0xE0)
                    extra = 2, code = lead & 0x0Fu, minimum = 0x800;
                else if ((lead & 0xF8) == 0xF0)
                    extra = 3, code = lead & 0x07u, minimum = 0x10000;
                else
                    return false;
                if (size_t(end - at) <= extra)
                    return false;
                for (uint32_t i = 1; i <= extra; ++i)
                {
                    if ((at[i] & 0xC0) != 0x80)
                        return false;
                    code = code << 6 | (at[i] & 0x3Fu);
                }
                if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    return false;
                at += extra + 1;
            }
            return true;
        }

        // A host text that can stand between "scheme://" and the path: a name, an address or a
        // bracketed IPv6 address, optionally followed by ":port". Characters that would end the
        // authority or carry user information are refused.
        bool isHostText(const char* host)
        {
            if (host == nullptr)
                return false;
            const size_t length = std::strlen(host);
            if (length == 0 || length > uhtHTTPRequestManager::kMaxHostLength || !isUTF8(host, length))
                return false;
            for (size_t i = 0; i < length; ++i)
            {
                const auto c = static_cast<uint8_t>(host[i]);
                if (c <= 0x20 || c == 0x7F || std::strchr("/?#@\\%\"<>^`{|}", c) != nullptr)
                    return false;
            }
            return true;
        }

        // scheme://host followed by the path, whose unsafe bytes (controls, blanks, non-ASCII and the
        // characters a URL reserves for itself) are percent-encoded. False for a path that is not UTF-8.
        bool buildURL(ccString& url, const ccString& host, const char* path, bool secure)
        {
            const char* text = path != nullptr ? path : "/";
            const size_t length = std::strlen(text);
            if (!isUTF8(text, length))
                return false;
            url = secure ? "https://" : "http://";
            url += host;
            if (text[0] != '/')
                url += '/';
            static constexpr char s_hex[] = "0123456789ABCDEF";
            for (size_t i = 0; i < length; ++i)
            {
                const auto c = static_cast<uint8_t>(text[i]);
                if (c <= 0x20 || c >= 0x7F || std::strchr("\"#<>\\^`{|}", c) != nullptr)
                {
                    url += '%';
                    url += s_hex[c >> 4];
                    url += s_hex[c & 15];
                }
                else
                    url += char(c);
            }
            return true;
        }

        // The header name of a line "Name: value", or false when the line is not one header: no colon,
        // an empty name or blanks in it, not UTF-8, or a line break anywhere but at the very end.
        bool headerLine(const ccString& line, ccString& name, ccString& clean)
        {
            const char* text = line.c_str() != nullptr ? line.c_str() : "";
            size_t length = line.len();
            if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n')
                length -= 2;
            if (length == 0 || !isUTF8(text, length))
                return false;
            size_t colon = length;
            for (size_t i = 0; i < length; ++i)
            {
                const char c = text[i];
                if (c == '\r' || c == '\n' || c == 0)
                    return false;
                if (c == ':' && colon == length)
                    colon = i;
            }
            if (colon == 0 || colon == length)
                return false;
            for (size_t i = 0; i < colon; ++i)
            {
                const auto c = static_cast<uint8_t>(text[i]);
                if (c <= 0x20 || c >= 0x7F)
                    return false;
            }
            name.copy(text, uint32_t(colon));
            clean.copy(text, uint32_t(length));
            return true;
        }

        // The service's error code of a failed transfer.
        uint32_t errorCode(CURLcode code)
        {
            switch (code)
            {
            case CURLE_OUT_OF_MEMORY:
                return uhtHTTPRequestManager::kErrorNotEnoughMemory;
            case CURLE_OPERATION_TIMEDOUT:
                return uhtHTTPRequestManager::kErrorTimeout;
            case CURLE_URL_MALFORMAT:
            case CURLE_UNSUPPORTED_PROTOCOL:
                return uhtHTTPRequestManager::kErrorInvalidURL;
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                return uhtHTTPRequestManager::kErrorNameNotResolved;
            case CURLE_COULDNT_CONNECT:
                return uhtHTTPRequestManager::kErrorCannotConnect;
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
            case CURLE_GOT_NOTHING:
            case CURLE_PARTIAL_FILE:
                return uhtHTTPRequestManager::kErrorConnectionError;
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_HTTP2:
            case CURLE_BAD_CONTENT_ENCODING:
                return uhtHTTPRequestManager::kErrorInvalidServerResponse;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
            case CURLE_USE_SSL_FAILED:
                return uhtHTTPRequestManager::kErrorSecureFailure;
            case CURLE_FILESIZE_EXCEEDED:
                return uhtHTTPRequestManager::kErrorResponseTooLarge;
            default:
                return uhtHTTPRequestManager::kErrorInternal;
            }
        }

        // Where the response body goes: appended to the record's body (or only counted without one),
        // up to kMaxResponseBodySize bytes in all.
        struct SReceiver
        {
            ccString* body = nullptr;
            uint32_t received = 0;
            bool tooLarge = false;
            bool outOfMemory = false;
        };

        size_t receiveBody(char* data, size_t size, size_t count, void* user)
        {
            auto* receiver = static_cast<SReceiver*>(user);
            const size_t bytes = size * count;
            if (bytes == 0)
                return 0;
            if (bytes > uhtHTTPRequestManager::kMaxResponseBodySize - receiver->received)
            {
                receiver->tooLarge = true;
                return 0;
            }
            if (receiver->body != nullptr)
            {
                ccString& body = *receiver->body;
                const uint32_t length = body.len();
                const uint32_t needed = length + uint32_t(bytes);
                // Room doubles, so that a body arriving in many pieces is copied a bounded number of times.
                if (body.getCapacity() < needed + 1)
                {
                    const uint32_t doubled = length > UINT32_MAX / 4 ? needed : length * 2;
                    body.reserve(doubled > needed ? doubled : needed);
                }
                body.peq(data, uint32_t(bytes));
                if (body.len() != needed)
                {
                    receiver->outOfMemory = true;
                    return 0;
                }
            }
            receiver->received += uint32_t(bytes);
            return bytes;
        }

        void freeHeaders(curl_slist* list)
        {
            if (list != nullptr)
                curl_slist_free_all(list);
        }

        // Appends a line to the header list; false (the list freed) when memory runs out.
        bool appendHeader(curl_slist*& list, const char* line)
        {
            curl_slist* grown = curl_slist_append(list, line);
            if (grown == nullptr)
            {
                freeHeaders(list);
                list = nullptr;
                return false;
            }
            list = grown;
            return true;
        }
    }

    uhtHTTPRequestManager uhtHTTPRequestManager::s_instance;

    uhtHTTPRequestManager::uhtHTTPRequestManager() : PCoreModule("uhtHTTPRequestManager", kDefaultPriority) { m_lock.initialize(); }

    uhtHTTPRequestManager::~uhtHTTPRequestManager()
    {
        close();
        m_lock.terminate();
    }

    uhtHTTPRequestManager* uhtHTTPRequestManager::s_get() { return &s_instance; }

    const char* uhtHTTPRequestManager::s_getMethodText(uint32_t method) { return method < kMethodCount ? s_methodTexts[method] : nullptr; }

    DAZE::PResult uhtHTTPRequestManager::initialize() { return static_cast<DAZE::PResult>(open()); }

    void uhtHTTPRequestManager::terminate() { close(); }

    uint32_t uhtHTTPRequestManager::open()
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        if (m_root != nullptr)
            return kOpenAlreadyOpen;
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return kOpenRefused;
        auto* root = new (std::nothrow) SRoot;
        if (root != nullptr)
            root->share = curl_share_init();
        if (root == nullptr || root->share == nullptr || curl_share_setopt(root->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)
        {
            if (root != nullptr && root->share != nullptr)
                curl_share_cleanup(root->share);
            delete root;
            curl_global_cleanup();
            return kOpenRefused;
        }
        m_root = root;
        return kOpenDone;
    }

    void uhtHTTPRequestManager::close()
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        for (void*& slot : m_connections)
        {
            auto* connection = static_cast<SConnection*>(slot);
            if (connection != nullptr)
            {
                curl_easy_cleanup(connection->handle);
                delete connection;
            }
            slot = nullptr;
        }
        m_connections = ccVector<void*>();
        if (m_root != nullptr)
        {
            auto* root = static_cast<SRoot*>(m_root);
            m_root = nullptr;
            curl_share_cleanup(root->share);
            delete root;
            curl_global_cleanup();
        }
    }

    bool uhtHTTPRequestManager::isOpen()
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        return m_root != nullptr;
    }

    int32_t uhtHTTPRequestManager::connect(const char* host)
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        if (m_root == nullptr || !isHostText(host))
            return -1;
        uint32_t slot = 0;
        while (slot < m_connections.size() && m_connections[slot] != nullptr)
            ++slot;
        if (slot == m_connections.size())
        {
            if (slot >= kMaxConnections || m_connections.push_back(nullptr) == nullptr)
                return -1;
        }
        auto* connection = new (std::nothrow) SConnection;
        if (connection == nullptr)
            return -1;
        connection->host = host;
        connection->handle = curl_easy_init();
        if (connection->handle == nullptr || connection->host.len() != std::strlen(host))
        {
            if (connection->handle != nullptr)
                curl_easy_cleanup(connection->handle);
            delete connection;
            return -1;
        }
        m_connections[slot] = connection;
        return int32_t(slot);
    }

    void uhtHTTPRequestManager::disconnect(int32_t slot)
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        if (slot < 0 || uint32_t(slot) >= m_connections.size())
            return;
        auto* connection = static_cast<SConnection*>(m_connections[uint32_t(slot)]);
        m_connections[uint32_t(slot)] = nullptr;
        if (connection != nullptr)
        {
            curl_easy_cleanup(connection->handle);
            delete connection;
        }
    }

    uint32_t uhtHTTPRequestManager::getSlotCount()
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        return m_connections.size();
    }

    bool uhtHTTPRequestManager::request(int32_t slot, uint32_t method, const char* path, uint32_t, uint32_t secure, const char* body,
                                        const ccVector<ccString>& headers, uhtSHTTPResponse* response)
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        if (m_root == nullptr || slot < 0 || uint32_t(slot) >= m_connections.size() || m_connections[uint32_t(slot)] == nullptr)
            return false;
        auto* connection = static_cast<SConnection*>(m_connections[uint32_t(slot)]);
        CURL* handle = connection->handle;

        // Opening the request: method, URL, version.
        if (method >= kMethodCount)
            return false;
        ccString url;
        if (!buildURL(url, connection->host, path, secure == 1))
            return false;

        // The caller's headers, each only when its name is new to the request. The client's own
        // defaults that the request does not have are removed: no accepted types, no expectation, no
        // content type the caller did not give.
        curl_slist* list = nullptr;
        bool hasAccept = false;
        bool hasExpect = false;
        bool hasContentType = false;
        ccVector<ccString> names;
        for (const ccString& line : headers)
        {
            ccString name;
            ccString clean;
            if (!headerLine(line, name, clean))
            {
                freeHeaders(list);
                return false;
            }
            for (const ccString& known : names)
            {
                if (known.equalsI(name))
                {
                    freeHeaders(list);
                    return false;
                }
            }
            if (names.push_back(name) == nullptr)
            {
                freeHeaders(list);
                return false;
            }
            // A failed append has freed the list.
            if (!appendHeader(list, clean.c_str()))
                return false;
            hasAccept = hasAccept || name.equalsI("Accept");
            hasExpect = hasExpect || name.equalsI("Expect");
            hasContentType = hasContentType || name.equalsI("Content-Type");
        }
        if ((!hasAccept && !appendHeader(list, "Accept:")) || (!hasExpect && !appendHeader(list, "Expect:")) ||
            (!hasContentType && !appendHeader(list, "Content-Type:")))
            return false;

        const uint64_t bodyLength = body != nullptr ? std::strlen(body) : 0;
        ccString* target = response != nullptr ? &response->body : nullptr;
        const uint32_t bodyBefore = target != nullptr ? target->len() : 0;
        SReceiver receiver;
        receiver.body = target;

        auto* root = static_cast<SRoot*>(m_root);
        curl_easy_reset(handle);
        bool configured = curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_SHARE, root->share) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_PROXY, "") == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(kConnectTimeoutSeconds)) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(kStallTimeoutSeconds)) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxResponseBodySize)) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receiveBody) == CURLE_OK &&
                          curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiver) == CURLE_OK;
        if (configured)
        {
            if (method == kMethodHead)
                configured = curl_easy_setopt(handle, CURLOPT_NOBODY, 1L) == CURLE_OK;
            else
                configured = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, s_methodTexts[method]) == CURLE_OK;
        }
        if (configured && body != nullptr)
        {
            configured = curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength)) == CURLE_OK &&
                         curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body) == CURLE_OK;
        }
        if (!configured)
        {
            curl_easy_reset(handle);
            freeHeaders(list);
            return false;
        }

        const CURLcode result = curl_easy_perform(handle);
        long statusCode = 0;
        long requestBytes = 0;
        curl_off_t uploaded = 0;
        if (result == CURLE_OK)
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &statusCode);
        curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes);
        curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        // The handle keeps its connection, not the request's settings, which point into this frame.
        curl_easy_reset(handle);
        freeHeaders(list);

        if (result == CURLE_OK)
        {
            if (response != nullptr)
                response->status = statusCode > 0 && statusCode <= long(UINT32_MAX) ? uint32_t(statusCode) : 0;
            return true;
        }

        // A failure once the whole request was on its way happened in receiving.
        const bool sent = requestBytes > 0 && uint64_t(uploaded) >= bodyLength;
        if (target != nullptr && target->len() != bodyBefore)
            target->resize(bodyBefore);
        if (response != nullptr)
        {
            uint32_t code = errorCode(result);
            if (receiver.tooLarge)
                code = kErrorResponseTooLarge;
            else if (receiver.outOfMemory)
                code = kErrorNotEnoughMemory;
            response->status = code;
            return false;
        }
        return sent;
    }
}
