#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GI/Enlighten/GIKitServices.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A GI data folder ("Levels/GI/Town" under the test's current directory) holding the files the data
// writer makes from its GI example: systems 00 01 .. 0f and ff 01 .. 80, probe set a0 a1 .. af.
class GIDataFolderTest : public fstest::FileSystemTest
{
protected:
    static constexpr const char* kFolder = "Levels/GI/Town";

    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        InstallGIKitServices();
        std::ifstream input(PLIMO_GI_DATA_EXAMPLE);
        std::stringstream text;
        text << input.rdbuf();
        std::string error;
        ASSERT_TRUE(BuildGIDataFiles(text.str(), m_Files, error)) << error;
        WriteFolder();
    }
    void TearDown() override
    {
        RemoveGIKitServices();
        fstest::FileSystemTest::TearDown();
    }

    void WriteFolder()
    {
        std::string error;
        ASSERT_TRUE(WriteGIDataFiles(m_Files, Path(kFolder), error)) << error;
    }
    // Replaces (or, with no bytes, removes) one file of the folder.
    void Replace(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::remove(Path(std::string(kFolder) + "/" + name).c_str());
        if (!bytes.empty())
            std::ofstream(Path(std::string(kFolder) + "/" + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Reports that contain the text.
    int Mentions(const std::string& text) const
    {
        int count = 0;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            count += entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    static Hash128 Identifier(uint8_t first, uint8_t last)
    {
        Hash128 id;
        for (int i = 0; i < 16; ++i)
            id.bytes[i] = uint8_t(i);
        id.bytes[0] = first;
        id.bytes[15] = last;
        return id;
    }
    static Hash128 FirstSystem() { return Identifier(0x00, 0x0f); }
    static Hash128 SecondSystem() { return Identifier(0xff, 0x80); }
    static Hash128 ProbeSet()
    {
        Hash128 id;
        for (int i = 0; i < 16; ++i)
            id.bytes[i] = uint8_t(0xa0 + i);
        return id;
    }

    GIDataFiles m_Files;
    LogCapture m_Log;
};
