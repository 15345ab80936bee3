#pragma once

#include "Classes/Tests/PlayerTestBundles.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// What plimo-test-http-server records of each request it serves: the request line, "Name: value" lines,
// the body between "-- body <n>" and "-- end", and an empty line.
struct TestServerRequest
{
    std::string line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool Has(const std::string& name) const
    {
        for (const auto& header : headers)
            if (header.first == name)
                return true;
        return false;
    }
    std::string Header(const std::string& name) const
    {
        for (const auto& header : headers)
            if (header.first == name)
                return header.second;
        return "";
    }
};

// The requests recorded in a server's requests file; none while it has written nothing.
inline std::vector<TestServerRequest> ReadTestServerRequests(const fs::path& path)
{
    const std::string text = fs::exists(path) ? ReadText(path) : std::string();
    std::vector<TestServerRequest> requests;
    size_t at = 0;
    while (at < text.size())
    {
        size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos)
            break;
        TestServerRequest request;
        request.line = text.substr(at, lineEnd - at);
        at = lineEnd + 1;
        while (at < text.size() && text[at] != '\n')
        {
            lineEnd = text.find('\n', at);
            const std::string line = text.substr(at, lineEnd - at);
            at = lineEnd + 1;
            size_t length = 0;
            if (std::sscanf(line.c_str(), "-- body %zu", &length) == 1)
            {
                request.body = text.substr(at, length);
                at += length + std::string("-- end\n").size();
                continue;
            }
            const size_t colon = line.find(": ");
            request.headers.emplace_back(line.substr(0, colon),
                                         colon == std::string::npos ? "" : line.substr(colon + 2));
        }
        ++at;
        requests.push_back(request);
    }
    return requests;
}
