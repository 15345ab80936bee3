/*
 * Serves scripted HTTP answers on the loopback address from one background thread. Start binds the
 * socket and launches the thread, which accepts a connection, does the TLS handshake if a
 * certificate was made, reads one request, records it, answers from the first matching route and
 * closes. Waits on sockets are cut into slices of about 100 ms, and between them Expired checks
 * the stop flag and the deadline. The recorded requests are shared with the caller under a mutex
 * and the state flags are atomic; routes and TLS have to be set up before Start, because the
 * thread reads them without a lock.
 */
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace
{
// Monotonic time in one number, so deadlines can be compared directly: 2 s and 5 ns give
// 2000000005. Setting the wall clock has no effect on it.
int64_t NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* StandardReason(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Requests past this are refused: the server is for tests only.
const size_t kMaxRequestBytes = 64 * 1024 * 1024;

// A self-signed certificate for 127.0.0.1, valid for a day, with its key.
X509* MakeLoopbackCertificate(EVP_PKEY* key)
{
    X509* cert = X509_new();
    if (cert == nullptr)
        return nullptr;
    // X.509 counts versions from zero, so 2 means version 3, the one that allows the extension
    // added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The start lies a minute back, so a client that compares with a clock slightly behind still
    // accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer and subject are the same name, which together with signing by its own key makes the
    // certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // Clients check an IP address against the subject alternative names, so the common name alone
    // would not be enough for 127.0.0.1.
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers the fields and extensions set before it.
    // X509_add_ext stores a copy, so the extension is freed below on success and failure alike.
    const bool made = names != nullptr && X509_add_ext(cert, names, -1) == 1 && X509_sign(cert, key, EVP_sha256()) > 0;
    X509_EXTENSION_free(names);
    if (!made)
    {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

// The key as curl pins it: the SHA-256 of its DER SubjectPublicKeyInfo in base64.
std::string PinOf(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    // With a null pointer passed in, OpenSSL allocates the output buffer itself, which is why it
    // is released with OPENSSL_free.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        return std::string();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(der, size_t(length), digest);
    OPENSSL_free(der);
    return "sha256//" + LoopbackBase64(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

// Waits for the socket to be ready for what the TLS session asked; false when the wait passed.
bool WaitForTLS(int socket, int tlsError, int waitMs)
{
    pollfd fd = {socket, short(tlsError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    return poll(&fd, 1, waitMs) > 0;
}
} // namespace

// Three bytes become four digits of 6 bits each: "Man" gives "TWFu". One or two bytes left over
// are filled up with zero bits and marked with "=", so "Ma" gives "TWE=", "M" gives "TQ==", and
// empty text gives an empty string.
std::string LoopbackBase64(const std::string& text)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as an addition because size() - 2 would wrap around for texts shorter than two
    // bytes.
    for (; i + 2 < text.size(); i += 3)
    {
        // The cast to uint8_t comes first: where char is signed, a byte of 0x80 or more would
        // otherwise be sign-extended and spoil the higher bits.
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i + 1 == text.size())
    {
        // For "M" (0x4D) v is 0x4D0000; its top 6 bits are 19, "T", and the next 6 are 16, "Q".
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += "==";
    }
    else if (i + 2 == text.size())
    {
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string LoopbackRequest::Header(const char* name) const
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return header.second;
    }
    return std::string();
}

// Tells a header sent with an empty value from one that is absent, which Header cannot, as it
// returns an empty string for both.
bool LoopbackRequest::HasHeader(const char* name) const
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return true;
    }
    return false;
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The thread creates its sessions from the TLS context, so it must be joined before the
    // context is freed.
    Stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TLS));
}

bool LoopbackHttpServer::EnableTLS()
{
    if (m_Running || m_TLS != nullptr)
        return false;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = key != nullptr ? MakeLoopbackCertificate(key) : nullptr;
    SSL_CTX* context = cert != nullptr ? SSL_CTX_new(TLS_server_method()) : nullptr;
    const bool made = context != nullptr && SSL_CTX_use_certificate(context, cert) == 1 &&
                      SSL_CTX_use_PrivateKey(context, key) == 1;
    if (made)
    {
        // SendAll passes on whatever part was written and may call again with a moved pointer;
        // without these modes OpenSSL would hold back partial results and reject a retry from a
        // different buffer.
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        m_Pin = PinOf(key);
        m_TLS = context;
    }
    else
        SSL_CTX_free(context);
    // The context holds its own references to certificate and key, so the local ones are dropped
    // whether or not it was made.
    X509_free(cert);
    EVP_PKEY_free(key);
    return made && !m_Pin.empty();
}

bool LoopbackHttpServer::Start(const Limits& limits)
{
    if (m_Running)
        return false;
    m_Limits = limits;
    // Each start begins with fresh use counts, one for each route added so far, at the same index
    // as in m_Routes.
    m_RouteUses.assign(m_Routes.size(), 0);
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose, and getsockname then writes the chosen port back into
    // address, from where m_Port is taken.
    if (bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listen, 16) != 0 ||
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(m_WakePipe) != 0)
    {
        close(m_Listen);
        m_Listen = -1;
        return false;
    }
    m_Port = ntohs(address.sin_port);
    // The widening comes before the multiplication: 120000 ms are 120000000000 ns, too much for 32
    // bits.
    m_DeadlineNs = NowNs() + int64_t(limits.deadlineMs) * 1000000;
    m_Stop.store(false);
    // Set before the thread exists, so a caller asking IsServing right after Start does not get
    // false merely because the thread has not run yet.
    m_Serving.store(true);
    if (pthread_create(&m_Thread, nullptr, &ThreadMain, this) != 0)
    {
        close(m_Listen);
        close(m_WakePipe[0]);
        close(m_WakePipe[1]);
        m_Listen = -1;
        return false;
    }
    m_Running = true;
    return true;
}

// Can be called repeatedly or without a start. The flag is set before the wake byte is written,
// and the descriptors are closed only after the join, because the thread may be polling them until
// then.
void LoopbackHttpServer::Stop()
{
    if (!m_Running)
        return;
    m_Stop.store(true);
    const char wake = 1;
    if (write(m_WakePipe[1], &wake, 1) < 0)
    {
        // The thread also looks at the stop flag between polls.
    }
    pthread_join(m_Thread, nullptr);
    m_Running = false;
    close(m_Listen);
    close(m_WakePipe[0]);
    close(m_WakePipe[1]);
    m_Listen = -1;
}

std::string LoopbackHttpServer::URL(const char* path) const
{
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "%s://127.0.0.1:%u", m_TLS != nullptr ? "https" : "http",
                  unsigned(m_Port));
    return std::string(prefix) + path;
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() const
{
    // The copy is made under the lock because the server thread may be appending, which can move
    // the stored requests.
    pthread_mutex_lock(&m_Lock);
    std::vector<LoopbackRequest> copy = m_Requests;
    pthread_mutex_unlock(&m_Lock);
    return copy;
}

bool LoopbackHttpServer::Expired() const
{
    return m_Stop.load() || NowNs() >= m_DeadlineNs;
}

void* LoopbackHttpServer::ThreadMain(void* server)
{
    // A TLS write to a client that went away fails with EPIPE instead of ending the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    static_cast<LoopbackHttpServer*>(server)->Serve();
    return nullptr;
}

void LoopbackHttpServer::Serve()
{
    int served = 0;
    while (!Expired() && served < m_Limits.maxConnections)
    {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_WakePipe[0], POLLIN, 0}};
        // The wait is limited to 100 ms so that the deadline is noticed even when no client
        // connects.
        if (poll(fds, 2, 100) <= 0)
            continue;
        if ((fds[1].revents & POLLIN) != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Counted on accept, so a connection whose handshake or request fails uses up one of
        // maxConnections too.
        ++served;
        Peer peer = {connection, nullptr};
        if (m_TLS != nullptr)
        {
            // Non-blocking under TLS: every read and write waits through poll, bounded by the deadline.
            fcntl(connection, F_SETFL, fcntl(connection, F_GETFL) | O_NONBLOCK);
            SSL* session = SSL_new(static_cast<SSL_CTX*>(m_TLS));
            if (session != nullptr && SSL_set_fd(session, connection) == 1)
                peer.tls = session;
            else
                SSL_free(session);
        }
        if (m_TLS == nullptr || (peer.tls != nullptr && Handshake(peer)))
            HandleConnection(peer);
        if (SSL* session = static_cast<SSL*>(peer.tls))
        {
            // One call sends the closing notice without waiting for the client's. The session does
            // not own the descriptor, so the socket is closed separately.
            SSL_shutdown(session);
            SSL_free(session);
        }
        close(connection);
    }
    m_Serving.store(false);
}

