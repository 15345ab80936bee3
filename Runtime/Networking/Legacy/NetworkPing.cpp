/*
 * Measures round trip times by sending one ICMP echo per request, with the blocking work on a
 * thread of its own. PingQueue holds a reference to each added request and runs them one at a
 * time: Update starts the next one and collects the finished one, so it has to be called
 * repeatedly. RunPing does the network work and stores its result in the request under a mutex,
 * where other threads can poll it. A time of -1 means there is no result.
 */
#include "Runtime/Networking/Legacy/NetworkPing.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// A datagram ICMP socket avoids the privileges a raw socket needs. The two unused parameters are
// there for other openers, which may change the address that RunPing then connects to.
int OpenPingICMPSocket(int family, sockaddr_storage&, socklen_t&)
{
    return socket(family, SOCK_DGRAM, family == AF_INET6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
}
PingSocketOpener s_OpenPingSocket = &OpenPingICMPSocket;

// A steady clock, so that changes to the system time can't distort a measurement.
uint64_t PingMilliseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The ones' complement sum of big-endian 16-bit words, inverted. For the IPv4 packet built in
// RunPing the words add up to 0x9B1A0, folding gives 0xB1A9 and the result is 0x4E56.
uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2 != 0)
        sum += uint32_t(data[size - 1]) << 8;
    // Adding the carry can produce another one, hence the loop: 0x1FFFF becomes 0x10000 and then
    // 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}
} // namespace

PingRequest* PingRequest::Create(const char* address)
{
    PingRequest* request = PLIMO_NEW(PingRequest, kMemNetwork);
    // A null address is stored as an empty one, which RunPing reports and finishes with -1.
    request->m_IP.assign(address != nullptr ? address : "");
    return request;
}

void PingRequest::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. After this
    // call the caller must not touch the request.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, kMemNetwork);
}

int32_t PingRequest::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

bool PingRequest::IsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Done;
}

core::string PingRequest::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    // Copied while the lock is held, so the caller's string doesn't depend on the request.
    return core::string(m_IP.c_str(), m_IP.size(), kMemNetwork);
}

void PingRequest::Start()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = -1;
    m_Done = false;
}

// Both fields change under one lock, so whoever sees IsDone return true then reads the matching
// time.
void PingRequest::Finish(int32_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = time;
    m_Done = true;
}

void SetPingSocketOpener(PingSocketOpener opener)
{
    // Null brings back the default opener.
    s_OpenPingSocket = opener != nullptr ? opener : &OpenPingICMPSocket;
}

// Blocks until the ping is answered or fails. Every way out passes through Finish; otherwise a
// caller polling IsDone would wait forever.
void RunPing(PingRequest& request)
{
    request.Start();
    const core::string ip = request.GetIP();
    if (ip.empty())
    {
        LogReport(kLogModeError, 0, "No IP present in PingTime structure.");
        request.Finish(-1);
        return;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(ip.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        LogReport(kLogModeError, 0, "Incorrectly formatted IP address.");
        request.Finish(-1);
        return;
    }
    sockaddr_storage address = {};
    socklen_t length = socklen_t(found->ai_addrlen);
    // The result has to be copied before freeaddrinfo releases it. Only the first address found is
    // used.
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    const int family = found->ai_family;
    freeaddrinfo(found);
    if (family == AF_INET6 && IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr))
    {
        LogReport(kLogModeError, 0, "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
        request.Finish(-1);
        return;
    }
    const int descriptor = s_OpenPingSocket(family, address, length);
    if (descriptor < 0)
    {
        LogReport(kLogModeError, 0, "Cannot open socket");
        request.Finish(-1);
        return;
    }
    int32_t time = -1;
    const int bufferSize = 61440;
    // Limits the wait for an answer to one second, as recv would otherwise block without end when
    // none comes.
    timeval timeout = {1, 0};
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize)) != 0 ||
        setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
        LogReport(kLogModeError, 0, "Ping: Error setting socket options");
    // Connecting fixes the peer, so that send and recv need no address. A failure is logged and
    // the attempt goes on.
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        ConsolePrintf("Ping: Error during connect\n");
    uint8_t packet[64];
    // Echo request is type 128 in ICMPv6 and type 8 in ICMP.
    packet[0] = family == AF_INET6 ? 128 : 8;
    packet[1] = 0;
    packet[2] = packet[3] = 0;
    std::memset(packet + 4, 0, 4);
    std::memset(packet + 8, 'X', 56);
    // The ICMPv6 checksum also covers the IP addresses and is filled in by the kernel, so it stays
    // zero here.
    if (family != AF_INET6)
    {
        const uint16_t checksum = InternetChecksum(packet, sizeof(packet));
        packet[2] = uint8_t(checksum >> 8);
        packet[3] = uint8_t(checksum);
    }
    const uint64_t sent = PingMilliseconds();
    if (send(descriptor, packet, sizeof(packet), 0) != ssize_t(sizeof(packet)))
        LogReport(kLogModeError, 0, "Ping: Error sending ICMP packet");
    else
    {
        uint8_t answer[64];
        const ssize_t received = recv(descriptor, answer, sizeof(answer), 0);
        if (received < 0)
            LogReport(kLogModeError, 0, "Ping: Error receiving ICMP packet response. Possibly a timeout.");
        else if (received == 0)
            LogReport(kLogModeError, 0, "Ping: Nothing to receive");
        else
            time = int32_t(PingMilliseconds() - sent);
    }
    if (close(descriptor) != 0)
        LogReport(kLogModeError, 0, "Ping: Error closing socket");
    request.Finish(time);
}

PingQueue::~PingQueue()
{
    // The thread has to end first, since it works on m_Current and writes to this queue.
    Stop();
    for (PingRequest* request : m_Pending)
        request->Release();
    m_Pending.clear();
}

void PingQueue::Stop()
{
    // Waits for the running ping to end by itself, so this can block for as long as that takes.
    // Pending requests stay queued.
    if (m_Current != nullptr)
        m_Thread.WaitForExit(false);
    FinishCurrent();
}

void PingQueue::Add(PingRequest* request)
{
    // This reference belongs to the queue and is given back in FinishCurrent or the destructor.
    request->Retain();
    m_Pending.push_back(request);
}

void* PingQueue::Entry(void* self)
{
    PingQueue& queue = *static_cast<PingQueue*>(self);
    RunPing(*queue.m_Current);
    // Must be the thread's last access to the queue; the release pairs with the acquire in Update.
    queue.m_CurrentDone.store(true, std::memory_order_release);
    return nullptr;
}

void PingQueue::FinishCurrent()
{
    if (m_Current == nullptr)
        return;
    m_Current->Release();
    m_Current = nullptr;
}

void PingQueue::Update()
{
    if (m_Current != nullptr)
    {
        if (!m_CurrentDone.load(std::memory_order_acquire))
            return;
        // The flag is set shortly before the thread returns, so it still has to be joined before
        // it can run again.
        m_Thread.WaitForExit(false);
        FinishCurrent();
    }
    if (m_Pending.empty())
        return;
    m_Current = m_Pending[0];
    m_Pending.erase(m_Pending.begin());
    // Cleared before Run, as a quick ping could otherwise set the flag first and have its result
    // erased, leaving Update waiting forever.
    m_CurrentDone.store(false, std::memory_order_release);
    m_Thread.SetName("Ping");
    if (!m_Thread.Run(&PingQueue::Entry, this))
    {
        // No thread will finish this request, so it is done here; the next one gets its turn at
        // the next Update.
        m_Current->Finish(-1);
        FinishCurrent();
    }
}
