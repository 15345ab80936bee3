#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/GI/Enlighten/PlimoGeoStream.h"

#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The GI kit's stream over an engine file: one 4096-byte page aligned to file offsets, reads that do not
// fit in one page straight from the file, failures clearing the good flag.

namespace
{
// A file of 10000 bytes counting up by sevens, open for reading.
class GeoStreamTest : public fstest::FileSystemTest
{
protected:
    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        m_Bytes.resize(10000);
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 7);
        fstest::WriteFile(Path("data"), std::string(m_Bytes.begin(), m_Bytes.end()));
        m_Accessor.emplace();
        ASSERT_TRUE(m_Accessor->OpenPath(Path("data").c_str(), 0));
    }
    // Closed while the file system is there.
    void TearDown() override
    {
        m_Accessor.reset();
        fstest::FileSystemTest::TearDown();
    }
    FileAccessor& File() { return *m_Accessor; }

    std::vector<uint8_t> m_Bytes;
    std::optional<FileAccessor> m_Accessor;
};

TEST_F(GeoStreamTest, SmallReadsComeFromTheBufferedPage)
{
    PlimoGeoStream stream(File());
    uint32_t words[4];
    ASSERT_EQ(4u, stream.Read(words, 4, 4));
    EXPECT_EQ(0, std::memcmp(words, m_Bytes.data(), 16));
    EXPECT_EQ(16u, stream.GetPosition());
    EXPECT_FALSE(stream.IsDirectRead());

    // A read in a later page fills the buffer from that page's start.
    stream.SetPosition(5000);
    uint8_t byte = 0;
    ASSERT_EQ(1u, stream.Read(&byte, 1, 1));
    EXPECT_EQ(m_Bytes[5000], byte);
    EXPECT_FALSE(stream.IsDirectRead());
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(GeoStreamTest, AReadAcrossAPageEdgeGoesStraightToTheFile)
{
    PlimoGeoStream stream(File());
    stream.SetPosition(4090);
    uint8_t bytes[10];
    ASSERT_EQ(1u, stream.Read(bytes, 10, 1));
    EXPECT_EQ(0, std::memcmp(bytes, m_Bytes.data() + 4090, 10));
    EXPECT_EQ(4100u, stream.GetPosition());
    EXPECT_TRUE(stream.IsDirectRead());

    std::vector<uint8_t> large(6000);
    stream.SetPosition(1);
    ASSERT_EQ(6000u, stream.Read(large.data(), 1, 6000));
    EXPECT_EQ(0, std::memcmp(large.data(), m_Bytes.data() + 1, 6000));
}

TEST_F(GeoStreamTest, ZeroElementsAndReadsPastTheEndFail)
{
    PlimoGeoStream stream(File());
    uint8_t bytes[16];
    EXPECT_EQ(0u, stream.Read(bytes, 4, 0));
    EXPECT_EQ(0u, stream.Read(bytes, 0, 4));
    EXPECT_EQ(0u, stream.GetPosition());
    EXPECT_TRUE(stream.IsOk()) << "an empty read changes nothing";

    stream.SetPosition(9995);
    EXPECT_EQ(0u, stream.Read(bytes, 10, 1));
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(GeoStreamTest, WritesGoThroughThePageAndLongOnesStraightToTheFile)
{
    const uint32_t head[2] = {0xAD105174u, 16};
    {
        FileAccessor out;
        ASSERT_TRUE(out.OpenPath(Path("buffered").c_str(), 1));
        PlimoGeoStream stream(out);
        ASSERT_EQ(2u, stream.Write(head, 4, 2));
        // Nothing is flushed at destruction: the stream is only read through by GI.
    }
    EXPECT_EQ("", fstest::ReadFile(Path("buffered")));
    {
        FileAccessor out;
        ASSERT_TRUE(out.OpenPath(Path("written").c_str(), 1));
        PlimoGeoStream stream(out);
        ASSERT_EQ(2u, stream.Write(head, 4, 2));
        // Past the page: the buffered head is written first, then the bytes straight to the file.
        std::vector<uint8_t> large(5000, 0x5a);
        ASSERT_EQ(1u, stream.Write(large.data(), large.size(), 1));
        EXPECT_EQ(5008u, stream.GetPosition());
    }
    const std::string content = fstest::ReadFile(Path("written"));
    ASSERT_EQ(5008u, content.size());
    EXPECT_EQ(0, std::memcmp(content.data(), head, 8));
    EXPECT_EQ(0x5a, uint8_t(content[5007]));
}
} // namespace