bool LoopbackHttpServer::Handshake(Peer& peer)
{
    SSL* session = static_cast<SSL*>(peer.tls);
    while (!Expired())
    {
        const int result = SSL_accept(session);
        if (result == 1)
            return true;
        const int error = SSL_get_error(session, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            return false;
        // Whether the wait ended in readiness or ran out makes no difference: the loop checks
        // Expired and tries the handshake again.
        WaitForTLS(peer.socket, error, 100);
    }
    return false;
}

long LoopbackHttpServer::Receive(Peer& peer, char* buffer, size_t size, int waitMs)
{
    SSL* session = static_cast<SSL*>(peer.tls);
    if (session == nullptr)
    {
        pollfd fd = {peer.socket, POLLIN, 0};
        if (poll(&fd, 1, waitMs) <= 0)
            return -1;
        const ssize_t got = recv(peer.socket, buffer, size, 0);
        return got > 0 ? long(got) : 0;
    }
    // The read is tried before any wait, since the session may already hold decrypted bytes that
    // poll on the socket cannot see. The size is capped so that it fits an int.
    const int got = SSL_read(session, buffer, int(std::min<size_t>(size, 1 << 20)));
    if (got > 0)
        return got;
    const int error = SSL_get_error(session, got);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
        return 0;
    WaitForTLS(peer.socket, error, waitMs);
    // Even when the socket became ready nothing has been read yet, so this reports no data and
    // leaves the retry to the caller's loop.
    return -1;
}

void LoopbackHttpServer::HandleConnection(Peer& peer)
{
    // One request per connection: every answer closes it.
    LoopbackRequest request;
    if (!ReadRequest(peer, request))
        return;
    pthread_mutex_lock(&m_Lock);
    // Recorded before the answer goes out, so a client that has its reply will find the request in
    // Requests().
    m_Requests.push_back(request);
    pthread_mutex_unlock(&m_Lock);
    // The lock is already released, so the observer may call Requests() without blocking itself.
    // The answer waits until it returns.
    if (m_Observer != nullptr)
        m_Observer(request, m_ObserverData);
    Answer(peer, request);
}

void LoopbackHttpServer::HoldSilently(Peer& peer)
{
    char buffer[4096];
    while (!Expired())
    {
        // Bytes the client still sends are read and thrown away; only a close or failure, reported
        // as 0, ends the hold early.
        if (Receive(peer, buffer, sizeof(buffer), 100) == 0)
            return;
    }
    // The stop of the server's owner is no deadline.
    if (!m_Stop.load())
        ++m_SilentHeldToDeadline;
}

// Gathers bytes until the blank line that ends the headers, parses the request line and headers
// once, then goes on until Content-Length bytes of body are there. False means the client left
// early, the request line was malformed, a size passed the limit or the time ran out before the
// request was complete.
bool LoopbackHttpServer::ReadRequest(Peer& peer, LoopbackRequest& request)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    char buffer[16384];
    while (!Expired())
    {
        // The 4 is the length of the blank-line marker: with headerEnd at 60 and a body of 10 the
        // request is complete at 74 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
            break;
        const long got = Receive(peer, buffer, sizeof(buffer), 100);
        if (got < 0)
            continue;
        if (got == 0)
            return false;
        data.append(buffer, size_t(got));
        if (data.size() > kMaxRequestBytes)
            return false;
        // The search runs over all the data so far, so a marker split between two reads is still
        // found; once it is found the parsing is not repeated.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos)
        {
            size_t lineStart = data.find("\r\n") + 2;
            const std::string first = data.substr(0, lineStart - 2);
            const size_t space1 = first.find(' ');
            const size_t space2 = first.find(' ', space1 + 1);
            if (space1 == std::string::npos || space2 == std::string::npos)
                return false;
            request.method = first.substr(0, space1);
            request.target = first.substr(space1 + 1, space2 - space1 - 1);
            // The last header's line break is the first half of the marker, at headerEnd, so the
            // loop stops when lineStart reaches headerEnd + 2. A request without headers starts
            // there and skips the loop.
            while (lineStart < headerEnd + 2)
            {
                const size_t lineEnd = data.find("\r\n", lineStart);
                const std::string line = data.substr(lineStart, lineEnd - lineStart);
                const size_t colon = line.find(':');
                if (colon != std::string::npos)
                {
                    size_t valueStart = colon + 1;
                    while (valueStart < line.size() && line[valueStart] == ' ')
                        ++valueStart;
                    request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
                }
                lineStart = lineEnd + 2;
            }
            const std::string length = request.Header("Content-Length");
            bodyLength = length.empty() ? 0 : size_t(std::strtoull(length.c_str(), nullptr, 10));
            // The announced length is checked before it is used in a sum, so a huge number can
            // neither overflow the size test above nor keep the loop reading.
            if (bodyLength > kMaxRequestBytes)
                return false;
        }
    }
    if (headerEnd == std::string::npos)
        return false;
    // Bytes past the announced length are dropped. When the loop ended by expiry the body may be
    // short, and the size check then turns the request down.
    request.body = data.substr(headerEnd + 4, bodyLength);
    return request.body.size() == bodyLength;
}

