/*
 * Reads, reports and resets achievements through the kit and passes the answers to static-style
 * calls on the managed GameCenterPlatform class. A script callback is held as a handle while the
 * kit works, since the completions run after the starting function may have returned. Loads and
 * reports share one mutex-guarded cache, and a report made before the cache exists first loads the
 * achievements to fill it. Descriptions bypass the cache: each is handed over by index without its
 * image, the images follow one by one, and the script's callback is queued once they are all
 * accounted for.
 */
#include "Runtime/Mono/GameCenter/GameCenterAchievements.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Platform/UIKit/Exception.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/GameCenter/GameCenterImages.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <map>
#include <mutex>

namespace
{
// The managed layout of GcAchievementData.
struct AchievementRecord
{
    // Field order and sizes must match the managed struct, because array elements are written
    // through this type and its size is the element stride. With 8-byte pointers the fields take 8
    // + 8 + 12 = 28 bytes, padded to 32.
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

// The managed layout of GcAchievementDescriptionData.
struct DescriptionRecord
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    // Null when the record is first handed over; the image arrives later through
    // SetAchievementDescriptionImage.
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

// Each description request counts its own images.
struct ImageCount
{
    int32_t total;
    // Atomic so that image completions running on different threads are each counted once.
    std::atomic<int32_t> done{0};
};

// The allocator's value type has to be the map's own pair, with a const key.
typedef std::pair<const core::string, gamekit::Strong<gamekit::Achievement>> CachedAchievement;
typedef std::map<core::string, gamekit::Strong<gamekit::Achievement>, std::less<core::string>,
                 stl_allocator<CachedAchievement, kMemDefault>>
    AchievementCache;

// Completions of one request arrive one at a time, but a load and a report may overlap: guarded.
std::mutex s_CacheMutex;
// Null means nothing has been loaded or reported yet, which differs from an empty map: only null
// makes a report load first.
AchievementCache* s_Cache = nullptr;

// Builds a full map from the loaded array and swaps it in under the lock, so readers see either
// the old cache or the new one. If an identifier occurs twice, the later entry wins. A count of 0
// still creates a cache, and loaded is then not read.
void ReplaceCache(const gamekit::Strong<gamekit::Achievement>* loaded, int32_t count, bool onlyWhenMissing)
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (onlyWhenMissing && s_Cache != nullptr)
        return;
    AchievementCache* cache = PLIMO_NEW(AchievementCache, kMemDefault)();
    for (int32_t i = 0; i < count; ++i)
        (*cache)[loaded[i]->identifier] = loaded[i];
    PLIMO_DELETE(s_Cache, kMemDefault);
    s_Cache = cache;
}

// Decides under the lock whether progress is news, and calls the kit or done only after the lock
// is released. With 40 cached, a report of 55 is sent and the cache becomes 55; a following 50 is
// not sent and done receives 0. Nothing is sent once the cache holds 100.
void ReportWithCache(double progress, const core::string& identifier, const gamekit::Block<void(int32_t)>& done)
{
    gamekit::AchievementClass* achievements = GameKitAchievementClass();
    // A reference of its own, so the achievement survives the cache being replaced or dropped
    // between the unlock and the kit call.
    gamekit::Strong<gamekit::Achievement> report;
    {
        std::lock_guard<std::mutex> lock(s_CacheMutex);
        if (s_Cache == nullptr)
            s_Cache = PLIMO_NEW(AchievementCache, kMemDefault)();
        AchievementCache::iterator found = s_Cache->find(identifier);
        const bool banner = GetGameCenterService().GetShowCompletionBanner();
        if (found != s_Cache->end())
        {
            gamekit::Achievement& cached = *found->second.get();
            if (cached.percentComplete < 100 && cached.percentComplete < progress)
            {
                cached.showsCompletionBanner = banner;
                cached.percentComplete = progress;
                report = found->second;
            }
        }
        else if (achievements != nullptr)
        {
            // An identifier the cache lacks is reported whatever its progress, even 0, and is
            // cached for later comparisons.
            report = gamekit::Strong<gamekit::Achievement>::Adopt(achievements->initWithIdentifier(identifier.c_str()));
            report->percentComplete = progress;
            report->showsCompletionBanner = banner;
            (*s_Cache)[report->identifier] = report;
        }
    }
    if (!report)
    {
        done(0);
        return;
    }
    gamekit::ErrorCompletion completion = [done](const gamekit::Error* error) { done(error == nullptr ? 1 : 0); };
    // Where the class can take an array of achievements it gets an array of one; otherwise the
    // achievement reports itself. Only one branch runs, so completion is moved once.
    if (achievements->RespondsTo("reportAchievements:withCompletionHandler:"))
        achievements->reportAchievements(&report, 1, std::move(completion));
    else
        report->reportAchievementWithCompletionHandler(std::move(completion));
}
} // namespace

