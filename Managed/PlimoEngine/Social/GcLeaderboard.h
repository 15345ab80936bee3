#pragma once

#include "Managed/PlimoEngine/Social/GameCenterRecords.h"

// One leaderboard request of the game centre: the native side keeps its request in m_NativeHandle and
// fills the leaderboard it serves when the request finishes.

namespace PlimoEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard : public System::Object
{
    PLIMO_CLASS(GcLeaderboard, System::Object)
public:
    void Ctor(brenic::Ref<SocialLeaderboard> board);
    static brenic::Ref<GcLeaderboard> New(brenic::Ref<SocialLeaderboard> board);
    // Dispose, then always the base finaliser; what Dispose raised is raised after it.
    void Finalize() override;

    // Whether it serves that very leaderboard.
    bool Wraps(brenic::Ref<SocialLeaderboard> board);
    void SetScores(brenic::Ref<brenic::Array<GcScoreData>> scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(brenic::Ref<System::String> title);

    void Internal_LoadScores(brenic::Ref<System::String> category, int32_t from, int32_t count,
                             brenic::Ref<Identifiers> userIDs, int32_t playerScope, int32_t timeScope,
                             brenic::Ref<System::Object> callback);
    bool Loading();
    void Dispose();

    void* m_NativeHandle;
    brenic::Ref<SocialLeaderboard> m_GenericLeaderboard;
};
} // namespace PlimoEngine::SocialPlatforms::GameCenter