bool LoopbackHttpServer::SendAll(Peer& peer, const char* data, size_t length)
{
    const int socket = peer.socket;
    while (length > 0)
    {
        if (Expired())
            return false;
        if (SSL* session = static_cast<SSL*>(peer.tls))
        {
            // A write can take only part of the data, so the pointer and the remaining length move
            // on by what was sent and the loop continues.
            const int sent = SSL_write(session, data, int(std::min<size_t>(length, 1 << 20)));
            if (sent > 0)
            {
                data += sent;
                length -= size_t(sent);
                continue;
            }
            const int error = SSL_get_error(session, sent);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
            WaitForTLS(socket, error, 100);
            continue;
        }
        pollfd fd = {socket, POLLOUT, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE.
        const ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

void LoopbackHttpServer::Answer(Peer& peer, const LoopbackRequest& request)
{
    const std::string path = request.target.substr(0, request.target.find('?'));
    const LoopbackRoute* route = nullptr;
    for (size_t i = 0; i < m_Routes.size(); ++i)
    {
        const LoopbackRoute& candidate = m_Routes[i];
        // Routes are tried in the order they were added. With two routes for one path, the first
        // with uses 2, requests one and two get the first and the third gets the second.
        if (candidate.path == path && (candidate.uses == 0 || m_RouteUses[i] < candidate.uses))
        {
            // Counted on the match, so a request that ends in a 401 or is held silently uses up
            // the route as well.
            ++m_RouteUses[i];
            route = &candidate;
            break;
        }
    }
    if (route != nullptr && route->silent)
    {
        HoldSilently(peer);
        return;
    }
    LoopbackRoute missing;
    missing.status = 404;
    missing.body = "no route";
    LoopbackRoute challenge;
    if (route == nullptr)
        route = &missing;
    else if (!route->basicUser.empty() &&
             request.Header("Authorization") != "Basic " + LoopbackBase64(route->basicUser + ":" + route->basicPassword))
    {
        challenge.status = 401;
        challenge.headers.emplace_back("WWW-Authenticate", "Basic realm=\"plimo\"");
        challenge.body = "who are you";
        route = &challenge;
    }

    std::string body = route->body;
    if (route->repeatBodyTo > 0 && !body.empty())
    {
        std::string repeated;
        repeated.reserve(route->repeatBodyTo);
        // The last piece is cut to fit: "abc" with repeatBodyTo 8 becomes "abcabcab". A body
        // longer than repeatBodyTo is shortened to it.
        while (repeated.size() < route->repeatBodyTo)
            repeated.append(body, 0, std::min(body.size(), route->repeatBodyTo - repeated.size()));
        body.swap(repeated);
    }
    char line[128];
    std::snprintf(line, sizeof(line), "HTTP/1.1 %d %s\r\n", route->status,
                  route->reason.empty() ? StandardReason(route->status) : route->reason.c_str());
    std::string head = line;
    for (const auto& header : route->headers)
        head += header.first + ": " + header.second + "\r\n";
    std::snprintf(line, sizeof(line), "Content-Length: %zu\r\nConnection: close\r\n\r\n", body.size());
    head += line;
    // A HEAD request gets the same headers, with the length the body would have, but no body.
    if (!SendAll(peer, head.data(), head.size()) || request.method == "HEAD")
        return;
    // The cut comes after the header was sent, so Content-Length still names the full size and the
    // client sees the transfer break off.
    if (route->closeAfterBytes != 0 && route->closeAfterBytes < body.size())
        body.resize(route->closeAfterBytes);
    if (route->chunkSize == 0)
    {
        SendAll(peer, body.data(), body.size());
        return;
    }
    for (size_t offset = 0; offset < body.size(); offset += route->chunkSize)
    {
        // The pause is taken in steps of 10 ms so that a stop is noticed during it; a delay of 25
        // ms therefore becomes three steps, at least 30 ms.
        for (int waited = 0; waited < route->chunkDelayMs; waited += 10)
        {
            if (Expired())
                return;
            usleep(10000);
        }
        // The last piece may be smaller: 10 bytes with chunkSize 4 go out as 4, 4 and 2.
        if (!SendAll(peer, body.data() + offset, std::min(route->chunkSize, body.size() - offset)))
            return;
    }
}
