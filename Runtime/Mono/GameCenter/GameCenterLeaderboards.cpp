/*
 * Runs score queries against the kit and delivers their results to managed code. Both entry points
 * set up a leaderboard and end in LoadScores: the top-score request passes its array straight to a
 * callback, while a GcLeaderboard query fills the managed object through its setters and then
 * queues the callback. A query's native record is counted, with one reference for the object and
 * one for the load, and is listed in s_Records while it lives. The record's own mutex guards its
 * leaderboard pointer, and s_RecordsMutex guards the list.
 */
#include "Runtime/Mono/GameCenter/GameCenterLeaderboards.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/GameCenter/GameKitClasses.h"
#include "Platform/UIKit/Exception.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

struct GcLeaderboardNative
{
    // Starts at 1 for the managed object that will store the pointer; a load adds its own
    // reference before it starts.
    std::atomic<int32_t> references{1};
    // Guards the leaderboard pointer, which a late player lookup can set while the object asks
    // whether it is loading.
    mutable std::mutex mutex;
    gamekit::Strong<gamekit::Leaderboard> leaderboard;
};

namespace
{
// The live records, so that an object's native field is known to hold one of them.
std::mutex s_RecordsMutex;
// Addresses are only compared here, not followed, so even a pointer to a freed record can be
// looked up.
std::set<const void*, std::less<const void*>, stl_allocator<const void*, kMemDefault>> s_Records;

// The managed layout of GcScoreData.
struct ScoreRecord
{
    ScriptingStringPtr leaderboardIdentifier;
    // The 64-bit score crosses as two 32-bit halves. Field order and sizes must match the managed
    // struct, because the record is copied into arrays and call arguments as it stands.
    uint32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

void Retain(GcLeaderboardNative* record)
{
    // Relaxed order is enough, since the caller already holds a reference and the record cannot go
    // away meanwhile.
    record->references.fetch_add(1, std::memory_order_relaxed);
}

ScriptingStringPtr TextOrNull(const core::string& text)
{
    return ScriptingStringNew(text.c_str());
}

void FillScore(ScoreRecord& record, const gamekit::Score& score)
{
    record.leaderboardIdentifier = TextOrNull(score.leaderboardIdentifier);
    // The unsigned cast makes the split work on the bit pattern: 4294967301 gives low 5 and high
    // 1, and -1 gives low 0xffffffff and high -1.
    record.valueLow = static_cast<uint32_t>(static_cast<uint64_t>(score.value) & 0xffffffffu);
    record.valueHigh = static_cast<int32_t>(static_cast<uint64_t>(score.value) >> 32);
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = TextOrNull(score.formattedValue);
    record.playerID = TextOrNull(score.playerID);
    record.rank = score.rank;
}

// Calls an instance method by name, with its arguments added by the filler. The filler is a plain
// function pointer, so its lambdas capture nothing and take their input through data; the call is
// synchronous, so data may point at a local. A missing method is skipped.
void InvokeOn(ScriptingObjectPtr target, const char* method, void (*fill)(ManagedCall&, void*), void* data)
{
    ManagedCall call(target, method);
    if (call.GetMethod() == nullptr)
        return;
    fill(call, data);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

// Loads the leaderboard's scores: for a GcLeaderboard (its handle, else kNoHandle) into the object,
// else to the top-score callback.
// The record, when given, is the load's reference: let go of once the load has delivered.
void LoadScores(const gamekit::Strong<gamekit::Leaderboard>& leaderboard, uint32_t callback, uint32_t object,
                GcLeaderboardNative* record)
{
    // The completion copies the strong leaderboard, which keeps it alive until the scores arrive
    // even if the record is gone by then.
    leaderboard->loadScoresWithCompletionHandler([leaderboard, callback, object, record](const gamekit::Strong<gamekit::Score>* scores,
                                                                                 int32_t count, const gamekit::Error* error) {
        GameCenterThreadScope attached;
        ScriptingClassPtr klass = GetGameCenterScriptingClasses().scoreData;
        const int32_t n = scores != nullptr ? count : 0;
        // Made before the error is looked at, because the top-score path below passes the array on
        // after a failure too. Null scores give length 0, and a missing class gives a null array.
        ScriptingArrayPtr array = klass != nullptr ? ScriptingArrayNew(klass, sizeof(ScoreRecord), n) : nullptr;
        const bool forObject = object != brenic::kNoHandle;
        if (error != nullptr)
        {
            uikit::Log("Failed to load scores %s\n", error->localizedDescription.c_str());
            // This queued call takes over the callback handle, which GameCenterUpdate frees after
            // delivery. That is why the object path below releases the object's handle but not the
            // callback's.
            if (forObject)
                QueueGameCenterCall(PendingGameCenterCall("LeaderboardCallbackWrapper", callback).AddInt(0));
        }
        else
        {
            for (int32_t i = 0; array != nullptr && i < n; ++i)
            {
                const gamekit::Score& score = *scores[i].get();
                uikit::Log("Nr %d: %s - %s - %s\n", i, score.playerID.c_str(), score.formattedValue.c_str(),
                           GameCenterDateDescription(score.date).c_str());
                FillScore(*static_cast<ScoreRecord*>(ScriptingArrayElementAddress(array, i, sizeof(ScoreRecord))), score);
            }
            if (forObject)
            {
                ScriptingObjectPtr self = brenic::GetHandleTarget(object);
                InvokeOn(self, "SetScores", [](ManagedCall& call, void* data) { call.AddArray(static_cast<ScriptingArrayPtr>(data)); },
                         array);
                // Without a score for the local player the managed object's SetLocalScore is not
                // called at all.
                if (const gamekit::Score* local = leaderboard->localPlayerScore())
                {
                    ScoreRecord record{};
                    FillScore(record, *local);
                    InvokeOn(self, "SetLocalScore", [](ManagedCall& call, void* data) { call.AddStruct(data); }, &record);
                }
                uint32_t maxRange = leaderboard->maxRange();
                InvokeOn(self, "SetMaxRange",
                         [](ManagedCall& call, void* data) { call.AddInt(static_cast<int32_t>(*static_cast<uint32_t*>(data))); },
                         &maxRange);
                const char* title = leaderboard->title();
                InvokeOn(self, "SetTitle", [](ManagedCall& call, void* data) { call.AddString(static_cast<const char*>(data)); },
                         const_cast<char*>(title != nullptr ? title : ""));
                // Queued after the setters, so the object is already filled when its callback
                // runs.
                QueueGameCenterCall(PendingGameCenterCall("LeaderboardCallbackWrapper", callback).AddInt(1));
            }
        }
        if (forObject)
        {
            ReleaseGameCenterCallback(object);
            // May delete the record if the object has let go of it in the meantime, so the record
            // must not be used after this.
            ReleaseGameCenterLeaderboard(record);
            return;
        }
        ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform",
                         "ScoreLoaderCallbackWrapper");
        if (call.GetMethod() != nullptr)
        {
            // The top-score callback is invoked right here and not through the queue, so its
            // handle has to be freed here as well, whether or not the method was found.
            call.AddObject(brenic::GetHandleTarget(callback));
            call.AddArray(array);
            ScriptingObjectPtr exception = nullptr;
            call.Invoke(&exception);
        }
        ReleaseGameCenterCallback(callback);
    });
}

// Newer systems name a leaderboard by identifier, older ones by category.
void SetLeaderboardName(gamekit::Leaderboard& leaderboard, const char* name)
{
    // Only the field the running system knows is written, and a null name is stored as empty text.
    core::string& field = leaderboard.RespondsTo("identifier") ? leaderboard.identifier : leaderboard.category;
    field = name != nullptr ? name : "";
}
} // namespace

void LoadGameCenterTopScore(const char* leaderboardID, ScriptingObjectPtr callback)
{
    gamekit::LeaderboardClass* leaderboards = GameKitLeaderboardClass();
    // Leaves before a callback handle is made, so none is left to free; the callback is not
    // invoked.
    if (leaderboards == nullptr)
        return;
    gamekit::Strong<gamekit::Leaderboard> leaderboard = gamekit::Strong<gamekit::Leaderboard>::Adopt(leaderboards->init());
    SetLeaderboardName(*leaderboard.get(), leaderboardID);
    leaderboard->timeScope = 2;
    // Start 1 with length 1 asks for a single score, the first in the list.
    leaderboard->rangeLocation = 1;
    leaderboard->rangeLength = 1;
    LoadScores(leaderboard, HoldGameCenterCallback(callback), brenic::kNoHandle, nullptr);
}

GcLeaderboardNative* LoadGameCenterLeaderboard(ScriptingObjectPtr self, const char* leaderboardID, int32_t rangeStart,
                                               int32_t rangeLength, const core::string* userIDs, int32_t userCount,
                                               bool hasUserIDs, int32_t playerScope, int32_t timeScope,
                                               ScriptingObjectPtr callback)
{
    GcLeaderboardNative* record = PLIMO_NEW(GcLeaderboardNative, kMemDefault)();
    {
        // Listed before any load starts, so AsGameCenterLeaderboard knows the record from the
        // outset.
        std::lock_guard<std::mutex> lock(s_RecordsMutex);
        s_Records.insert(record);
    }
    gamekit::LeaderboardClass* leaderboards = GameKitLeaderboardClass();
    // The caller still gets a valid record: it has no leaderboard, reports that it is not loading,
    // and holds only the object's reference.
    if (leaderboards == nullptr)
        return record;
    // The load holds the record and the object until it has delivered.
    Retain(record);
    const uint32_t object = HoldGameCenterCallback(self);
    const uint32_t handle = HoldGameCenterCallback(callback);
    // Copied because the player lookup may finish after the caller's text is gone.
    const core::string id(leaderboardID != nullptr ? leaderboardID : "", kMemString);
    // The common end of the ways to make a leaderboard. It must run once per query, because the
    // load it starts gives up the record reference and both handles taken above.
    auto handOn = [record, id, rangeStart, rangeLength, playerScope, timeScope, handle, object](gamekit::Leaderboard* made) {
        gamekit::Strong<gamekit::Leaderboard> leaderboard = gamekit::Strong<gamekit::Leaderboard>::Adopt(made);
        SetLeaderboardName(*leaderboard.get(), id.c_str());
        leaderboard->timeScope = timeScope;
        leaderboard->playerScope = playerScope;
        leaderboard->rangeLocation = rangeStart;
        leaderboard->rangeLength = rangeLength;
        {
            // The lock covers only the assignment. It must be released before LoadScores, whose
            // completion can free the record and this mutex with it.
            std::lock_guard<std::mutex> lock(record->mutex);
            record->leaderboard = leaderboard;
        }
        LoadScores(leaderboard, handle, object, record);
    };
    gamekit::PlayerClass* players = GameKitPlayerClass();
    // Without user IDs the leaderboard is unfiltered. With them, older systems take the IDs
    // directly, while newer ones first turn them into player objects.
    if (!hasUserIDs)
        handOn(leaderboards->init());
    else if (players == nullptr || !players->RespondsTo("loadPlayersForIdentifiers:withCompletionHandler:"))
        handOn(leaderboards->initWithPlayerIDs(userIDs, userCount));
    else
        players->loadPlayersForIdentifiers(userIDs, userCount,
                                           [handOn, leaderboards](const gamekit::Strong<gamekit::Player>* loaded, int32_t count,
                                                                  const gamekit::Error* error) {
                                               if (error != nullptr)
                                               {
                                                   uikit::Log("Failed to init leaderboard with player ids %s\n",
                                                              error->localizedDescription.c_str());
                                                   // Falls back to an unfiltered leaderboard, so the
                                                   // query still reaches LoadScores and its reference
                                                   // and handles are let go.
                                                   handOn(leaderboards->init());
                                                   return;
                                               }
                                               handOn(leaderboards->initWithPlayers(loaded, count));
                                           });
    return record;
}

bool IsGameCenterLeaderboardLoading(const GcLeaderboardNative* record)
{
    if (record == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(record->mutex);
    // While a player lookup is still running there is no leaderboard yet, so the answer is false.
    return record->leaderboard && record->leaderboard->isLoading();
}

void ReleaseGameCenterLeaderboard(GcLeaderboardNative* record)
{
    // fetch_sub returns the count before the decrease: 2 means another holder remains, 1 means
    // this was the last. The acquire-release order lets the last holder see the others' writes
    // before it deletes.
    if (record == nullptr || record->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    {
        // Taken off the list before the memory is freed, so the address cannot be recognised as a
        // live record afterwards.
        std::lock_guard<std::mutex> lock(s_RecordsMutex);
        s_Records.erase(record);
    }
    PLIMO_DELETE(record, kMemDefault);
}

GcLeaderboardNative* AsGameCenterLeaderboard(void* nativeRecord)
{
    // Adds no reference: the result stays valid only as long as the caller's object keeps its own.
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    return nativeRecord != nullptr && s_Records.count(nativeRecord) != 0 ? static_cast<GcLeaderboardNative*>(nativeRecord)
                                                                          : nullptr;
}

int32_t CountGameCenterLeaderboardRecords()
{
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    return static_cast<int32_t>(s_Records.size());
}
