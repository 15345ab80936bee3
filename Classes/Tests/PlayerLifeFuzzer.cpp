#include "Classes/Tests/PlayerLifeInput.h"
#include "Tools/ArchiveWriter/ArchiveWriter.h"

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

// The whole player life on a damaged bundle: the real player program starts up on the files of the
// input, runs a few frames and quits. Start-up may refuse the data (exit status 1); a crash, a sanitizer
// report, another exit status or a hang is a fault.

extern char** environ;

namespace
{
// Below the fuzzer's own per-input timeout, so that a hang is reported with the player's output. A
// sanitized player needs about a second here; the margin is for a machine busy with other builds.
const int kPlayerSeconds = 30;

std::string s_Bundle;
std::string s_Output;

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
    for (const char* name : playerlife::kFiles)
        unlink((data + "/" + name).c_str());
    unlink((data + "/data.plimo3d").c_str());
    std::vector<archivewriter::File> members;
    for (size_t i = 0; i < playerlife::kFileCount; ++i)
    {
        if (bundle.files[i].empty())
            continue;
        if (bundle.packed)
            members.push_back({playerlife::kFiles[i], bundle.files[i], 0});
        else
            WriteFile(data + "/" + playerlife::kFiles[i], bundle.files[i]);
    }
    if (bundle.packed)
        archivewriter::WriteArchiveFile(members, archivewriter::Options(), data + "/data.plimo3d");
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
    const int spawned = posix_spawn(&child, PLIMO_PLAYER_PROGRAM, &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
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
    return 0;
}
