// The HTTP request manager against a server each test starts on 127.0.0.1 (an ephemeral port, canned
// answers): what is sent, what is read back, connection reuse and slots, and every way a request fails.
#include "Common/UtilityFileIO/uhtHTTPRequestManager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace uhtHTTPRequestManager_test
{
    using namespace Korrin;
    using CommonCore::ccString;
    using CommonCore::ccVector;

    namespace
    {
        // One request as the server received it.
        struct SReceived
        {
            std::string method;
            std::string target;
            std::string version;
            // Header names in lower case, in order of arrival.
            std::vector<std::pair<std::string, std::string>> headers;
            std::string body;
            int connection = 0;

            int count(const std::string& name) const
            {
                return int(std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; }));
            }
            std::string header(const std::string& name) const
            {
                for (const auto& h : headers)
                {
                    if (h.first == name)
                        return h.second;
                }
                return "<none>";
            }
        };

        // The server's answer: the bytes to send, then whether to close the connection. An empty text with
        // close set closes without answering.
        struct SReply
        {
            std::string text;
            bool close = false;
            // After the text, this many bytes 'z' in chunks of 64 KiB and the last chunk.
            uint64_t chunkedBytes = 0;
        };

        std::string reply(int status, const std::string& body, const std::string& extra = "")
        {
            return "HTTP/1.1 " + std::to_string(status) + " Canned\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                   "\r\n" + body;
        }

        // A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, run by one thread: keeps connections
        // alive, records every request and answers with what the handler returns. A connection whose
        // first byte is not a letter (a TLS greeting) is recorded, answered with plain text and closed.
        class LoopbackServer
        {
        public:
            using Handler = std::function<SReply(const SReceived&)>;

            explicit LoopbackServer(Handler handler) : m_handler(std::move(handler))
            {
                m_listener = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = 0;
                socklen_t length = sizeof(address);
                EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
                EXPECT_EQ(listen(m_listener, 16), 0);
                EXPECT_EQ(getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
                m_port = ntohs(address.sin_port);
                EXPECT_EQ(pipe(m_wake), 0);
                m_thread = std::thread([this] { run(); });
            }

            ~LoopbackServer()
            {
                const char stop = 's';
                EXPECT_EQ(::write(m_wake[1], &stop, 1), 1);
                m_thread.join();
                for (auto& [socket, buffer] : m_connections)
                    ::close(socket);
                ::close(m_listener);
                ::close(m_wake[0]);
                ::close(m_wake[1]);
            }

            LoopbackServer(const LoopbackServer&) = delete;
            LoopbackServer& operator=(const LoopbackServer&) = delete;

            std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

            std::vector<SReceived> requests()
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                return m_requests;
            }
            int connectionCount()
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                return m_accepted;
            }
            std::vector<uint8_t> firstBytes()
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                return m_firstBytes;
            }

        private:
            struct SConnection
            {
                std::string buffer;
                int number = 0;
                bool seen = false;
            };

            void run()
            {
                for (;;)
                {
                    std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
                    for (auto& [socket, connection] : m_connections)
                        watched.push_back({socket, POLLIN, 0});
                    if (poll(watched.data(), watched.size(), -1) < 0)
                        return;
                    if (watched[0].revents != 0)
                        return;
                    if (watched[1].revents & POLLIN)
                    {
                        const int socket = accept(m_listener, nullptr, nullptr);
                        if (socket >= 0)
                        {
                            std::lock_guard<std::mutex> hold(m_mutex);
                            m_connections[socket].number = ++m_accepted;
                        }
                    }
                    for (size_t i = 2; i < watched.size(); ++i)
                    {
                        if (watched[i].revents != 0 && !serve(watched[i].fd))
                        {
                            ::close(watched[i].fd);
                            m_connections.erase(watched[i].fd);
                        }
                    }
                }
            }

            // Reads what arrived and answers every complete request; false when the connection ends.
            bool serve(int socket)
            {
                char chunk[65536];
                const ssize_t n = recv(socket, chunk, sizeof(chunk), 0);
                if (n <= 0)
                    return false;
                SConnection& connection = m_connections[socket];
                connection.buffer.append(chunk, size_t(n));
                if (!connection.seen)
                {
                    connection.seen = true;
                    std::lock_guard<std::mutex> hold(m_mutex);
                    m_firstBytes.push_back(uint8_t(chunk[0]));
                    if (!std::isalpha(static_cast<unsigned char>(chunk[0])))
                    {
                        sendAll(socket, "this is not a secure server\r\n");
                        return false;
                    }
                }
                for (;;)
                {
                    const size_t end = connection.buffer.find("\r\n\r\n");
                    if (end == std::string::npos)
                        return true;
                    SReceived received = parse(connection.buffer.substr(0, end));
                    const std::string length = received.header("content-length");
                    const size_t bodyLength = length == "<none>" ? 0 : std::stoul(length);
                    if (connection.buffer.size() < end + 4 + bodyLength)
                        return true;
                    received.body = connection.buffer.substr(end + 4, bodyLength);
                    received.connection = connection.number;
                    connection.buffer.erase(0, end + 4 + bodyLength);
                    {
                        std::lock_guard<std::mutex> hold(m_mutex);
                        m_requests.push_back(received);
                    }
                    const SReply answer = m_handler(received);
                    if (!answer.text.empty() && !sendAll(socket, answer.text))
                        return false;
                    if (answer.chunkedBytes != 0 && !sendChunked(socket, answer.chunkedBytes))
                        return false;
                    if (answer.close)
                        return false;
                }
            }

            static SReceived parse(const std::string& head)
            {
                SReceived received;
                size_t lineEnd = head.find("\r\n");
                const std::string first = head.substr(0, lineEnd);
                const size_t a = first.find(' ');
                const size_t b = first.rfind(' ');
                received.method = first.substr(0, a);
                received.target = first.substr(a + 1, b - a - 1);
                received.version = first.substr(b + 1);
                while (lineEnd != std::string::npos)
                {
                    const size_t start = lineEnd + 2;
                    lineEnd = head.find("\r\n", start);
                    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
                    const size_t colon = line.find(':');
                    std::string name = line.substr(0, colon);
                    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    received.headers.emplace_back(name, value);
                }
                return received;
            }

            static bool sendChunked(int socket, uint64_t bytes)
            {
                static const std::string s_fullChunk = "10000\r\n" + std::string(65536, 'z') + "\r\n";
                for (; bytes >= 65536; bytes -= 65536)
                {
                    if (!sendAll(socket, s_fullChunk))
                        return false;
                }
                char size[32];
                std::snprintf(size, sizeof(size), "%x\r\n", unsigned(bytes));
                if (bytes != 0 && !sendAll(socket, size + std::string(size_t(bytes), 'z') + "\r\n"))
                    return false;
                return sendAll(socket, "0\r\n\r\n");
            }

            static bool sendAll(int socket, const std::string& text)
            {
                size_t done = 0;
                while (done < text.size())
                {
                    const ssize_t n = send(socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        return false;
                    done += size_t(n);
                }
                return true;
            }

            Handler m_handler;
            int m_listener = -1;
            int m_wake[2] = {-1, -1};
            uint16_t m_port = 0;
            std::thread m_thread;
            // Used by the server thread only.
            std::map<int, SConnection> m_connections;
            std::mutex m_mutex;
            std::vector<SReceived> m_requests;
            std::vector<uint8_t> m_firstBytes;
            int m_accepted = 0;
        };

        // The path "/status/<code>" answers with that code; every other path with 200 and the path as body.
        SReply byPath(const SReceived& received)
        {
            if (received.target.rfind("/status/", 0) == 0)
                return {reply(std::stoi(received.target.substr(8)), received.method == "HEAD" ? "" : "coded"), false};
            return {reply(200, received.target), false};
        }

        ccVector<ccString> lines(std::initializer_list<const char*> texts)
        {
            ccVector<ccString> out;
            for (const char* text : texts)
                out.push_back(ccString(text));
            return out;
        }

        std::string text(const ccString& value) { return value.c_str() != nullptr ? value.c_str() : ""; }

        // A port on 127.0.0.1 on which nothing listens.
        uint16_t closedPort()
        {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
            ::close(s);
            return ntohs(address.sin_port);
        }

        // Each test opens the one manager of the process and closes it again.
        class HTTPRequestThread : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                m_manager->close();
                ASSERT_EQ(m_manager->open(), uhtHTTPRequestManager::kOpenDone);
            }
            void TearDown() override { m_manager->close(); }

            uhtHTTPRequestManager* m_manager = uhtHTTPRequestManager::s_get();
            ccVector<ccString> m_noHeaders;
        };
    }

    TEST(HTTPRequestManager, IsACoreModuleThatOpensOnce)
    {
        uhtHTTPRequestManager* manager = uhtHTTPRequestManager::s_get();
        manager->close();
        EXPECT_EQ(DAZE::PCoreModule::s_find("uhtHTTPRequestManager"), manager);
        EXPECT_EQ(manager->getPriority(), 255u);
        EXPECT_FALSE(manager->isOpen());
        EXPECT_EQ(manager->connect("127.0.0.1"), -1);

        EXPECT_EQ(manager->initialize(), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(manager->isOpen());
        const int32_t slot = manager->connect("127.0.0.1");
        EXPECT_EQ(slot, 0);
        EXPECT_EQ(manager->open(), 23u);
        EXPECT_TRUE(manager->isOpen());
        EXPECT_EQ(manager->getSlotCount(), 1u);
        manager->terminate();
        EXPECT_FALSE(manager->isOpen());
        EXPECT_EQ(manager->getSlotCount(), 0u);
        manager->terminate();

        const char* expected[] = {"OPTION", "GET", "HEAD", "POST", "PUT", "DELETE", "TRACE", "CONNECT"};
        for (uint32_t i = 0; i < 8; ++i)
            EXPECT_STREQ(uhtHTTPRequestManager::s_getMethodText(i), expected[i]);
        EXPECT_EQ(uhtHTTPRequestManager::s_getMethodText(8), nullptr);
    }

    TEST(HTTPRequestManager, TheConnectionTableIsBoundedAndRefusesBadHosts)
    {
        uhtHTTPRequestManager* manager = uhtHTTPRequestManager::s_get();
        manager->close();
        ASSERT_EQ(manager->open(), 0u);
        for (const char* host : {"", "a/b", "user@host", "host name", "a?b", "a#b", "a\\b", "bad\xC3", "a\r\nb"})
            EXPECT_EQ(manager->connect(host), -1) << host;
        EXPECT_EQ(manager->connect(nullptr), -1);
        EXPECT_EQ(manager->connect(std::string(256, 'a').c_str()), -1);
        EXPECT_EQ(manager->getSlotCount(), 0u);

        for (int32_t i = 0; i < int32_t(uhtHTTPRequestManager::kMaxConnections); ++i)
            ASSERT_EQ(manager->connect("example.invalid"), i);
        EXPECT_EQ(manager->connect("example.invalid"), -1);
        EXPECT_EQ(manager->getSlotCount(), 256u);
        manager->disconnect(200);
        EXPECT_EQ(manager->connect("[::1]:8080"), 200);
        manager->disconnect(-1);
        manager->disconnect(999);
        manager->close();
    }

    TEST_F(HTTPRequestThread, GetSendsItsRequestLineAndHeadersAndAppendsTheBody)
    {
        LoopbackServer server([](const SReceived&) { return SReply{reply(200, "hello"), false}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        ASSERT_EQ(slot, 0);
        uhtSHTTPResponse response;
        response.body = "pre:";
        response.status = 77;
        const ccVector<ccString> headers = lines({"X-Test: one", "Authorization: Bearer SECRET-TOKEN\r\n"});
        ASSERT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/status?x=1", 0, 0, nullptr, headers, &response));
        EXPECT_EQ(text(response.body), "pre:hello");
        EXPECT_EQ(response.status, 200u);

        const std::vector<SReceived> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const SReceived& got = requests[0];
        EXPECT_EQ(got.method, "GET");
        EXPECT_EQ(got.target, "/status?x=1");
        EXPECT_EQ(got.version, "HTTP/1.1");
        EXPECT_EQ(got.header("host"), server.host());
        EXPECT_EQ(got.header("user-agent"), "OrvexEngineHTTP/1.0");
        EXPECT_EQ(got.header("x-test"), "one");
        EXPECT_EQ(got.header("authorization"), "Bearer SECRET-TOKEN");
        EXPECT_EQ(got.count("accept"), 0);
        EXPECT_EQ(got.count("content-type"), 0);
        EXPECT_EQ(got.count("content-length"), 0);
        EXPECT_EQ(got.body, "");
    }

    TEST_F(HTTPRequestThread, EveryMethodIsSentByItsTextAndItsStatusIsRead)
    {
        LoopbackServer server(byPath);
        const int32_t slot = m_manager->connect(server.host().c_str());
        struct Case
        {
            uint32_t method;
            const char* text;
            uint32_t status;
            const char* body;
        };
        const Case cases[] = {
            {0, "OPTION", 200, "coded"}, {1, "GET", 404, "coded"},    {2, "HEAD", 200, ""},       {3, "POST", 201, "coded"},
            {4, "PUT", 500, "coded"},    {5, "DELETE", 202, "coded"}, {6, "TRACE", 418, "coded"}, {7, "CONNECT", 200, "coded"},
        };
        for (const Case& c : cases)
        {
            uhtSHTTPResponse response;
            const std::string path = "/status/" + std::to_string(c.status);
            ASSERT_TRUE(m_manager->request(slot, c.method, path.c_str(), 0, 0, nullptr, m_noHeaders, &response)) << c.text;
            EXPECT_EQ(response.status, c.status) << c.text;
            EXPECT_EQ(text(response.body), c.body) << c.text;
            const std::vector<SReceived> requests = server.requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().method, c.text);
            EXPECT_EQ(requests.back().target, path);
        }
    }

    TEST_F(HTTPRequestThread, ABodyIsSentWithItsLengthAndTheCallersContentType)
    {
        LoopbackServer server([](const SReceived& got) { return SReply{reply(200, "got " + got.body), false}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        ASSERT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodPost, "/events", 0, 0, "{\"a\":1}",
                                       lines({"Content-Type: application/json"}), &response));
        EXPECT_EQ(text(response.body), "got {\"a\":1}");
        uhtSHTTPResponse empty;
        ASSERT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodPut, "/events", 0, 0, "", m_noHeaders, &empty));

        const std::vector<SReceived> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].header("content-length"), "7");
        EXPECT_EQ(requests[0].count("content-type"), 1);
        EXPECT_EQ(requests[0].header("content-type"), "application/json");
        EXPECT_EQ(requests[0].count("expect"), 0);
        EXPECT_EQ(requests[0].body, "{\"a\":1}");
        EXPECT_EQ(requests[1].method, "PUT");
        EXPECT_EQ(requests[1].header("content-length"), "0");
        EXPECT_EQ(requests[1].count("content-type"), 0);
    }

    TEST_F(HTTPRequestThread, AnEmptyResponseLeavesTheBodyEmptyAndSetsTheStatus)
    {
        LoopbackServer server([](const SReceived&) { return SReply{reply(204, ""), false}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        ASSERT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, nullptr, 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.body.len(), 0u);
        EXPECT_EQ(response.status, 204u);
        // Without a response record the request is still sent.
        EXPECT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "relative", 0, 0, nullptr, m_noHeaders, nullptr));
        const std::vector<SReceived> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].target, "/");
        EXPECT_EQ(requests[1].target, "/relative");
    }

    TEST_F(HTTPRequestThread, UnsafePathBytesArePercentEncoded)
    {
        LoopbackServer server(byPath);
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        ASSERT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/a b/\xC3\xBC#frag\r\nX: y", 0, 0, nullptr, m_noHeaders,
                                       &response));
        EXPECT_EQ(text(response.body), "/a%20b/%C3%BC%23frag%0D%0AX:%20y");
        const std::vector<SReceived> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].count("x"), 0);
    }

    TEST_F(HTTPRequestThread, RequestsOfOneSlotShareAConnectionAndFreedSlotsAreTakenAgain)
    {
        LoopbackServer server(byPath);
        const int32_t first = m_manager->connect(server.host().c_str());
        const int32_t second = m_manager->connect(server.host().c_str());
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_manager->request(first, uhtHTTPRequestManager::kMethodGet, "/one", 0, 0, nullptr, m_noHeaders, nullptr));
        EXPECT_EQ(server.connectionCount(), 1);
        ASSERT_TRUE(m_manager->request(second, uhtHTTPRequestManager::kMethodGet, "/two", 0, 0, nullptr, m_noHeaders, nullptr));
        EXPECT_EQ(server.connectionCount(), 2);
        const std::vector<SReceived> requests = server.requests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[0].connection, 1);
        EXPECT_EQ(requests[2].connection, 1);
        EXPECT_EQ(requests[3].connection, 2);

        // A disconnected slot sends nothing and is the next one connect takes.
        m_manager->disconnect(first);
        uhtSHTTPResponse response;
        response.status = 5;
        EXPECT_FALSE(m_manager->request(first, uhtHTTPRequestManager::kMethodGet, "/gone", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, 5u);
        EXPECT_EQ(server.requests().size(), 4u);
        EXPECT_EQ(m_manager->connect(server.host().c_str()), 0);
        EXPECT_EQ(m_manager->getSlotCount(), 2u);
        EXPECT_FALSE(m_manager->request(7, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, nullptr));
        EXPECT_FALSE(m_manager->request(-1, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, nullptr));
    }

    TEST_F(HTTPRequestThread, BadMethodsPathsAndHeadersFailBeforeAnythingIsSent)
    {
        LoopbackServer server(byPath);
        const int32_t slot = m_manager->connect(server.host().c_str());
        struct Case
        {
            const char* name;
            uint32_t method;
            const char* path;
            std::vector<const char*> headers;
        };
        const std::vector<Case> cases = {
            {"method past the last", 8, "/", {}},
            {"path not UTF-8", 1, "/\xFF", {}},
            {"header without colon", 1, "/", {"NoColon"}},
            {"header with an empty name", 1, "/", {": value"}},
            {"header with a blank in its name", 1, "/", {"Bad Name: v"}},
            {"header with a line break inside", 1, "/", {"X-A: a\r\nInjected: b"}},
            {"header with a bare line feed", 1, "/", {"X-A: a\nInjected: b"}},
            {"header name given twice", 1, "/", {"X-Token: a", "x-token: b"}},
            {"empty header", 1, "/", {""}},
        };
        for (const Case& c : cases)
        {
            ccVector<ccString> headers;
            for (const char* line : c.headers)
                headers.push_back(ccString(line));
            uhtSHTTPResponse response;
            response.status = 3;
            EXPECT_FALSE(m_manager->request(slot, c.method, c.path, 0, 0, nullptr, headers, &response)) << c.name;
            EXPECT_EQ(response.status, 3u) << c.name;
        }
        EXPECT_EQ(server.requests().size(), 0u);
        EXPECT_EQ(server.connectionCount(), 0);
    }

    TEST_F(HTTPRequestThread, ARefusedConnectionFailsWithTheServicesCode)
    {
        const std::string host = "127.0.0.1:" + std::to_string(closedPort());
        const int32_t slot = m_manager->connect(host.c_str());
        ASSERT_EQ(slot, 0);
        uhtSHTTPResponse response;
        response.body = "kept";
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorCannotConnect);
        EXPECT_EQ(text(response.body), "kept");
        // A failure in sending fails the request without a response record too.
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodPost, "/", 0, 0, "x", m_noHeaders, nullptr));
    }

    TEST_F(HTTPRequestThread, AServerThatClosesWithoutAnswerFailsTheReceiving)
    {
        LoopbackServer server([](const SReceived&) { return SReply{"", true}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorConnectionError);
        // Without a response record nothing is received, so the request that was sent succeeds.
        EXPECT_TRUE(m_manager->request(slot, uhtHTTPRequestManager::kMethodPost, "/", 0, 0, "payload", m_noHeaders, nullptr));
        EXPECT_EQ(server.requests().size(), 2u);
    }

    TEST_F(HTTPRequestThread, AResponseCutShortFailsAndLeavesTheBodyAsItWas)
    {
        LoopbackServer server([](const SReceived&) { return SReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", true}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        response.body = "before";
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorConnectionError);
        EXPECT_EQ(text(response.body), "before");
    }

    TEST_F(HTTPRequestThread, AResponseBodyOverTheLimitIsRefused)
    {
        // A length announced over the limit is refused before the body is read.
        LoopbackServer announced(
            [](const SReceived&)
            {
                return SReply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(uhtHTTPRequestManager::kMaxResponseBodySize + 1) +
                                  "\r\n\r\nabc",
                              true};
            });
        int32_t slot = m_manager->connect(announced.host().c_str());
        uhtSHTTPResponse response;
        response.body = "keep";
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorResponseTooLarge);
        EXPECT_EQ(text(response.body), "keep");

        // A body of unannounced length is cut off once it passes the limit: 1 MiB and one byte are sent.
        LoopbackServer streamed(
            [](const SReceived&) {
                return SReply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true,
                              uhtHTTPRequestManager::kMaxResponseBodySize + 1};
            });
        slot = m_manager->connect(streamed.host().c_str());
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorResponseTooLarge);
        EXPECT_EQ(text(response.body), "keep");
    }

    // The first secure request sets up the TLS library, a few hundred milliseconds under the sanitizers.
    TEST_F(HTTPRequestThread, TheSecureFlagSpeaksTLS)
    {
        LoopbackServer server(byPath);
        const int32_t slot = m_manager->connect(server.host().c_str());
        uhtSHTTPResponse response;
        EXPECT_FALSE(m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, "/", 0, 1, nullptr, m_noHeaders, &response));
        EXPECT_EQ(response.status, uhtHTTPRequestManager::kErrorSecureFailure);
        // The first byte of a TLS handshake record.
        const std::vector<uint8_t> first = server.firstBytes();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0], 0x16);
        EXPECT_EQ(server.requests().size(), 0u);
    }

    TEST_F(HTTPRequestThread, HeadersWithSecretsNeverReachTheOutput)
    {
        LoopbackServer server(byPath);
        const std::string closed = "127.0.0.1:" + std::to_string(closedPort());
        const int32_t good = m_manager->connect(server.host().c_str());
        const int32_t refused = m_manager->connect(closed.c_str());
        const ccVector<ccString> headers = lines({"Authorization: Bearer TOPSECRET42"});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        uhtSHTTPResponse response;
        EXPECT_TRUE(m_manager->request(good, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, headers, &response));
        EXPECT_FALSE(m_manager->request(refused, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr, headers, &response));
        EXPECT_FALSE(m_manager->request(good, uhtHTTPRequestManager::kMethodGet, "/", 0, 0, nullptr,
                                        lines({"Authorization: TOPSECRET42\r\nX: y"}), &response));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("TOPSECRET42"), std::string::npos);
        EXPECT_EQ(err.find("TOPSECRET42"), std::string::npos);
        EXPECT_EQ(err, "");
    }

    TEST_F(HTTPRequestThread, RequestsOfSeveralThreadsRunOneAfterAnother)
    {
        LoopbackServer server([](const SReceived& got) { return SReply{reply(200, got.target), false}; });
        const int32_t slot = m_manager->connect(server.host().c_str());
        constexpr int kThreads = 4;
        constexpr int kRequests = 5;
        std::atomic<int> matched{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    for (int r = 0; r < kRequests; ++r)
                    {
                        const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(r);
                        uhtSHTTPResponse response;
                        ccVector<ccString> none;
                        if (m_manager->request(slot, uhtHTTPRequestManager::kMethodGet, path.c_str(), 0, 0, nullptr, none, &response) &&
                            text(response.body) == path && response.status == 200)
                            ++matched;
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(matched.load(), kThreads * kRequests);
        EXPECT_EQ(server.requests().size(), size_t(kThreads * kRequests));
        // One kept-alive connection carried every request in turn.
        EXPECT_EQ(server.connectionCount(), 1);
    }
}
