/*
 * Starts the running test binary again with a filter for the current case, waits for it to end and
 * turns its exit status into an expectation.
 */
#include "Classes/Tests/CaseInOwnProcess.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

bool RunCaseInOwnProcess()
{
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    // The child's filter selects a single case, so its count is 1 and it leaves here, which keeps
    // it from spawning again.
    if (tests.test_to_run_count() <= 1)
        return false;
    const testing::TestInfo& current = *tests.current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + current.test_suite_name() + "." + current.name();
    char program[] = "/proc/self/exe";
    char* argv[] = {program, const_cast<char*>(filter.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0)
    {
        ADD_FAILURE() << "the case could not start its own process";
        return true;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed in its own process";
    return true;
}
