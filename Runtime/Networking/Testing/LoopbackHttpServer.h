#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 for tests: scripted routes, one connection at a time, every request
// recorded, over plain TCP or TLS. It serves a bounded number of connections and stops by itself after
// its deadline, so a test that forgets it cannot hang.
struct LoopbackRoute
{
    std::string path; // the request target up to its query
    int status = 200;
    std::string reason; // empty: the standard phrase
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The body repeated until it is this long (large downloads without a large route).
    size_t repeatBodyTo = 0;
    // The body in pieces of chunkSize bytes with a pause before each (slow senders).
    size_t chunkSize = 0;
    int chunkDelayMs = 0;
    // Answered with 401 and a Basic challenge unless the request carries these credentials.
    std::string basicUser;
    std::string basicPassword;
    // Answers this many requests, then the next route of the path takes over (0: no limit).
    int uses = 0;
    // The full length is announced but the connection closes after this many body bytes (0: all).
    size_t closeAfterBytes = 0;
    // Nothing is answered: the connection is held until the client closes it or the deadline passes.
    bool silent = false;
};

struct LoopbackRequest
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of a header, letter case of the name ignored; empty when absent.
    std::string Header(const char* name) const;
    bool HasHeader(const char* name) const;
};

class LoopbackHttpServer
{
public:
    struct Limits
    {
        int maxConnections = 64;
        int deadlineMs = 120000;
    };

    LoopbackHttpServer() = default;
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Routes are added before Start.
    void AddRoute(const LoopbackRoute& route) { m_Routes.push_back(route); }
    // Before Start: serve TLS with a self-signed certificate for 127.0.0.1 made for this server. False
    // when that fails.
    bool EnableTLS();
    // The certificate's public key as a client pins it ("sha256//<base64>"); empty without TLS.
    const std::string& GetPin() const { return m_Pin; }
    // Binds 127.0.0.1 on a port the system picks and starts serving; false when that fails.
    bool Start(const Limits& limits);
    bool Start() { return Start(Limits()); }
    void Stop();

    // False once the server has served its connections or passed its deadline.
    bool IsServing() const { return m_Serving.load(); }
    uint16_t GetPort() const { return m_Port; }
    // Silent connections the client still held when the deadline passed.
    int GetSilentHeldToDeadline() const { return m_SilentHeldToDeadline.load(); }
    std::string URL(const char* path) const;
    std::vector<LoopbackRequest> Requests() const;
    // Called for every request as it is recorded (from the server thread).
    void SetRequestObserver(void (*observer)(const LoopbackRequest&, void*), void* userData)
    {
        m_Observer = observer;
        m_ObserverData = userData;
    }

private:
    // One accepted connection; tls is the session when the server serves TLS.
    struct Peer
    {
        int socket;
        void* tls;
    };

    static void* ThreadMain(void* server);
    void Serve();
    void HandleConnection(Peer& peer);
    bool Handshake(Peer& peer);
    // Bytes read (> 0), 0 when the peer closed or failed, -1 when nothing came within the wait.
    long Receive(Peer& peer, char* buffer, size_t size, int waitMs);
    bool ReadRequest(Peer& peer, LoopbackRequest& request);
    void Answer(Peer& peer, const LoopbackRequest& request);
    void HoldSilently(Peer& peer);
    bool SendAll(Peer& peer, const char* data, size_t length);
    bool Expired() const;

    std::vector<LoopbackRoute> m_Routes;
    std::vector<int> m_RouteUses;
    Limits m_Limits;
    int m_Listen = -1;
    int m_WakePipe[2] = {-1, -1};
    uint16_t m_Port = 0;
    pthread_t m_Thread{};
    bool m_Running = false;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Serving{false};
    int64_t m_DeadlineNs = 0;
    mutable pthread_mutex_t m_Lock = PTHREAD_MUTEX_INITIALIZER;
    std::vector<LoopbackRequest> m_Requests;
    void (*m_Observer)(const LoopbackRequest&, void*) = nullptr;
    void* m_ObserverData = nullptr;
    void* m_TLS = nullptr;
    std::string m_Pin;
    std::atomic<int> m_SilentHeldToDeadline{0};
};

std::string LoopbackBase64(const std::string& text);
