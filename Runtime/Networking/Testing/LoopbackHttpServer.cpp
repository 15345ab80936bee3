#include "Runtime/Networking/Testing/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace
{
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
} // namespace

std::string LoopbackBase64(const std::string& text)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3)
    {
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i + 1 == text.size())
    {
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
    Stop();
}

bool LoopbackHttpServer::Start(const Limits& limits)
{
    if (m_Running)
        return false;
    m_Limits = limits;
    m_RouteUses.assign(m_Routes.size(), 0);
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listen, 16) != 0 ||
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(m_WakePipe) != 0)
    {
        close(m_Listen);
        m_Listen = -1;
        return false;
    }
    m_Port = ntohs(address.sin_port);
    m_DeadlineNs = NowNs() + int64_t(limits.deadlineMs) * 1000000;
    m_Stop.store(false);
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
    std::snprintf(prefix, sizeof(prefix), "http://127.0.0.1:%u", unsigned(m_Port));
    return std::string(prefix) + path;
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() const
{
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
    static_cast<LoopbackHttpServer*>(server)->Serve();
    return nullptr;
}

void LoopbackHttpServer::Serve()
{
    int served = 0;
    while (!Expired() && served < m_Limits.maxConnections)
    {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_WakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, 100) <= 0)
            continue;
        if ((fds[1].revents & POLLIN) != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++served;
        HandleConnection(connection);
        close(connection);
    }
    m_Serving.store(false);
}

void LoopbackHttpServer::HandleConnection(int socket)
{
    // One request per connection: every answer closes it.
    LoopbackRequest request;
    if (!ReadRequest(socket, request))
        return;
    pthread_mutex_lock(&m_Lock);
    m_Requests.push_back(request);
    pthread_mutex_unlock(&m_Lock);
    if (m_Observer != nullptr)
        m_Observer(request, m_ObserverData);
    Answer(socket, request);
}

bool LoopbackHttpServer::ReadRequest(int socket, LoopbackRequest& request)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t bodyLength = 0;
    char buffer[16384];
    while (!Expired())
    {
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
            break;
        pollfd fd = {socket, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        data.append(buffer, size_t(got));
        if (data.size() > kMaxRequestBytes)
            return false;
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
            if (bodyLength > kMaxRequestBytes)
                return false;
        }
    }
    if (headerEnd == std::string::npos)
        return false;
    request.body = data.substr(headerEnd + 4, bodyLength);
    return request.body.size() == bodyLength;
}

bool LoopbackHttpServer::SendAll(int socket, const char* data, size_t length)
{
    while (length > 0)
    {
        if (Expired())
            return false;
        pollfd fd = {socket, POLLOUT, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        const ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

void LoopbackHttpServer::Answer(int socket, const LoopbackRequest& request)
{
    const std::string path = request.target.substr(0, request.target.find('?'));
    const LoopbackRoute* route = nullptr;
    for (size_t i = 0; i < m_Routes.size(); ++i)
    {
        const LoopbackRoute& candidate = m_Routes[i];
        if (candidate.path == path && (candidate.uses == 0 || m_RouteUses[i] < candidate.uses))
        {
            ++m_RouteUses[i];
            route = &candidate;
            break;
        }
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
    if (!SendAll(socket, head.data(), head.size()) || request.method == "HEAD")
        return;
    if (route->closeAfterBytes != 0 && route->closeAfterBytes < body.size())
        body.resize(route->closeAfterBytes);
    if (route->chunkSize == 0)
    {
        SendAll(socket, body.data(), body.size());
        return;
    }
    for (size_t offset = 0; offset < body.size(); offset += route->chunkSize)
    {
        for (int waited = 0; waited < route->chunkDelayMs; waited += 10)
        {
            if (Expired())
                return;
            usleep(10000);
        }
        if (!SendAll(socket, body.data() + offset, std::min(route->chunkSize, body.size() - offset)))
            return;
    }
}
