#include "Runtime/Networking/Tests/WebRequestTestSupport.h"
#include "Runtime/Networking/WebRequest/ScriptDownloadHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
// What the managed side was handed, by handle.
struct ScriptSide
{
    std::string bytes;
    std::vector<uint64_t> lengths;
    int completions = 0;
    int freed = 0;
    size_t refuseAfter = std::string::npos;
};
ScriptSide s_Script;

bool RecordLength(uint32_t, uint64_t length)
{
    s_Script.lengths.push_back(length);
    return true;
}
bool RecordData(uint32_t, const uint8_t* bytes, uint32_t length)
{
    s_Script.bytes.append(reinterpret_cast<const char*>(bytes), length);
    return s_Script.bytes.size() < s_Script.refuseAfter;
}
void RecordCompletion(uint32_t)
{
    ++s_Script.completions;
}
void RecordFree(uint32_t)
{
    ++s_Script.freed;
}

class ScriptHandlerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateBackgroundTaskQueue(); }
    static void TearDownTestSuite() { DestroyBackgroundTaskQueue(); }
    void SetUp() override
    {
        s_Script = ScriptSide();
        ScriptDownloadHandlerCalls calls;
        calls.receiveContentLength = &RecordLength;
        calls.receiveData = &RecordData;
        calls.completeContent = &RecordCompletion;
        calls.freeHandle = &RecordFree;
        SetScriptDownloadHandlerCalls(calls);
        PlimoWebRequestManager::Get()->Initialize();
    }
    void TearDown() override { SetScriptDownloadHandlerCalls(ScriptDownloadHandlerCalls()); }
};

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + (i * 7) % 26);
    return text;
}
} // namespace

TEST_F(ScriptHandlerTest, WriterWaitsForThePumpWhenTheBufferIsFull)
{
    PlimoWebRequestManager* manager = PlimoWebRequestManager::Get();
    const size_t pumpsBefore = manager->GetPumpedCount();
    ScriptDownloadHandler* handler = ScriptDownloadHandler::Create(7);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(manager->GetPumpedCount(), pumpsBefore + 1);
    // Three and a half buffers in uneven pieces from another thread.
    const std::string body = Pattern(ScriptDownloadHandler::kCapacity * 7 / 2);
    std::thread writer(
        [&]
        {
            for (size_t offset = 0; offset < body.size(); offset += 10007)
            {
                const uint32_t n = uint32_t(std::min<size_t>(10007, body.size() - offset));
                handler->ReceiveContentLength(body.size());
                EXPECT_EQ(handler->ReceiveData(body.data() + offset, n), n);
            }
        });
    ASSERT_TRUE(PumpMainThreadUntil(
        [&]
        {
            manager->Update();
            return s_Script.bytes.size() == body.size();
        }));
    writer.join();
    EXPECT_TRUE(s_Script.bytes == body);
    EXPECT_EQ(s_Script.lengths, std::vector<uint64_t>{body.size()});
    EXPECT_FALSE(handler->IsBusy());
    EXPECT_EQ(handler->GetReceivedBytes(), body.size());
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);

    EXPECT_TRUE(handler->NeedsMainThreadCompletion(handler->GetCompletionContext()));
    handler->CompleteContent();
    EXPECT_EQ(s_Script.completions, 1);
    manager->Update();
    EXPECT_EQ(manager->GetPumpedCount(), pumpsBefore);
    EXPECT_EQ(s_Script.freed, 0);
    handler->Release();
    EXPECT_EQ(s_Script.freed, 1);
}

TEST_F(ScriptHandlerTest, RefusedDataStopsThePumpAndReleasesAWaitingWriter)
{
    PlimoWebRequestManager* manager = PlimoWebRequestManager::Get();
    const size_t pumpsBefore = manager->GetPumpedCount();
    ScriptDownloadHandler* handler = ScriptDownloadHandler::Create(9);
    ASSERT_NE(handler, nullptr);
    s_Script.refuseAfter = 1;
    const std::string body = Pattern(ScriptDownloadHandler::kCapacity * 3);
    std::thread writer([&] { handler->ReceiveData(body.data(), uint32_t(body.size())); });
    ASSERT_TRUE(PumpMainThreadUntil(
        [&]
        {
            manager->Update();
            return handler->IsStopped();
        }));
    writer.join();
    EXPECT_EQ(manager->GetPumpedCount(), pumpsBefore);
    EXPECT_FALSE(handler->IsBusy());
    EXPECT_LT(handler->GetReceivedBytes(), body.size());
    handler->Release();
    EXPECT_EQ(s_Script.freed, 1);
}

TEST_F(ScriptHandlerTest, QuitStopsPumpedHandlers)
{
    PlimoWebRequestManager* manager = PlimoWebRequestManager::Get();
    ScriptDownloadHandler* handler = ScriptDownloadHandler::Create(11);
    ASSERT_NE(handler, nullptr);
    const std::string body = Pattern(ScriptDownloadHandler::kCapacity * 2);
    std::thread writer([&] { handler->ReceiveData(body.data(), uint32_t(body.size())); });
    manager->Shutdown();
    writer.join();
    EXPECT_TRUE(handler->IsStopped());
    manager->Update();
    handler->Release();
    EXPECT_EQ(s_Script.freed, 1);
    manager->Initialize();
}
