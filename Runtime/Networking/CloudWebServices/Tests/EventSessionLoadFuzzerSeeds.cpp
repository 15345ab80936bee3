/*
 * Makes seed inputs for the session fuzzer by saving real sessions and joining their files into
 * the layout that Split takes apart. Each table row is saved to a scratch archive, read back,
 * written out as one seed and deleted again. A failed save or write ends the program with exit
 * code 1.
 */
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/EventSession.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/Networking/CloudWebServices/Tests/EventSessionFuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <string>

using namespace PlimoEngine::CloudWebService;

namespace
{
// A file that cannot be opened gives the same empty string as an empty one.
std::string ReadWhole(const std::string& path)
{
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}
} // namespace

// Writes sessions as the producer saves them into the folder given as the one argument (as its archive),
// then turns each into one seed input there.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    CreateFileSystem();
    const std::string archive = std::string(argv[1]) + "/archive";
    if (!CreateDirectoryRecursive(core::string(archive.c_str())))
        return 1;
    struct Seed
    {
        const char* header;
        // A null entry ends the list early.
        const char* events[3];
        uint32_t flags[3];
        const char* marker;
    };
    const Seed seeds[] = {
        {R"({"sessionid":"1","platform":"Linux"})", {R"({"type":"appStart","ts":1})", nullptr, nullptr}, {0, 0, 0}, ""},
        {R"({"sessionid":"2"})", {R"({"type":"a"})", R"({"type":"b"})", R"({"type":"c"})"}, {0, 2, 1}, "2"},
        {"{}", {R"({"raw":true})", nullptr, nullptr}, {3, 0, 0}, "3|https://example.invalid/post"},
    };
    int index = 0;
    for (const Seed& seed : seeds)
    {
        EventSession session;
        session.Setup(0, nullptr, core::string(archive.c_str()));
        session.SetHeader(core::string(seed.header));
        session.SetMarker(core::string(seed.marker));
        for (int i = 0; i < 3 && seed.events[i] != nullptr; ++i)
        {
            const std::string json = seed.events[i];
            QueuedEvent* event = QueuedEvent::Create(json.data(), json.size(), seed.flags[i]);
            session.AddEvent(event);
            event->Release();
        }
        if (!session.Save())
            return 1;
        // Read after Save, which settles the folder name.
        const std::string folder = session.GetFolderName().c_str();
        // Name, header and events must go in this order. The marker file "g" has no place in the
        // input.
        const std::string input = sessionfuzz::Join(folder, ReadWhole(archive + "/" + folder + "/s"),
                                                    ReadWhole(archive + "/" + folder + "/e"));
        if (!sessionfuzz::WriteWhole(std::string(argv[1]) + "/seed" + std::to_string(index++), input))
            return 1;
        // Empties the archive folder again, as rmdir below removes empty folders only.
        session.Delete(session.GetFolderName());
    }
    rmdir(archive.c_str());
    DestroyFileSystem();
    return 0;
}
