#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Networking/CloudWebServices/EventSession.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/Networking/CloudWebServices/Tests/EventSessionFuzzInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Session folders are read back from disk after a crash or from an older run: any "e", "s" and folder
// name must load or be refused without a crash, and nothing loaded may outgrow the bytes on disk.

namespace
{
std::string s_Archive;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    CreateFileSystem();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/plimo-session-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    s_Archive = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const sessionfuzz::Parts parts = sessionfuzz::Split(data, size);
    const std::string folder = s_Archive + "/" + parts.folder;
    mkdir(folder.c_str(), 0755);
    sessionfuzz::WriteWhole(folder + "/e", parts.events);
    sessionfuzz::WriteWhole(folder + "/s", parts.header);

    PlimoEngine::CloudWebService::EventSession session;
    session.Setup(0, nullptr, core::string(s_Archive.c_str()));
    char buffer[2048];
    session.Load(core::string(parts.folder.c_str()), buffer, sizeof(buffer));
    size_t lineFeeds = 0;
    for (char c : parts.events)
        lineFeeds += c == '\n';
    if (session.GetEventCount() > lineFeeds || session.GetHeader().size() > parts.header.size())
        __builtin_trap();
    for (const PlimoEngine::CloudWebService::QueuedEvent* event : session.GetEvents())
        if (event->GetJson().size() >= parts.events.size())
            __builtin_trap();
    session.Reset();
    std::remove((folder + "/e").c_str());
    std::remove((folder + "/s").c_str());
    rmdir(folder.c_str());
    return 0;
}
