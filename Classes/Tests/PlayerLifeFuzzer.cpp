#include "Classes/Tests/PlayerLifeInput.h"
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <random>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// The whole player life on a damaged bundle: the real player program starts up on the files of the
// input (and the saved preferences it may hold), runs a few frames and quits. Start-up may refuse the
// data (exit status 1); a crash, a sanitizer report, another exit status, a hang, or a managed exception
// raised by the game's code on the damaged data is a fault: damaged data gives defaults or load errors.
// Mutations reach the typed records inside the files too: 32-bit counts and offsets, and strings.

extern char** environ;

namespace
{
// Below the fuzzer's own per-input timeout, so that a hang is reported with the player's output. A
// sanitized player needs about a second here; the margin is for a machine busy with other builds.
const int kPlayerSeconds = 30;

std::string s_Bundle;
std::string s_Output;
std::string s_Home;
std::vector<std::string> s_Environment;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "PlayerLifeFuzzer: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::abort();
    }
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteBundle(const playerlife::Bundle& bundle)
{
    const std::string data = s_Bundle + "/Data";
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(s_Home);
    mkdir(data.c_str(), 0755);
    std::vector<archivewriter::File> members;
    const auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes)
    {
        if (bundle.packed)
            members.push_back({name, bytes, 0});
        else
            WriteFile(data + "/" + name, bytes);
    };
    if (bundle.named)
    {
        for (const auto& [name, bytes] : bundle.namedFiles)
        {
            if (name != playerlife::kPreferencesFile)
            {
                add(name, bytes);
                continue;
            }
            const std::string folder = s_Home + "/plimo3d/Library/Preferences";
            std::filesystem::create_directories(folder);
            WriteFile(folder + "/" + name, bytes);
        }
    }
    else
        for (size_t i = 0; i < playerlife::kFileCount; ++i)
            if (!bundle.files[i].empty())
                add(playerlife::kFiles[i], bundle.files[i]);
    if (bundle.packed)
        archivewriter::WriteArchiveFile(members, archivewriter::Options(), data + "/data.plimo3d");
}

// A managed exception the player logged: its report names the exception's class, "...Exception: ...".
bool LoggedManagedException()
{
    FILE* output = std::fopen(s_Output.c_str(), "rb");
    if (output == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), output)) > 0)
        text.append(buffer, got);
    std::fclose(output);
    return text.find("Exception: ") != std::string::npos;
}

void ReportAndAbort(const char* what)
{
    std::fprintf(stderr, "PlayerLifeFuzzer: the player %s. Its output:\n", what);
    if (FILE* output = std::fopen(s_Output.c_str(), "rb"))
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), output)) > 0)
            std::fwrite(buffer, 1, got, stderr);
        std::fclose(output);
    }
    std::abort();
}

