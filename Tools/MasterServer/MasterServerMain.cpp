// plimo-master-server: the master server and facilitator of the legacy multiplayer tests on 127.0.0.1,
// and on request the relaying proxy and the connection tester beside it. Prints "port <n>" (and
// "proxy-port <n>", "tester-port <n>") and exits once its deadline passed or its connections came and
// went.
//
//   plimo-master-server [--port <n>] [--deadline-ms <n>] [--connections <n>] [--notice <text>]
//                       [--redirect <update port> <facilitator port>] [--facilitator-fails lost|failed]
//                       [--proxy [--relay-port-zero]] [--tester [--nat-type <n>]]

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/MasterServer/MasterServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Returns the exit status for bad arguments, so that callers can write "return Usage();". Failures
// to bind return 1 instead.
int Usage()
{
    std::fprintf(stderr, "usage: plimo-master-server [--port <n>] [--deadline-ms <n>] [--connections <n>] "
                         "[--notice <text>] [--redirect <update port> <facilitator port>] "
                         "[--facilitator-fails lost|failed] [--proxy [--relay-port-zero]] "
                         "[--tester [--nat-type <n>]]\n");
    return 2;
}

// Accepts text only if all of it is a number in range: "80x" fails because parsing stops at the x,
// and an empty text because nothing was parsed. The value is overwritten even on failure, which
// does no harm here since Serve then ends in Usage.
bool ReadNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}
} // namespace

int Serve(int argc, char** argv);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Serve is a function of its own so that its servers are destroyed on return, before the
    // cleanup runs. The master server's destructor still frees tables through the memory manager.
    const int result = Serve(argc, argv);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return result;
}

int Serve(int argc, char** argv)
{
    LegacyServiceLimits limits;
    // Zero for updatePort leaves the redirect off, and --redirect accepts ports from 1 only.
    long port = 0, updatePort = 0, facilitatorPort = 0, natType = 0;
    bool proxy = false, relayPortZero = false, tester = false;
    std::string notice;
    LegacyMasterServer::FacilitatorMode mode = LegacyMasterServer::kPunchthroughSucceeds;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        long value = 0;
        // Each branch checks that its values exist before reading them, then moves i past them. A
        // bad value makes the condition false and falls through to Usage: "--port 70000" ends
        // there.
        if (option == "--port" && i + 1 < argc && ReadNumber(argv[i + 1], 0, 65535, port))
            ++i;
        else if (option == "--deadline-ms" && i + 1 < argc && ReadNumber(argv[i + 1], 1, 600000, value))
            limits.deadlineMs = int(value), ++i;
        else if (option == "--connections" && i + 1 < argc && ReadNumber(argv[i + 1], 0, 1000, value))
            limits.connections = int(value), ++i;
        else if (option == "--notice" && i + 1 < argc)
            notice = argv[++i];
        else if (option == "--redirect" && i + 2 < argc && ReadNumber(argv[i + 1], 1, 65535, updatePort) &&
                 ReadNumber(argv[i + 2], 1, 65535, facilitatorPort))
            i += 2;
        else if (option == "--facilitator-fails" && i + 1 < argc)
        {
            const std::string how = argv[++i];
            if (how == "lost")
                mode = LegacyMasterServer::kPunchthroughLosesTarget;
            else if (how == "failed")
                mode = LegacyMasterServer::kPunchthroughFails;
            else
                return Usage();
        }
        else if (option == "--proxy")
            proxy = true;
        else if (option == "--relay-port-zero")
            relayPortZero = true;
        else if (option == "--tester")
            tester = true;
        else if (option == "--nat-type" && i + 1 < argc && ReadNumber(argv[i + 1], 0, 255, natType))
            ++i;
        else
            return Usage();
    }
    // The notice, redirect and mode are set before Start, so they are in place for the first
    // connection.
    LegacyMasterServer master(limits);
    master.SetNotice(notice.c_str());
    master.SetRedirect(uint16_t(updatePort), uint16_t(facilitatorPort));
    master.SetFacilitatorMode(mode);
    if (!master.Start(uint16_t(port)))
    {
        std::fprintf(stderr, "cannot bind 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("port %u\n", unsigned(master.GetPort()));
    // The side services share the master server's limits.
    LegacyProxyServer proxyServer(limits, relayPortZero);
    // Both side services are constructed in any case but started only on request, so
    // --relay-port-zero without --proxy, or --nat-type without --tester, has no effect.
    LegacyConnectionTesterServer testerServer(limits, uint8_t(natType));
    if (proxy)
    {
        if (!proxyServer.Start(0))
            return 1;
        std::printf("proxy-port %u\n", unsigned(proxyServer.GetPort()));
    }
    if (tester)
    {
        if (!testerServer.Start(0))
            return 1;
        std::printf("tester-port %u\n", unsigned(testerServer.GetPort()));
    }
    // Output to a pipe is buffered, so without the flush a waiting test would not see the ports
    // while the servers run.
    std::fflush(stdout);
    bool running = true;
    while (running)
    {
        running = master.Poll();
        // Poll stands left of && so that it is called even when running is already false. The loop
        // ends after the round in which any started service returns false: master false and proxy
        // true gives false.
        if (proxy)
            running = proxyServer.Poll() && running;
        if (tester)
            running = testerServer.Poll() && running;
        // The short sleep keeps the loop from using a whole core while idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The caller may have stopped reading: the totals go to the error stream.
    std::fprintf(stderr, "rows received %d, queries %d\n", master.GetUpdatesReceived(), master.GetQueriesReceived());
    return 0;
}
