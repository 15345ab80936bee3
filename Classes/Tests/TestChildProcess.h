#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A program a test starts beside itself (a player, a test server). It is ended by its own id, never by
// name, when the test stops it or the object goes, and it is always reaped.
class TestChildProcess
{
public:
    TestChildProcess() = default;
    ~TestChildProcess() { Stop(); }
    TestChildProcess(const TestChildProcess&) = delete;
    TestChildProcess& operator=(const TestChildProcess&) = delete;

    // Standard output and error go to the file at log, made anew. False when the program did not start.
    bool StartWithLog(const std::vector<std::string>& args, const std::filesystem::path& log);
    // Standard output goes to a pipe: the read end is returned (the caller closes it), -1 when the program
    // did not start. Standard error stays the test's.
    int StartWithPipe(const std::vector<std::string>& args);

    bool Running() const { return m_Pid > 0; }
    // The program ended (and was reaped); its exit status is kept.
    bool Exited();
    bool WaitForExit(std::chrono::steady_clock::time_point deadline);
    // Sends the signal and reaps the program; nothing when it is not running.
    void Stop(int signal = SIGKILL);
    // The exit code, -1 when a signal ended it, -2 until it has exited.
    int Status() const { return m_Status; }

private:
    pid_t m_Pid = -1;
    int m_Status = -2;
};
