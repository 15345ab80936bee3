/*
 * Plain records exchanged between a social service and its callers, plus the two interfaces that
 * connect them. A caller hands an operation of ISocialService its arguments and a callback, then
 * gets a success flag or an array of records through that callback. The accessors only read or
 * store a field, so they check nothing and hand out the same strings, textures and arrays the
 * record holds. Each record has Ctor, which fills an existing object, and a static New, which
 * returns one.
 */
#pragma once

#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The records of a player-facing social service: profiles, the local user, achievements and their
// descriptions, scores and leaderboards. The service fills them through their fields.

namespace PlimoEngine::SocialPlatforms
{
// Our own stand-by texts of records nobody has filled yet.
extern const char kDefaultUserName[];
// These arrays are declared without a bound, so code that includes this header cannot apply sizeof
// to them.
extern const char kDefaultUserID[];
extern const char kDefaultAchievementID[];
extern const char kDefaultFormattedValue[];
extern const char kPlaceholder[];

class SocialUserProfile : public System::Object
{
    PLIMO_CLASS(SocialUserProfile, System::Object)
public:
    // The defaults: stand-by name and identifier, no friend, state 3, a new 32 x 32 texture.
    void Ctor();
    // The trailing underscore is needed because friend is a C++ keyword. Name and id have the same
    // type, so swapping them still compiles.
    void Ctor(brenic::Ref<System::String> name, brenic::Ref<System::String> id, bool friend_, int32_t state,
              brenic::Ref<Texture2D> image);
    static brenic::Ref<SocialUserProfile> New(brenic::Ref<System::String> name,
                                              brenic::Ref<System::String> id, bool friend_, int32_t state,
                                              brenic::Ref<Texture2D> image);
    brenic::Ref<System::String> ToString();

    // The result is a handle to the record's own string. A handle taken before SetUserName keeps
    // the earlier text.
    brenic::Ref<System::String> get_userName() { return m_UserName; }
    brenic::Ref<System::String> get_id() { return m_Id; }
    bool get_isFriend() { return m_IsFriend; }
    int32_t get_state() { return m_State; }
    brenic::Ref<Texture2D> get_image() { return m_Image; }
    // Only the name, identifier and image have setters. The friend flag and the state change
    // through Ctor or through the public fields.
    void SetUserName(brenic::Ref<System::String> name) { m_UserName = name; }
    void SetUserID(brenic::Ref<System::String> id) { m_Id = id; }
    void SetImage(brenic::Ref<Texture2D> image) { m_Image = image; }

    brenic::Ref<System::String> m_UserName;
    brenic::Ref<System::String> m_Id;
    bool m_IsFriend;
    int32_t m_State;
    brenic::Ref<Texture2D> m_Image;
};

// The elements are references, so a slot can be null and needs a test before use.
typedef brenic::Array<brenic::Ref<SocialUserProfile>> Profiles;

// Adds the friends list and two flags to a profile. Ctor and New declared here hide the overloads
// of the base, so filling the profile part with all five values needs the qualified call
// SocialUserProfile::Ctor.
class SocialLocalUser : public SocialUserProfile
{
    PLIMO_CLASS(SocialLocalUser, SocialUserProfile)
public:
    void Ctor();
    static brenic::Ref<SocialLocalUser> New();

