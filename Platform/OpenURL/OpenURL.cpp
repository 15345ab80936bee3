/*
 * Records the URL under a mutex, then runs the configured opener program with it and waits for
 * that program to end.
 */
#include "Platform/OpenURL/OpenURL.h"

#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace
{
std::mutex s_Mutex;
std::string s_LastURL;
std::string s_Opener;
} // namespace

void OpenURLFromEngine(const char* url)
{
    std::string opener;
    {
        // The lock covers only the record and a copy of the opener, so other threads can use both
        // while the child runs.
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_LastURL = url != nullptr ? url : "";
        opener = s_Opener;
    }
    if (opener.empty())
        return;
    std::string argument = url != nullptr ? url : "";
    // The vector needs writable strings, hence the local copies, and a null pointer as its end.
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t child;
    if (posix_spawn(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0)
        return;
    // The opener hands the URL on and ends; reap it so it leaves no zombie.
    waitpid(child, nullptr, 0);
}

const char* GetLastOpenedURL()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_LastURL.c_str();
}

void SetURLOpener(const char* program)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Opener = program != nullptr ? program : "";
}

void PlatformOpenURL(const char* url)
{
    OpenURLFromEngine(url);
}
