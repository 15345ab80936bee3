/*
 * Shared support for tests that work on an archive of event sessions: a fixture that makes an
 * empty archive folder for each test and lists what the code under test left in it, and helpers
 * that build queued events and turn engine strings into standard ones for comparison.
 */
#pragma once

#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Networking/CloudWebServices/EventSession.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cloudtest
{
// A file-system test with an archive folder made for it.
class ArchiveTest : public fstest::FileSystemTest
{
protected:
    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        m_Archive = Path("ArchivedEvents");
        // A fatal failure here keeps the test body from running without its folder.
        ASSERT_TRUE(CreateDirectoryAtPath(core::string(m_Archive.c_str())));
    }

    core::string Archive() const { return core::string(m_Archive.c_str()); }
    std::string SessionFile(const std::string& folder, const char* file) const
    {
        return m_Archive + "/" + folder + "/" + file;
    }
    // The session folders of the archive, sorted.
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(m_Archive.c_str()))
        {
            // Skips "." and ".." along with other dot names. readdir promises no order, hence the
            // sort below.
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_Archive;
};

// The caller owns the one reference the event starts with and must Release it.
inline PlimoEngine::CloudWebService::QueuedEvent* MakeEvent(const std::string& json, uint32_t flags = 0,
                                                            uint32_t format = 0, const char* url = nullptr)
{
    return PlimoEngine::CloudWebService::QueuedEvent::Create(json.data(), json.size(), flags, format, url);
}

inline std::string Str(const core::string& text)
{
    return std::string(text.data(), text.size());
}
} // namespace cloudtest