void LoadGameCenterAchievements(ScriptingObjectPtr callback)
{
    gamekit::AchievementClass* achievements = GameKitAchievementClass();
    if (achievements == nullptr)
        return;
    // Taken after the class check, so the early return leaves no handle behind.
    const uint32_t handle = HoldGameCenterCallback(callback);
    achievements->loadAchievementsWithCompletionHandler(
        [handle](const gamekit::Strong<gamekit::Achievement>* loaded, int32_t count, const gamekit::Error* error) {
            // Declared first so that it spans every managed allocation and call in the completion.
            GameCenterThreadScope attached;
            ScriptingClassPtr klass = GetGameCenterScriptingClasses().achievementData;
            // A failed load leaves the cache as it was and goes on with a count of 0, so the
            // script still gets its callback, with an empty array.
            if (error != nullptr)
            {
                uikit::Log("Failed to load achievements %s\n", error->localizedDescription.c_str());
                count = 0;
            }
            else
                ReplaceCache(loaded, count, false);
            // Without the managed class the array stays null, the loop is skipped and the wrapper
            // is called with null.
            ScriptingArrayPtr array =
                klass != nullptr ? ScriptingArrayNew(klass, sizeof(AchievementRecord), count) : nullptr;
            for (int32_t i = 0; array != nullptr && i < count; ++i)
            {
                const gamekit::Achievement& achievement = *loaded[i].get();
                uikit::Log("Nr %d: %s - %d - %s\n", i, achievement.identifier.c_str(), achievement.isCompleted() ? 1 : 0,
                           GameCenterDateDescription(achievement.lastReportedDate).c_str());
                AchievementRecord* record =
                    static_cast<AchievementRecord*>(ScriptingArrayElementAddress(array, i, sizeof(AchievementRecord)));
                record->identifier = ScriptingStringNew(achievement.identifier.c_str());
                record->percentCompleted = achievement.percentComplete;
                record->completed = achievement.isCompleted() ? 1 : 0;
                record->hidden = achievement.isHidden ? 1 : 0;
                record->lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
            }
            {
                ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform",
                                 "AchievementCallbackWrapper");
                if (call.GetMethod() != nullptr)
                {
                    call.AddObject(brenic::GetHandleTarget(handle));
                    call.AddArray(array);
                    ScriptingObjectPtr exception = nullptr;
                    call.Invoke(&exception);
                }
            }
            // Must come after the call, which looks the callback up through this handle.
            ReleaseGameCenterCallback(handle);
        });
}

void ReportGameCenterAchievementProgress(const char* identifier, double progress, ScriptingObjectPtr callback)
{
    gamekit::AchievementClass* achievements = GameKitAchievementClass();
    if (achievements == nullptr)
        return;
    const uint32_t handle = HoldGameCenterCallback(callback);
    // The handle travels with the queued call here and is not released by this function.
    gamekit::Block<void(int32_t)> done = [handle](int32_t success) {
        QueueGameCenterCall(PendingGameCenterCall("ProgressCallbackWrapper", handle).AddInt(success));
    };
    // An owned copy, because the load's completion may run after the caller's characters are gone.
    // A null identifier becomes an empty one.
    const core::string id(identifier != nullptr ? identifier : "", kMemString);
    if (HasGameCenterAchievementCache())
        return ReportWithCache(progress, id, done);
    achievements->loadAchievementsWithCompletionHandler(
        [progress, id, done](const gamekit::Strong<gamekit::Achievement>* loaded, int32_t count,
                             const gamekit::Error* error) {
            // No cache is created on failure, so the next report tries the load again.
            if (error != nullptr)
                return done(0);
            // Only fills a missing cache: when two first reports overlap, the second load must not
            // overwrite the progress the first has already recorded.
            ReplaceCache(loaded, count, true);
            ReportWithCache(progress, id, done);
        });
}

