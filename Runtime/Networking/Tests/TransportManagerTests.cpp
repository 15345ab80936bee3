#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Transport/TransportManager.h"

#include <gtest/gtest.h>

namespace TransportManagerTests
{
const char* const kSuspendLine = "Network layer will still work after application suspends";

bool g_StageCleared = false;
void ClearStage()
{
    g_StageCleared = true;
}

// Sees, while it is destroyed, what the clean-up has already done.
struct WatchedManager : TransportManager
{
    WatchedManager(int mode, bool background, unsigned pausedEntries)
        : TransportManager(mode, background), entriesWithout(pausedEntries)
    {
    }
    ~WatchedManager() override
    {
        *stageClearedFirst = g_StageCleared;
        *noticeGoneFirst = EngineCallbackHub::Get().applicationPaused.GetCount() == entriesWithout;
    }
    unsigned entriesWithout;
    bool* stageClearedFirst = nullptr;
    bool* noticeGoneFirst = nullptr;
};

TEST(TransportCleanup, WithoutAManagerNothingHappens)
{
    ASSERT_EQ(GetTransportManager(), nullptr);
    LogCapture log;
    g_StageCleared = false;
    const unsigned entries = EngineCallbackHub::Get().applicationPaused.GetCount();
    CleanupTransportLayer(&ClearStage);
    EXPECT_FALSE(g_StageCleared);
    EXPECT_EQ(EngineCallbackHub::Get().applicationPaused.GetCount(), entries);
    EXPECT_EQ(log.Count(kSuspendLine), 0);
    // Suspending without a manager says nothing either.
    TransportSuspendNotice(true);
    EXPECT_EQ(log.Count(kSuspendLine), 0);
}

TEST(TransportCleanup, ClearsTheStageAndTheNoticeBeforeTheManagerGoes)
{
    for (int mode : {0, int(TransportManager::kThreadingModeNoWorker)})
    {
        for (bool background : {true, false})
        {
            LogCapture log;
            g_StageCleared = false;
            const unsigned entries = EngineCallbackHub::Get().applicationPaused.GetCount();
            bool stageClearedFirst = false;
            bool noticeGoneFirst = false;
            WatchedManager* manager = PLIMO_NEW(WatchedManager, kMemNetworking)(mode, background, entries);
            manager->stageClearedFirst = &stageClearedFirst;
            manager->noticeGoneFirst = &noticeGoneFirst;
            InstallTransportManager(manager);
            EXPECT_EQ(EngineCallbackHub::Get().applicationPaused.GetCount(), entries + 1);

            TransportSuspendNotice(false);
            EXPECT_EQ(log.Count(kSuspendLine), 0);
            TransportSuspendNotice(true);
            EXPECT_EQ(log.Count(kSuspendLine), background ? 1 : 0) << mode;
            if (background)
            {
                EXPECT_TRUE(log.Contains(kSuspendLine, kLogModeLog));
            }

            CleanupTransportLayer(&ClearStage);
            EXPECT_TRUE(stageClearedFirst);
            EXPECT_TRUE(noticeGoneFirst);
            EXPECT_EQ(GetTransportManager(), nullptr);
            EXPECT_EQ(EngineCallbackHub::Get().applicationPaused.GetCount(), entries);
        }
    }
}
} // namespace TransportManagerTests
