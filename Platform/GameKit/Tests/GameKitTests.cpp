/*
 * Exercises the recording game kit through the lookups that the rest of the program uses. The
 * lookup cases install a kit, load the framework by its path and then ask for classes by name, in
 * that order, because a class is found only after both steps. The thread case drives requests to
 * completion in an order of its own and listens to the handlers. The last case leaves the kit
 * aside and checks how the block type that carries those handlers shares and frees its captured
 * state.
 */
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/Testing/RecordingGameKit.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(GameKitLookup, TheFrameworkLoadsOnlyByItsPathWithAKitInstalled)
{
    // With no kit installed even the right path fails, so this case relies on no other kit being
    // installed when it starts.
    EXPECT_FALSE(gamekit::LoadBundle(gamekit::kFrameworkPath));
    EXPECT_EQ(gamekit::ClassFromString("GKLocalPlayer"), nullptr);

    gamekit::RecordingKit kit;
    kit.Install();
    EXPECT_EQ(gamekit::ClassFromString("GKLocalPlayer"), nullptr); // installed, not loaded yet
    EXPECT_FALSE(gamekit::LoadBundle("/System/Library/Frameworks/GameController.framework"));
    EXPECT_FALSE(gamekit::LoadBundle(nullptr));
    ASSERT_TRUE(gamekit::LoadBundle(gamekit::kFrameworkPath));
    for (const char* name : {"GKLocalPlayer", "GKPlayer", "GKScore", "GKAchievement", "GKAchievementDescription",
                             "GKLeaderboard", "GKGameCenterViewController"})
        EXPECT_NE(gamekit::ClassFromString(name), nullptr) << name;
    EXPECT_EQ(gamekit::ClassFromString("GKNoSuchClass"), nullptr);
    EXPECT_EQ(gamekit::ClassFromString(nullptr), nullptr);
}

// A kit that went with its case must not leave the next case's kit loaded, nor its own classes behind.
TEST(GameKitLookup, AKitInstalledAfterAnotherLoadsAnew)
{
    {
        // The inner scope destroys the first kit before the second exists, which is the situation
        // under test.
        gamekit::RecordingKit first;
        first.Install();
        ASSERT_TRUE(gamekit::LoadBundle(gamekit::kFrameworkPath));
        ASSERT_NE(gamekit::ClassFromString("GKLocalPlayer"), nullptr);
    }
    EXPECT_EQ(gamekit::ClassFromString("GKLocalPlayer"), nullptr);
    gamekit::RecordingKit second;
    second.Install();
    // Installing the second kit must not inherit the loaded state of the first, so the class stays
    // unknown until the bundle is loaded again.
    EXPECT_EQ(gamekit::ClassFromString("GKLocalPlayer"), nullptr);
    ASSERT_TRUE(gamekit::LoadBundle(gamekit::kFrameworkPath));
    EXPECT_NE(gamekit::ClassFromString("GKLocalPlayer"), nullptr);
}

TEST(GameKitRecordingKitThreads, RequestsCompleteOnTheirOwnThreadsInTheChosenOrder)
{
    gamekit::RecordingKit kit;
    // The fourth value is photoFails: Bo's photo arrives, Cy's request ends without one.
    kit.friends = {{"Bo", "G:2", true, false}, {"Cy", "G:3", true, true}};
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    // Through the kit's own objects: the friends' photos.
    kit.Install();
    ASSERT_TRUE(gamekit::LoadBundle(gamekit::kFrameworkPath));
    auto* localClass = static_cast<gamekit::LocalPlayerClass*>(gamekit::ClassFromString("GKLocalPlayer"));
    ASSERT_NE(localClass, nullptr);
    localClass->localPlayer()->loadFriendPlayersWithCompletionHandler(
        [&](const gamekit::Strong<gamekit::Player>* friends, int32_t count, const gamekit::Error* error) {
            EXPECT_EQ(error, nullptr);
            for (int32_t i = 0; i < count; ++i)
                friends[i]->loadPhotoForSize(0, [&, i](const gamekit::Image* photo, const gamekit::Error*) {
                    // No lock is needed around the vectors, since Complete waits for its thread
                    // and so the handlers run one after another.
                    heard.push_back(std::to_string(i) + (photo != nullptr ? " photo" : " none"));
                    threads.push_back(std::this_thread::get_id());
                });
        });
    ASSERT_EQ(kit.Pending(), std::vector<std::string>{"loadFriendPlayers"});
    ASSERT_TRUE(kit.Complete(0));
    ASSERT_EQ(kit.Pending(), (std::vector<std::string>{"loadPhoto G:2", "loadPhoto G:3"}));
    // Index 1 is Cy, so the newer request finishes first. Bo's then sits at index 0, and after
    // that nothing is left to complete.
    ASSERT_TRUE(kit.Complete(1));
    ASSERT_TRUE(kit.Complete(0));
    EXPECT_FALSE(kit.Complete(0));
    EXPECT_EQ(heard, (std::vector<std::string>{"1 none", "0 photo"}));
    ASSERT_EQ(threads.size(), 2u);
    // Each id is compared with the test's own thread and not with the other id, because an id may
    // be used again once its thread has ended.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_NE(threads[1], std::this_thread::get_id());
}
// Completions are copied into every request that hands them on: the captured state must go exactly once,
// with the last copy, whichever that is.
TEST(GameKitBlock, CopiesShareOneStateThatGoesWithTheLastCopy)
{
    struct Tracked
    {
        int* destroyed;
        bool live = true;
        Tracked(int* counter) : destroyed(counter) {}
        // Moving marks the source as no longer live, so passing the object into the lambda and the
        // block adds nothing to the counter; only the final holder counts.
        Tracked(Tracked&& other) noexcept : destroyed(other.destroyed) { other.live = false; }
        Tracked(const Tracked&) = delete;
        ~Tracked()
        {
            if (live)
                ++*destroyed;
        }
    };
    int destroyed = 0;
    int calls = 0;
    {
        // The capture can't be copied, so this compiles only if the block shares its callable
        // between copies.
        gamekit::Block<int(int)> first = [tracked = Tracked(&destroyed), &calls](int step) mutable {
            calls += step;
            return calls;
        };
        gamekit::Block<int(int)> copy = first;
        gamekit::Block<int(int)> moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(copy(2), 2);
        // The running total shows that both blocks call through: 2 from the copy, then 3 more
        // gives 5, and the last call below makes 6.
        EXPECT_EQ(moved(3), 5);
        copy = nullptr;
        EXPECT_FALSE(copy);
        EXPECT_EQ(destroyed, 0);
        // The emptied block joins the shared state again before the other lets go, so one holder
        // remains and nothing is destroyed yet.
        copy = moved;
        moved = gamekit::Block<int(int)>();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(copy(1), 6);
    }
    EXPECT_EQ(destroyed, 1);
}
} // namespace