void ResetGameCenterAchievements()
{
    if (gamekit::AchievementClass* achievements = GameKitAchievementClass())
        achievements->resetAchievementsWithCompletionHandler([](const gamekit::Error* error) {
            QueueGameCenterCall(PendingGameCenterCall("TriggerResetAchievementCallback").AddInt(error == nullptr ? 1 : 0));
        });
}

bool HasGameCenterAchievementCache()
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    return s_Cache != nullptr;
}

double CachedGameCenterAchievementProgress(const char* identifier)
{
    // The lock also covers reading the percentage, which a report may be raising at the same time.
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (s_Cache == nullptr || identifier == nullptr)
        return -1;
    AchievementCache::const_iterator found = s_Cache->find(core::string(identifier, kMemString));
    return found != s_Cache->end() ? found->second->percentComplete : -1;
}

void ForgetGameCenterAchievementCache()
{
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    PLIMO_DELETE(s_Cache, kMemDefault);
    s_Cache = nullptr;
}

void LoadGameCenterAchievementDescriptions(ScriptingObjectPtr callback)
{
    gamekit::AchievementDescriptionClass* descriptions = GameKitAchievementDescriptionClass();
    if (descriptions == nullptr)
        return;
    const uint32_t handle = HoldGameCenterCallback(callback);
    descriptions->loadAchievementDescriptionsWithCompletionHandler(
        [handle](const gamekit::Strong<gamekit::AchievementDescription>* loaded, int32_t count,
                 const gamekit::Error* error) {
            GameCenterThreadScope attached;
            if (error != nullptr)
            {
                uikit::Log("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str());
                // Queued in this order so that the clearing is ahead of the callback.
                QueueGameCenterCall(PendingGameCenterCall("ClearAchievementDescriptions").AddInt(0));
                QueueGameCenterCall(PendingGameCenterCall("TriggerAchievementDescriptionCallback", handle));
                return;
            }
            // Called directly, not queued: the descriptions below are set at once, and a clear
            // that ran later would wipe them.
            CallGameCenterPlatform(PendingGameCenterCall("ClearAchievementDescriptions").AddInt(count));
            // Shared by the image completions, which can outlive this one; the last holder frees
            // it.
            std::shared_ptr<ImageCount> images = std::allocate_shared<ImageCount>(stl_allocator<ImageCount, kMemDefault>());
            // Set before the first image request, since a completion compares against it.
            images->total = count;
            for (int32_t i = 0; i < count; ++i)
            {
                gamekit::AchievementDescription& description = *loaded[i].get();
                DescriptionRecord record{ScriptingStringNew(description.identifier.c_str()),
                                         ScriptingStringNew(description.title.c_str()),
                                         nullptr,
                                         ScriptingStringNew(description.achievedDescription.c_str()),
                                         ScriptingStringNew(description.unachievedDescription.c_str()),
                                         description.isHidden ? 1 : 0,
                                         description.maximumPoints};
                {
                    ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform",
                                     "SetAchievementDescription");
                    if (call.GetMethod() != nullptr)
                    {
                        call.AddStruct(&record);
                        // The same index is passed again with the image, which ties the two calls
                        // to one description.
                        call.AddInt(i);
                        ScriptingObjectPtr exception = nullptr;
                        call.Invoke(&exception);
                    }
                }
                description.loadImageWithCompletionHandler(
                    [handle, images, i](const gamekit::Image* image, const gamekit::Error* imageError) {
                        GameCenterThreadScope imageAttached;
                        if (imageError == nullptr && image != nullptr)
                        {
                            ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform",
                                             "SetAchievementDescriptionImage");
                            if (call.GetMethod() != nullptr)
                            {
                                call.AddObject(TextureFromImage(*image));
                                call.AddInt(i);
                                ScriptingObjectPtr exception = nullptr;
                                call.Invoke(&exception);
                            }
                        }
                        // Counted for failed images too, or the callback would never be queued.
                        // Images may finish in any order: with a total of 3, the one that finds 2
                        // already done gets 2 + 1 == 3 and queues it.
                        if (images->done.fetch_add(1) + 1 == images->total)
                            QueueGameCenterCall(PendingGameCenterCall("TriggerAchievementDescriptionCallback", handle));
                    });
            }
            // With no descriptions no image completion will run, so the callback is queued here.
            if (count == 0)
                QueueGameCenterCall(PendingGameCenterCall("TriggerAchievementDescriptionCallback", handle));
        });
}