    brenic::Ref<Profiles> get_friends() { return m_Friends; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    // Replaces the whole array rather than merging into it. Whoever still holds the array from an
    // earlier get_friends keeps the old list.
    void SetFriends(brenic::Ref<Profiles> friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

    brenic::Ref<Profiles> m_Friends;
    bool m_Authenticated;
    bool m_Underage;
};

// Progress of one achievement. The percentage and the completed flag are separate fields, and no
// accessor derives one from the other.
class SocialAchievement : public System::Object
{
    PLIMO_CLASS(SocialAchievement, System::Object)
public:
    void Ctor(brenic::Ref<System::String> id, double percent, bool completed, bool hidden,
              System::DateTime lastReportedDate);
    // Not completed, not hidden, the class library's least date.
    void Ctor(brenic::Ref<System::String> id, double percent);
    // The stand-by identifier and 0.
    void Ctor();
    static brenic::Ref<SocialAchievement> New(brenic::Ref<System::String> id, double percent, bool completed,
                                              bool hidden, System::DateTime lastReportedDate);
    brenic::Ref<System::String> ToString();

    brenic::Ref<System::String> get_id() { return m_Id; }
    void set_id(brenic::Ref<System::String> value) { m_Id = value; }
    double get_percentCompleted() { return m_PercentCompleted; }
    // Stores the value without a range check and leaves m_Completed alone. After
    // set_percentCompleted(100.0) on a record made by the two-argument Ctor, get_completed still
    // returns false.
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    // Returned by value, so changing the result does not change the record.
    System::DateTime get_lastReportedDate() { return m_LastReportedDate; }

    bool m_Completed;
    bool m_Hidden;
    System::DateTime m_LastReportedDate;
    brenic::Ref<System::String> m_Id;
    double m_PercentCompleted;
};

class SocialAchievementDescription : public System::Object
{
    PLIMO_CLASS(SocialAchievementDescription, System::Object)
public:
    // Four of these arguments are strings, and the compiler cannot notice a mix-up among them. The
    // order also differs from that of the fields, where m_Id comes last.
    void Ctor(brenic::Ref<System::String> id, brenic::Ref<System::String> title, brenic::Ref<Texture2D> image,
              brenic::Ref<System::String> achievedDescription,
              brenic::Ref<System::String> unachievedDescription, bool hidden, int32_t points);
    static brenic::Ref<SocialAchievementDescription>
    New(brenic::Ref<System::String> id, brenic::Ref<System::String> title, brenic::Ref<Texture2D> image,
        brenic::Ref<System::String> achievedDescription, brenic::Ref<System::String> unachievedDescription,
        bool hidden, int32_t points);
    brenic::Ref<System::String> ToString();

    brenic::Ref<System::String> get_id() { return m_Id; }
    brenic::Ref<System::String> get_title() { return m_Title; }
    brenic::Ref<Texture2D> get_image() { return m_Image; }
    // Both texts are available whatever the player has done; choosing between them is left to the
    // caller.
    brenic::Ref<System::String> get_achievedDescription() { return m_AchievedDescription; }
    brenic::Ref<System::String> get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    void SetImage(brenic::Ref<Texture2D> image) { m_Image = image; }

    brenic::Ref<System::String> m_Title;
    brenic::Ref<Texture2D> m_Image;
    brenic::Ref<System::String> m_AchievedDescription;
    brenic::Ref<System::String> m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    brenic::Ref<System::String> m_Id;
};

// One entry of a leaderboard. The number and its formatted text are stored side by side, and
// neither is updated from the other, so code that writes m_Value has to renew m_FormattedValue
// too.
class SocialScore : public System::Object
{
    PLIMO_CLASS(SocialScore, System::Object)
public:
    void Ctor(brenic::Ref<System::String> leaderboardID, int64_t value, brenic::Ref<System::String> userID,
              System::DateTime date, brenic::Ref<System::String> formattedValue, int32_t rank);
    // The stand-by user and formatted value, now, rank -1.
    void Ctor(brenic::Ref<System::String> leaderboardID, int64_t value);
    static brenic::Ref<SocialScore> New(brenic::Ref<System::String> leaderboardID, int64_t value,
                                        brenic::Ref<System::String> userID, System::DateTime date,
                                        brenic::Ref<System::String> formattedValue, int32_t rank);
    brenic::Ref<System::String> ToString();

    brenic::Ref<System::String> get_leaderboardID() { return m_LeaderboardId; }
    // Needs 64 bits at the caller as well: a score of 3000000000 fits here but exceeds the int32_t
    // limit of 2147483647.
    int64_t get_value() { return m_Value; }
    brenic::Ref<System::String> get_userID() { return m_UserId; }
    System::DateTime get_date() { return m_Date; }
    brenic::Ref<System::String> get_formattedValue() { return m_FormattedValue; }
    // Can be -1, as the short Ctor sets it, so test the sign before using it as a position or an
    // index.
    int32_t get_rank() { return m_Rank; }

    System::DateTime m_Date;
    brenic::Ref<System::String> m_FormattedValue;
    brenic::Ref<System::String> m_UserId;
    int32_t m_Rank;
    brenic::Ref<System::String> m_LeaderboardId;
    int64_t m_Value;
};

typedef brenic::Array<brenic::Ref<SocialScore>> Scores;
typedef brenic::Array<brenic::Ref<SocialAchievement>> Achievements;
typedef brenic::Array<brenic::Ref<SocialAchievementDescription>> Descriptions;
typedef brenic::Array<brenic::Ref<System::String>> Identifiers;

// A start and a number of entries, not a start and an end. New(11, 10) describes 11 through 20.
// Neither value is checked, so a zero or negative count is kept as given.
struct SocialRange
{
    PLIMO_VALUE_TYPE(SocialRange)
public:
    void Ctor(int32_t fromValue, int32_t valueCount)
    {
        m_From = fromValue;
        m_Count = valueCount;
    }
    static SocialRange New(int32_t fromValue, int32_t valueCount)
    {
        // Ctor assigns both fields before the return; a field added later has to be assigned there
        // too, or the copy may carry an indeterminate value.
        SocialRange range;
        range.Ctor(fromValue, valueCount);
        return range;
    }

    int32_t m_From;
    int32_t m_Count;
};

// What the service reads of a leaderboard to load it.
class ILeaderboard
{
    PLIMO_INTERFACE(ILeaderboard)
public:
    // The interface is read-only and covers just these four values. A user filter or a loading
    // flag cannot be reached through it.
    virtual brenic::Ref<System::String> get_id() = 0;
    virtual int32_t get_userScope() = 0;
    virtual SocialRange get_range() = 0;
    virtual int32_t get_timeScope() = 0;
};

// Holds both the request and its outcome. The identifier, scopes, range and user filter say what
// to load, while the scores, title, local score and maximum range have setters for what was found.
class SocialLeaderboard : public System::Object, public ILeaderboard
{
    PLIMO_CLASS(SocialLeaderboard, System::Object)
public:
    void Ctor();
    static brenic::Ref<SocialLeaderboard> New();
    brenic::Ref<System::String> ToString();

    brenic::Ref<System::String> get_id() override { return m_Id; }
    void set_id(brenic::Ref<System::String> value) { m_Id = value; }
    int32_t get_userScope() override { return m_UserScope; }
    void set_userScope(int32_t value) { m_UserScope = value; }
    SocialRange get_range() override { return m_Range; }
    // get_range returns a copy, so a changed range takes effect only once it is stored back here.
    void set_range(SocialRange value) { m_Range = value; }
    int32_t get_timeScope() override { return m_TimeScope; }
    void set_timeScope(int32_t value) { m_TimeScope = value; }
    // Hands out the stored array itself, so writing to an element changes the filter of this
    // leaderboard.
    brenic::Ref<Identifiers> GetUserFilter() { return m_UserIds; }
    void SetUserFilter(brenic::Ref<Identifiers> userIds) { m_UserIds = userIds; }
    // m_Loading has no setter; code that changes it writes the public field.
    bool get_loading() { return m_Loading; }
    brenic::Ref<SocialScore> get_localUserScore() { return m_LocalUserScore; }
    // Unsigned, unlike the fields of SocialRange. In a direct comparison a signed -1 turns into
    // 4294967295, so convert deliberately.
    uint32_t get_maxRange() { return m_MaxRange; }
    brenic::Ref<Scores> get_scores() { return m_Scores; }
    brenic::Ref<System::String> get_title() { return m_Title; }
    void SetLocalUserScore(brenic::Ref<SocialScore> score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(brenic::Ref<Scores> scores) { m_Scores = scores; }
    void SetTitle(brenic::Ref<System::String> title) { m_Title = title; }

    bool m_Loading;
    brenic::Ref<SocialScore> m_LocalUserScore;
    uint32_t m_MaxRange;
    brenic::Ref<Scores> m_Scores;
    brenic::Ref<System::String> m_Title;
    brenic::Ref<Identifiers> m_UserIds;
    brenic::Ref<System::String> m_Id;
    int32_t m_UserScope;
    SocialRange m_Range;
    int32_t m_TimeScope;
};

typedef System::Action<bool> BoolCallback;
// Differs from BoolCallback by a string that accompanies the flag.
typedef System::Action<bool, brenic::Ref<System::String>> SignInCallback;
typedef System::Action<brenic::Ref<Profiles>> ProfilesCallback;
typedef System::Action<brenic::Ref<Achievements>> AchievementsCallback;
typedef System::Action<brenic::Ref<Descriptions>> DescriptionsCallback;
typedef System::Action<brenic::Ref<Scores>> ScoresCallback;

// The operations of a social service; every one that reaches the service answers through its callback.
class ISocialService
{
    PLIMO_INTERFACE(ISocialService)
public:
    // The two overloads differ only in the callback type. A bare nullptr as callback would fit
    // both and be ambiguous, so a null has to be given as a typed Ref.
    virtual void Authenticate(brenic::Ref<SocialLocalUser> user, brenic::Ref<SignInCallback> callback) = 0;
    virtual void Authenticate(brenic::Ref<SocialLocalUser> user, brenic::Ref<BoolCallback> callback) = 0;
    virtual brenic::Ref<SocialLocalUser> GetLocalUser() = 0;
    virtual void LoadFriends(brenic::Ref<SocialLocalUser> user, brenic::Ref<BoolCallback> callback) = 0;
    virtual void LoadAchievementDescriptions(brenic::Ref<DescriptionsCallback> callback) = 0;
    virtual void LoadAchievements(brenic::Ref<AchievementsCallback> callback) = 0;
    virtual void ReportProgress(brenic::Ref<System::String> id, double progress,
                                brenic::Ref<BoolCallback> callback) = 0;
    // The score comes before the board here, while SocialScore::Ctor takes the leaderboard first.
    virtual void ReportScore(int64_t score, brenic::Ref<System::String> board,
                             brenic::Ref<BoolCallback> callback) = 0;
    // This overload delivers the scores as the callback's argument. The one taking a board passes
    // only a flag, so its callback carries no scores.
    virtual void LoadScores(brenic::Ref<System::String> leaderboardID,
                            brenic::Ref<ScoresCallback> callback) = 0;
    virtual void LoadScores(brenic::Ref<ILeaderboard> board, brenic::Ref<BoolCallback> callback) = 0;
    // Answered by the service because ILeaderboard offers no loading state to ask for.
    virtual bool IsLeaderboardLoading(brenic::Ref<ILeaderboard> board) = 0;
    virtual void LoadUsers(brenic::Ref<Identifiers> userIDs, brenic::Ref<ProfilesCallback> callback) = 0;
    // Neither this call nor the next takes a callback or returns a value, so the caller learns
    // nothing of what happened on screen.
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    // Returns the concrete class because ILeaderboard has no setters with which a caller could
    // describe the request.
    virtual brenic::Ref<SocialLeaderboard> NewLeaderboard() = 0;
    virtual brenic::Ref<SocialAchievement> NewAchievement() = 0;
};
} // namespace PlimoEngine::SocialPlatforms
