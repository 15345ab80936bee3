/*
 * Gives file tests a private folder on disk and undoes their changes to process-wide state. Small
 * scope objects handle the folder, the environment variables and the console handler, each setting
 * up in its constructor and undoing in its destructor. FileSystemTest combines the folder and the
 * variables with a file system created in SetUp and destroyed in TearDown. Fixtures that override
 * these two call the base SetUp first and the base TearDown last.
 */
#pragma once

#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fstest
{
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder
{
public:
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X characters in place,
    // hence the writable, terminated copy of the pattern. If it fails, m_Path stays empty, which
    // fixtures check and the destructor skips.
    TemporaryFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/plimofs-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            m_Path = buffer.data();
    }
    ~TemporaryFolder()
    {
        // FTW_DEPTH visits the contents before their folder, since a folder that still holds
        // something cannot be removed. FTW_PHYS does not follow symbolic links, so their targets
        // outside the folder are left alone. At most 16 folders are held open during the walk.
        if (!m_Path.empty())
            nftw(m_Path.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    // A copy would remove the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    static int RemoveOne(const char* path, const struct stat*, int, FTW*)
    {
        ::remove(path);
        // Zero lets the walk go on even when one entry could not be removed.
        return 0;
    }
    std::string m_Path;
};

inline void WriteFile(const std::string& path, const std::string& content)
{
    FILE* stream = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this function alone and needs it to be void. The calling test runs on
    // with the failure recorded, unless it checks for that itself.
    ASSERT_NE(stream, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), stream);
    std::fclose(stream);
}

inline std::string ReadFile(const std::string& path)
{
    std::string content;
    FILE* stream = std::fopen(path.c_str(), "rb");
    // The marker lets a test tell a missing file from an empty one, which gives an empty string.
    if (stream == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), stream)) > 0)
        content.append(buffer, n);
    std::fclose(stream);
    return content;
}

inline bool PathExists(const std::string& path)
{
    struct stat status;
    // lstat looks at the link itself, so a symbolic link counts as present even when its target is
    // gone.
    return lstat(path.c_str(), &status) == 0;
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment
{
public:
    // Copies the old value before changing the variable, because the pointer from getenv may stop
    // being valid after setenv. A null value unsets the variable for the scope.
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadValue = old != nullptr;
        if (m_HadValue)
            m_OldValue = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_OldValue.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_OldValue;
    // Keeps a variable that was unset apart from one that was set but empty, so the destructor
    // restores the right state.
    bool m_HadValue;
};

// Records the console lines printed while it exists, and keeps them off standard output.
class ConsoleCapture
{
public:
    // The handler is a plain function without a context pointer, so the lines live in static
    // storage. Use one capture at a time: a second one clears the shared list, and the end of
    // either detaches the handler.
    ConsoleCapture()
    {
        Lines().clear();
        SetConsoleLogHandler(&Record);
    }
    ~ConsoleCapture() { SetConsoleLogHandler(nullptr); }

    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : Get())
            count += line == text;
        return count;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int Record(int, const char* format, va_list args)
    {
        char buffer[4096];
        // Messages longer than 4095 characters are cut to fit the buffer.
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(buffer);
        return 0;
    }
};

// A process-wide file system over a temporary folder that is also the current directory; the sandbox
// folders point into the temporary folder too, so no test reaches the real home folder.
class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before any process-wide setting changes when the temporary folder could not be
        // made.
        ASSERT_FALSE(m_Folder.Path().empty());
        SetSandboxDataRootOverride((m_Folder / "sandbox").c_str());
        CreateFileSystem();
        m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        FileSystem::SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyFileSystem();
        SetSandboxDataRootOverride(nullptr);
    }

    std::string Path(const std::string& name) const { return m_Folder / name; }

    // Must stay the first member: the two variables below take their values from its path. They
    // are set during construction, so they already apply when SetUp creates the file system, and
    // they are restored before the folder is removed.
    TemporaryFolder m_Folder;
    ScopedEnvironment m_Home{"HOME", m_Folder.Path().c_str()};
    ScopedEnvironment m_DataHome{"XDG_DATA_HOME", (m_Folder / "xdg").c_str()};
    core::string m_PreviousDirectory;
};
} // namespace fstest
