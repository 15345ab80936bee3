// plimo-test-http-server: serves scripted routes on 127.0.0.1 for a player test, prints "port <n>",
// writes every request it sees to a file and exits once it served its connections or its deadline
// passed.
//
//   plimo-test-http-server --requests <file> [--deadline-ms <n>] [--connections <n>] [--tls]
//                          [--redirect <path> <location>]... [--text <path> <body>]...
//                          [--status <path> <code> <uses>]... [--silent <path>]...
//                          [--header <name> <value>]... [--uses <n>]...
//
// A request with a body has it written after its headers between "-- body <n>" and "-- end" lines.
// Routes of one path answer in the order given; a --status route answers <uses> requests (0: all).
// --header adds a response header to the route given last, --uses sets how many requests it answers.
// With --tls it serves https with a certificate made at start and prints "pin <sha256//...>", the key
// a client pins, after the port. A --silent route answers nothing and holds the connection until the
// client closes it; one still held at the deadline makes the exit status 3.

#include "Runtime/Networking/Testing/LoopbackHttpServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
void WriteRequest(const LoopbackRequest& request, void* file)
{
    FILE* out = static_cast<FILE*>(file);
    std::fprintf(out, "%s %s\n", request.method.c_str(), request.target.c_str());
    for (const auto& header : request.headers)
        std::fprintf(out, "%s: %s\n", header.first.c_str(), header.second.c_str());
    if (!request.body.empty())
    {
        std::fprintf(out, "-- body %zu\n", request.body.size());
        std::fwrite(request.body.data(), 1, request.body.size(), out);
        std::fprintf(out, "-- end\n");
    }
    std::fprintf(out, "\n");
    std::fflush(out);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: plimo-test-http-server --requests <file> [--deadline-ms <n>] [--connections <n>] "
                 "[--redirect <path> <location>]... [--text <path> <body>]... "
                 "[--status <path> <code> <uses>]... [--silent <path>]... [--header <name> <value>]... "
                 "[--uses <n>]... [--tls]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Limits limits;
    limits.deadlineMs = 60000;
    const char* requestsPath = nullptr;
    bool tls = false;
    // Kept until all options are read, so that --header and --uses can change the route given last.
    std::vector<LoopbackRoute> routes;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--requests" && i + 1 < argc)
            requestsPath = argv[++i];
        else if (option == "--deadline-ms" && i + 1 < argc)
            limits.deadlineMs = std::atoi(argv[++i]);
        else if (option == "--connections" && i + 1 < argc)
            limits.maxConnections = std::atoi(argv[++i]);
        else if ((option == "--redirect" || option == "--text") && i + 2 < argc)
        {
            LoopbackRoute route;
            route.path = argv[i + 1];
            if (option == "--redirect")
            {
                route.status = 302;
                route.headers.emplace_back("Location", argv[i + 2]);
            }
            else
            {
                route.headers.emplace_back("Content-Type", "text/plain");
                route.body = argv[i + 2];
            }
            routes.push_back(route);
            i += 2;
        }
        else if (option == "--tls")
            tls = true;
        else if (option == "--silent" && i + 1 < argc)
        {
            LoopbackRoute route;
            route.path = argv[++i];
            route.silent = true;
            routes.push_back(route);
        }
        else if (option == "--status" && i + 3 < argc)
        {
            LoopbackRoute route;
            route.path = argv[i + 1];
            route.status = std::atoi(argv[i + 2]);
            route.uses = std::atoi(argv[i + 3]);
            routes.push_back(route);
            i += 3;
        }
        else if (option == "--header" && i + 2 < argc && !routes.empty())
        {
            routes.back().headers.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        }
        else if (option == "--uses" && i + 1 < argc && !routes.empty())
            routes.back().uses = std::atoi(argv[++i]);
        else
            return Usage();
    }
    for (const LoopbackRoute& route : routes)
        server.AddRoute(route);
    if (requestsPath == nullptr || limits.deadlineMs <= 0 || limits.maxConnections <= 0)
        return Usage();
    FILE* requests = std::fopen(requestsPath, "w");
    if (requests == nullptr)
    {
        std::fprintf(stderr, "plimo-test-http-server: cannot write %s\n", requestsPath);
        return 1;
    }
    server.SetRequestObserver(&WriteRequest, requests);
    if (tls && !server.EnableTLS())
    {
        std::fprintf(stderr, "plimo-test-http-server: cannot make a TLS certificate\n");
        std::fclose(requests);
        return 1;
    }
    if (!server.Start(limits))
    {
        std::fprintf(stderr, "plimo-test-http-server: cannot listen on 127.0.0.1\n");
        std::fclose(requests);
        return 1;
    }
    std::printf("port %u\n", unsigned(server.GetPort()));
    if (tls)
        std::printf("pin %s\n", server.GetPin().c_str());
    std::fflush(stdout);
    while (server.IsServing())
        usleep(10000);
    server.Stop();
    std::fclose(requests);
    if (server.GetSilentHeldToDeadline() > 0)
    {
        std::fprintf(stderr, "plimo-test-http-server: a client held a silent connection to the deadline\n");
        return 3;
    }
    return 0;
}
