/*
 * Runs one child program for a test through posix_spawn, sends its output to a file or a pipe, and
 * reaps it with waitpid. Both starts stop a child still held and set the status back to -2. A
 * positive m_Pid marks a child not yet reaped; Exited and Stop set it to -1 after waitpid, so that
 * a later signal cannot reach a process that got the same id.
 */
#include "Classes/Tests/TestChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
pid_t SpawnTestChild(const std::vector<std::string>& args, posix_spawn_file_actions_t& actions)
{
    if (args.empty())
        return -1;
    // posix_spawn wants writable char pointers, so argv points into these copies, which must live
    // until the call returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    return pid;
}
} // namespace

bool TestChildProcess::StartWithLog(const std::vector<std::string>& args, const std::filesystem::path& log)
{
    Stop();
    m_Status = -2;
    std::filesystem::remove(log);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order: standard error joins the log just opened, and both streams share
    // one file offset.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    m_Pid = SpawnTestChild(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    return m_Pid > 0;
}

int TestChildProcess::StartWithPipe(const std::vector<std::string>& args)
{
    Stop();
    m_Status = -2;
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    m_Pid = SpawnTestChild(args, actions);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds the write end, a reader of out[0] would see no end of file after
    // the child exits.
    close(out[1]);
    if (m_Pid <= 0)
    {
        close(out[0]);
        return -1;
    }
    return out[0];
}

bool TestChildProcess::Exited()
{
    if (m_Pid <= 0)
        return true;
    int status = 0;
    if (waitpid(m_Pid, &status, WNOHANG) != m_Pid)
        return false;
    m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_Pid = -1;
    return true;
}

bool TestChildProcess::WaitForExit(std::chrono::steady_clock::time_point deadline)
{
    while (!Exited())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void TestChildProcess::Stop(int signal)
{
    if (m_Pid <= 0)
        return;
    kill(m_Pid, signal);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_Pid = -1;
}