int RunPlayer()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, s_Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const char* const argv[] = {PLIMO_PLAYER_PROGRAM, "-bundle", s_Bundle.c_str(), "-batchmode", "-frames",
                                "5", nullptr};
    pid_t child = 0;
    std::vector<char*> environment;
    for (std::string& entry : s_Environment)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    const int spawned = posix_spawn(&child, PLIMO_PLAYER_PROGRAM, &actions, nullptr,
                                    const_cast<char* const*>(argv), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        std::fprintf(stderr, "PlayerLifeFuzzer: cannot start %s: %s\n", PLIMO_PLAYER_PROGRAM,
                     std::strerror(spawned));
        std::abort();
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= kPlayerSeconds)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ReportAndAbort("did not quit in time");
        }
        usleep(2000);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/plimo-player-life-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        std::perror("PlayerLifeFuzzer: mkdtemp");
        std::abort();
    }
    s_Bundle = folder;
    s_Output = s_Bundle + "/output.txt";
    mkdir((s_Bundle + "/Data").c_str(), 0755);
    // The player's saved preferences live in a home of the fuzzer's own, made anew for every input.
    s_Home = s_Bundle + "/home";
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "XDG_DATA_HOME=", 14) != 0)
            s_Environment.emplace_back(*entry);
    s_Environment.push_back("XDG_DATA_HOME=" + s_Home);
    std::atexit([] { std::filesystem::remove_all(s_Bundle); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteBundle(playerlife::Decode(data, size));
    const int status = RunPlayer();
    if (WIFSIGNALED(status))
        ReportAndAbort((std::string("died of signal ") + std::to_string(WTERMSIG(status))).c_str());
    // 0: it ran its frames and quit; 1: start-up refused the data.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1))
        ReportAndAbort((std::string("exited with status ") + std::to_string(WEXITSTATUS(status))).c_str());
    if (LoggedManagedException())
        ReportAndAbort("raised a managed exception on damaged data");
    return 0;
}

namespace
{
// A 32-bit word of a file replaced by a value that counts and offsets go wrong with, in either byte order.
void MutateWord(std::vector<uint8_t>& file, std::minstd_rand& random)
{
    if (file.size() < 4)
        return;
    const size_t at = (random() % (file.size() / 4)) * 4;
    const bool big = (random() & 1) != 0;
    uint32_t old = 0;
    for (int i = 0; i < 4; ++i)
        old |= static_cast<uint32_t>(file[at + i]) << (8 * (big ? 3 - i : i));
    const uint32_t values[] = {0u,          1u,         0xFFFFFFFFu,     0x7FFFFFFFu,
                               0x80000000u, old + 1,    old - 1,         old * 2,
                               old + 4096,  static_cast<uint32_t>(file.size()), old ^ (1u << (random() % 32))};
    const uint32_t value = values[random() % (sizeof(values) / sizeof(values[0]))];
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<uint8_t>(value >> (8 * (big ? 3 - i : i)));
}

// A length-prefixed string (a little-endian length of 1 to 255, then as many printable bytes) found from a
// random place: its length made wrong, or a byte of it changed.
void MutateString(std::vector<uint8_t>& file, std::minstd_rand& random)
{
    if (file.size() < 8)
        return;
    const size_t start = random() % (file.size() - 4);
    for (size_t at = start; at + 4 < file.size(); ++at)
    {
        const uint32_t length = file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (uint32_t(file[at + 3]) << 24);
        if (length == 0 || length > 255 || at + 4 + length > file.size())
            continue;
        bool printable = true;
        for (size_t i = 0; i < length && printable; ++i)
            printable = file[at + 4 + i] >= 0x20 && file[at + 4 + i] < 0x7F;
        if (!printable)
            continue;
        switch (random() % 4)
        {
        case 0: file[at] = static_cast<uint8_t>(length + 1 + random() % 16); break;
        case 1: file[at + 3] = 0x7F; break;
        case 2: file[at] = static_cast<uint8_t>(length - 1); break;
        default: file[at + 4 + random() % length] = static_cast<uint8_t>(random()); break;
        }
        return;
    }
}
} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Half the time the bytes as a whole, as libFuzzer mutates them; else one file's typed records, or a whole
// file of the bundle mutated, cut or left out.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    playerlife::Bundle bundle = playerlife::Decode(data, size);
    std::vector<std::vector<uint8_t>*> files;
    if (bundle.named)
        for (auto& named : bundle.namedFiles)
            files.push_back(&named.second);
    else
        for (std::vector<uint8_t>& file : bundle.files)
            files.push_back(&file);
    if ((random() & 1) != 0 || files.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t>& file = *files[random() % files.size()];
    switch (random() % 6)
    {
    case 0:
    case 1: MutateWord(file, random); break;
    case 2: MutateString(file, random); break;
    case 3:
        if (!file.empty())
        {
            const size_t kept = file.size();
            file.resize(kept + 64);
            file.resize(LLVMFuzzerMutate(file.data(), kept, file.size()));
        }
        break;
    case 4: file.resize(file.empty() ? 0 : random() % file.size()); break;
    default: file.clear(); break;
    }
    const std::vector<uint8_t> input = playerlife::Encode(bundle);
    if (input.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, input.data(), input.size());
    return input.size();
}
