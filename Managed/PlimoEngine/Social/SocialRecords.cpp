/*
 * Implements the social records: profiles, the local user, achievements and their descriptions,
 * scores and leaderboards. A record is made by a static New, which allocates the object and then
 * runs the Ctor that fills it; the shorter Ctors supply defaults and mostly hand on to the fullest
 * one. ToString methods join the fields through RecordText. The descriptions in the second half
 * give the runtime the names of fields, constructors and methods, so a change to a member has to
 * be carried over there.
 */
#include "Managed/PlimoEngine/Social/SocialRecords.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Managed/PlimoEngine/Social/RecordText.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using brenic::Strings;
typedef Ref<System::String> Text;

namespace PlimoEngine::SocialPlatforms
{
const char kDefaultUserName[] = "Unnamed player";
const char kDefaultUserID[] = "0";
const char kDefaultAchievementID[] = "unknown";
const char kDefaultFormattedValue[] = "0";
// Fills the ID and title of a new leaderboard, and the leaderboard ID of its initial local score,
// until real values are set.
const char kPlaceholder[] = "unset";

namespace
{
// The same number that the game centre's profile conversion passes for a player whose state was
// not delivered.
const int32_t kUnknownUserState = 3;
const int32_t kDefaultImageSize = 32;
// The time scope a new leaderboard starts with; ToString prints it as the plain number 2.
const int32_t kAllTimeScope = 2;
const char kSeparator[] = " - ";
} // namespace

// Requests a new texture on each call, so default profiles do not share one picture.
void SocialUserProfile::Ctor()
{
    Ctor(Strings::FromUtf8(kDefaultUserName), Strings::FromUtf8(kDefaultUserID), false, kUnknownUserState,
         Texture2D::New(kDefaultImageSize, kDefaultImageSize));
}

// Stores the arguments as they come: a null name, ID or picture stays null and is not replaced by
// the defaults.
void SocialUserProfile::Ctor(Text name, Text id, bool friend_, int32_t state, Ref<Texture2D> image)
{
    m_UserName = name;
    m_Id = id;
    m_IsFriend = friend_;
    m_State = state;
    m_Image = image;
}

// Allocation and construction are separate steps here; without the Ctor call the profile would not
// receive the values passed in. The other New methods follow the same pattern.
Ref<SocialUserProfile> SocialUserProfile::New(Text name, Text id, bool friend_, int32_t state,
                                              Ref<Texture2D> image)
{
    Ref<SocialUserProfile> profile = brenic::New<SocialUserProfile>();
    profile->Ctor(name, id, friend_, state, image);
    return profile;
}

// A default profile reads "0 - Unnamed player - False - 3". A null field adds nothing but its
// separators remain, so the positions can still be counted. The picture is left out.
Text SocialUserProfile::ToString()
{
    RecordText text;
    text.Add(m_Id).Separate(kSeparator).Add(m_UserName).Separate(kSeparator).Add(m_IsFriend);
    text.Separate(kSeparator).Add(int64_t(m_State));
    return text.Finish();
}

void SocialLocalUser::Ctor()
{
    // The class name is needed: a plain Ctor() would find this very method and recurse without
    // end. It runs first so that the profile part is filled before the local user's own fields.
    SocialUserProfile::Ctor();
    // An empty array rather than null, so the friends can be counted or walked before any have
    // been loaded.
    m_Friends = brenic::NewArrayOf<Ref<SocialUserProfile>>(0);
    m_Authenticated = false;
    m_Underage = false;
}

Ref<SocialLocalUser> SocialLocalUser::New()
{
    Ref<SocialLocalUser> user = brenic::New<SocialLocalUser>();
    user->Ctor();
    return user;
}

// Takes the percentage and the completed flag independently: 100 percent with false is kept just
// so, and no range is enforced.
void SocialAchievement::Ctor(Text id, double percent, bool completed, bool hidden,
                             System::DateTime lastReportedDate)
{
    m_Id = id;
    m_PercentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

void SocialAchievement::Ctor(Text id, double percent)
{
    // Zero ticks is the earliest date, printed as 0001-01-01 00:00:00, and serves as the date of
    // an achievement that has no report yet. A percentage of 100 passed here still leaves the
    // completed flag false.
    Ctor(id, percent, false, false, System::DateTime::FromTicks(0, System::DateTime::kUnspecified));
}

// Passes through the two-argument form to the full one, so a default achievement is incomplete,
// visible and dated at zero ticks.
void SocialAchievement::Ctor()
{
    Ctor(Strings::FromUtf8(kDefaultAchievementID), 0.0);
}

Ref<SocialAchievement> SocialAchievement::New(Text id, double percent, bool completed, bool hidden,
                                              System::DateTime lastReportedDate)
{
    Ref<SocialAchievement> achievement = brenic::New<SocialAchievement>();
    achievement->Ctor(id, percent, completed, hidden, lastReportedDate);
    return achievement;
}

// The order is ID, percentage, completed, hidden, date. A default achievement therefore ends in
// "False - False - 0001-01-01 00:00:00".
Text SocialAchievement::ToString()
{
    RecordText text;
    text.Add(m_Id).Separate(kSeparator).Add(m_PercentCompleted).Separate(kSeparator).Add(m_Completed);
    text.Separate(kSeparator).Add(m_Hidden).Separate(kSeparator).Add(m_LastReportedDate);
    return text.Finish();
}

// The picture is stored as given and can be replaced afterwards through SetImage, which suits the
// game centre's way of sending pictures in a separate call.
void SocialAchievementDescription::Ctor(Text id, Text title, Ref<Texture2D> image, Text achievedDescription,
                                        Text unachievedDescription, bool hidden, int32_t points)
{
    m_Id = id;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

Ref<SocialAchievementDescription> SocialAchievementDescription::New(Text id, Text title, Ref<Texture2D> image,
                                                                    Text achievedDescription,
                                                                    Text unachievedDescription, bool hidden,
                                                                    int32_t points)
{
    Ref<SocialAchievementDescription> description = brenic::New<SocialAchievementDescription>();
    description->Ctor(id, title, image, achievedDescription, unachievedDescription, hidden, points);
    return description;
}

// Here the points come before the hidden flag, the reverse of the order in which the Ctor takes
// them. The points are widened to 64 bits to pick the integer overload of Add. The picture is not
// printed.
Text SocialAchievementDescription::ToString()
{
    RecordText text;
    text.Add(m_Id).Separate(kSeparator).Add(m_Title).Separate(kSeparator).Add(m_AchievedDescription);
    text.Separate(kSeparator).Add(m_UnachievedDescription).Separate(kSeparator).Add(int64_t(m_Points));
    text.Separate(kSeparator).Add(m_Hidden);
    return text.Finish();
}

// Value and formatted text are stored side by side without a check that they agree, and the date
// keeps whatever kind it came with.
void SocialScore::Ctor(Text leaderboardID, int64_t value, Text userID, System::DateTime date,
                       Text formattedValue, int32_t rank)
{
    m_LeaderboardId = leaderboardID;
    m_Value = value;
    m_UserId = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

void SocialScore::Ctor(Text leaderboardID, int64_t value)
{
    // Rank -1 marks a score that has no place yet. The date is the current time, unlike the zero
    // date of a new achievement. The formatted text is the fixed "0", whatever the value is: a
    // value of 500 still has "0" there until a full record takes its place.
    Ctor(leaderboardID, value, Strings::FromUtf8(kDefaultUserID), System::DateTime::get_Now(),
         Strings::FromUtf8(kDefaultFormattedValue), -1);
}

// The user ID comes before the date and the formatted text after it. Both are strings, so swapping
// them would compile without complaint; GcScoreData::ToScore relies on this order.
Ref<SocialScore> SocialScore::New(Text leaderboardID, int64_t value, Text userID, System::DateTime date,
                                  Text formattedValue, int32_t rank)
{
    Ref<SocialScore> score = brenic::New<SocialScore>();
    score->Ctor(leaderboardID, value, userID, date, formattedValue, rank);
    return score;
}

// Uses labels instead of separators. A score made with the short Ctor for board "b" and value 7
// starts "Rank: -1 Value: 7 Leaderboard: b Player: 0 Date: ". The formatted text is not printed.
Text SocialScore::ToString()
{
    RecordText text;
    text.Label("Rank: ").Add(int64_t(m_Rank)).Label(" Value: ").Add(m_Value);
    text.Label(" Leaderboard: ").Add(m_LeaderboardId).Label(" Player: ").Add(m_UserId);
    text.Label(" Date: ").Add(m_Date);
    return text.Finish();
}

// Leaves no reference field null: texts get the placeholder, arrays start empty and the local
// score is a real object, so a leaderboard can be read or printed before its scores have loaded.
void SocialLeaderboard::Ctor()
{
    m_Id = Strings::FromUtf8(kPlaceholder);
    // Starts at 1 and asks for 10 entries; ranks are counted from 1, not 0.
    m_Range = SocialRange::New(1, 10);
    m_UserScope = 0;
    m_TimeScope = kAllTimeScope;
    m_Loading = false;
    // Built in two steps because the New above wants all six values, while the short Ctor fills in
    // the rank of -1, the current time and the other defaults.
    Ref<SocialScore> localScore = brenic::New<SocialScore>();
    localScore->Ctor(Strings::FromUtf8(kPlaceholder), 0);
    m_LocalUserScore = localScore;
    m_MaxRange = 0;
    m_Scores = brenic::NewArrayOf<Ref<SocialScore>>(0);
    m_Title = Strings::FromUtf8(kPlaceholder);
    m_UserIds = brenic::NewArrayOf<Text>(0);
}

Ref<SocialLeaderboard> SocialLeaderboard::New()
{
    Ref<SocialLeaderboard> board = brenic::New<SocialLeaderboard>();
    board->Ctor();
    return board;
}

// A new leaderboard reads "ID: unset Title: unset Loading: False Range from: 1 Range count: 10 Max
// range: 0 Scores: 0 User scope: 0 Time scope: 2 User filter: 0". The local user's score does not
// appear.
Text SocialLeaderboard::ToString()
{
    RecordText text;
    text.Label("ID: ").Add(m_Id).Label(" Title: ").Add(m_Title).Label(" Loading: ").Add(m_Loading);
    text.Label(" Range from: ")
        .Add(int64_t(m_Range.m_From))
        .Label(" Range count: ")
        .Add(int64_t(m_Range.m_Count));
    // The limit is widened to 64 bits, so a large unsigned value cannot turn negative. Scores and
    // the user filter are given as lengths, which keeps the line short however many entries there
    // are.
    text.Label(" Max range: ")
        .Add(int64_t(m_MaxRange))
        .Label(" Scores: ")
        .Add(int64_t(brenic::LengthOf(m_Scores.GetObject())));
    text.Label(" User scope: ").Add(int64_t(m_UserScope)).Label(" Time scope: ").Add(int64_t(m_TimeScope));
    text.Label(" User filter: ").Add(int64_t(brenic::LengthOf(m_UserIds.GetObject())));
    return text.Finish();
}
} // namespace PlimoEngine::SocialPlatforms

using namespace PlimoEngine::SocialPlatforms;

// The member names and the order of the constructor's parameter types are what managed code sees
// of this class; the quoted names are not checked by the compiler.
PLIMO_DESCRIBE(SocialUserProfile, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialUserProfile")
{
    d.Field("m_UserName", &SocialUserProfile::m_UserName);
    d.Field("m_Id", &SocialUserProfile::m_Id);
    d.Field("m_IsFriend", &SocialUserProfile::m_IsFriend);
    d.Field("m_State", &SocialUserProfile::m_State);
    d.Field("m_Image", &SocialUserProfile::m_Image);
    // Ctor is overloaded, so its address alone would be ambiguous; the cast selects one overload.
    // Both are registered under the same name and differ just in their parameters.
    d.Method(".ctor", static_cast<void (SocialUserProfile::*)()>(&SocialUserProfile::Ctor));
    d.Method(".ctor",
             static_cast<void (SocialUserProfile::*)(Text, Text, bool, int32_t, Ref<PlimoEngine::Texture2D>)>(
                 &SocialUserProfile::Ctor));
    d.Method("ToString", &SocialUserProfile::ToString);
    d.Method("get_userName", &SocialUserProfile::get_userName);
    d.Method("get_id", &SocialUserProfile::get_id);
    d.Method("get_isFriend", &SocialUserProfile::get_isFriend);
    d.Method("get_state", &SocialUserProfile::get_state);
    d.Method("get_image", &SocialUserProfile::get_image);
    // These setters change a profile after its construction, for instance when its picture arrives
    // later than its name.
    d.Method("SetUserName", &SocialUserProfile::SetUserName);
    d.Method("SetUserID", &SocialUserProfile::SetUserID);
    d.Method("SetImage", &SocialUserProfile::SetImage);
}

// Lists just what this class adds; the name, ID, state and picture are described with
// SocialUserProfile, its base.
PLIMO_DESCRIBE(SocialLocalUser, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialLocalUser")
{
    d.Field("m_Friends", &SocialLocalUser::m_Friends);
    d.Field("m_Authenticated", &SocialLocalUser::m_Authenticated);
    d.Field("m_Underage", &SocialLocalUser::m_Underage);
    d.Method(".ctor", static_cast<void (SocialLocalUser::*)()>(&SocialLocalUser::Ctor));
    d.Method("get_friends", &SocialLocalUser::get_friends);
    d.Method("get_authenticated", &SocialLocalUser::get_authenticated);
    d.Method("get_underage", &SocialLocalUser::get_underage);
    d.Method("SetFriends", &SocialLocalUser::SetFriends);
    d.Method("SetAuthenticated", &SocialLocalUser::SetAuthenticated);
    d.Method("SetUnderage", &SocialLocalUser::SetUnderage);
}

PLIMO_DESCRIBE(SocialAchievement, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialAchievement")
{
    d.Field("m_Completed", &SocialAchievement::m_Completed);
    d.Field("m_Hidden", &SocialAchievement::m_Hidden);
    d.Field("m_LastReportedDate", &SocialAchievement::m_LastReportedDate);
    d.Field("m_Id", &SocialAchievement::m_Id);
    d.Field("m_PercentCompleted", &SocialAchievement::m_PercentCompleted);
    // Three constructors share the name, told apart by their parameter types: the full one, ID
    // with percentage, and none.
    d.Method(".ctor", static_cast<void (SocialAchievement::*)(Text, double, bool, bool, System::DateTime)>(
                          &SocialAchievement::Ctor));
    d.Method(".ctor", static_cast<void (SocialAchievement::*)(Text, double)>(&SocialAchievement::Ctor));
    d.Method(".ctor", static_cast<void (SocialAchievement::*)()>(&SocialAchievement::Ctor));
    d.Method("ToString", &SocialAchievement::ToString);
    d.Method("get_id", &SocialAchievement::get_id);
    // The ID and the percentage are the two values with a described setter, being the ones a
    // caller supplies in a progress report; the flags and the date have getters alone.
    d.Method("set_id", &SocialAchievement::set_id);
    d.Method("get_percentCompleted", &SocialAchievement::get_percentCompleted);
    d.Method("set_percentCompleted", &SocialAchievement::set_percentCompleted);
    d.Method("get_completed", &SocialAchievement::get_completed);
    d.Method("get_hidden", &SocialAchievement::get_hidden);
    d.Method("get_lastReportedDate", &SocialAchievement::get_lastReportedDate);
}

PLIMO_DESCRIBE(SocialAchievementDescription, kPlimoEngineImage, "PlimoEngine.SocialPlatforms",
               "SocialAchievementDescription")
{
    d.Field("m_Title", &SocialAchievementDescription::m_Title);
    d.Field("m_Image", &SocialAchievementDescription::m_Image);
    d.Field("m_AchievedDescription", &SocialAchievementDescription::m_AchievedDescription);
    d.Field("m_UnachievedDescription", &SocialAchievementDescription::m_UnachievedDescription);
    d.Field("m_Hidden", &SocialAchievementDescription::m_Hidden);
    d.Field("m_Points", &SocialAchievementDescription::m_Points);
    d.Field("m_Id", &SocialAchievementDescription::m_Id);
    // The Ctor is not overloaded here, so its address needs no cast.
    d.Method(".ctor", &SocialAchievementDescription::Ctor);
    d.Method("ToString", &SocialAchievementDescription::ToString);
    d.Method("get_id", &SocialAchievementDescription::get_id);
    d.Method("get_title", &SocialAchievementDescription::get_title);
    d.Method("get_image", &SocialAchievementDescription::get_image);
    d.Method("get_achievedDescription", &SocialAchievementDescription::get_achievedDescription);
    d.Method("get_unachievedDescription", &SocialAchievementDescription::get_unachievedDescription);
    d.Method("get_hidden", &SocialAchievementDescription::get_hidden);
    d.Method("get_points", &SocialAchievementDescription::get_points);
    d.Method("SetImage", &SocialAchievementDescription::SetImage);
}

// Has getters but no setters: a changed score is a new object, which is how GcLeaderboard delivers
// it.
PLIMO_DESCRIBE(SocialScore, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialScore")
{
    d.Field("m_Date", &SocialScore::m_Date);
    d.Field("m_FormattedValue", &SocialScore::m_FormattedValue);
    d.Field("m_UserId", &SocialScore::m_UserId);
    d.Field("m_Rank", &SocialScore::m_Rank);
    d.Field("m_LeaderboardId", &SocialScore::m_LeaderboardId);
    d.Field("m_Value", &SocialScore::m_Value);
    d.Method(".ctor",
             static_cast<void (SocialScore::*)(Text, int64_t, Text, System::DateTime, Text, int32_t)>(
                 &SocialScore::Ctor));
    d.Method(".ctor", static_cast<void (SocialScore::*)(Text, int64_t)>(&SocialScore::Ctor));
    d.Method("ToString", &SocialScore::ToString);
    d.Method("get_leaderboardID", &SocialScore::get_leaderboardID);
    d.Method("get_value", &SocialScore::get_value);
    d.Method("get_userID", &SocialScore::get_userID);
    d.Method("get_date", &SocialScore::get_date);
    d.Method("get_formattedValue", &SocialScore::get_formattedValue);
    d.Method("get_rank", &SocialScore::get_rank);
}

// Described as a value type: a leaderboard holds its range inside itself, not through a reference.
PLIMO_DESCRIBE_VALUE_TYPE(SocialRange, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialRange")
{
    d.Field("m_From", &SocialRange::m_From);
    d.Field("m_Count", &SocialRange::m_Count);
    d.Method(".ctor", &SocialRange::Ctor);
}

// The four values that describe a score request; results such as scores and title are not part of
// the interface.
PLIMO_DESCRIBE_INTERFACE(ILeaderboard, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "ILeaderboard")
{
    d.Method("get_id", &ILeaderboard::get_id);
    d.Method("get_userScope", &ILeaderboard::get_userScope);
    d.Method("get_range", &ILeaderboard::get_range);
    d.Method("get_timeScope", &ILeaderboard::get_timeScope);
}

PLIMO_DESCRIBE(SocialLeaderboard, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "SocialLeaderboard")
{
    // Links the class to the interface described above, which is the type the service's LoadScores
    // and IsLeaderboardLoading accept.
    d.Implements<ILeaderboard>();
    d.Field("m_Loading", &SocialLeaderboard::m_Loading);
    d.Field("m_LocalUserScore", &SocialLeaderboard::m_LocalUserScore);
    d.Field("m_MaxRange", &SocialLeaderboard::m_MaxRange);
    d.Field("m_Scores", &SocialLeaderboard::m_Scores);
    d.Field("m_Title", &SocialLeaderboard::m_Title);
    d.Field("m_UserIds", &SocialLeaderboard::m_UserIds);
    d.Field("m_Id", &SocialLeaderboard::m_Id);
    d.Field("m_UserScope", &SocialLeaderboard::m_UserScope);
    d.Field("m_Range", &SocialLeaderboard::m_Range);
    d.Field("m_TimeScope", &SocialLeaderboard::m_TimeScope);
    d.Method(".ctor", &SocialLeaderboard::Ctor);
    d.Method("ToString", &SocialLeaderboard::ToString);
    d.Method("get_id", &SocialLeaderboard::get_id);
    d.Method("set_id", &SocialLeaderboard::set_id);
    d.Method("get_userScope", &SocialLeaderboard::get_userScope);
    d.Method("set_userScope", &SocialLeaderboard::set_userScope);
    d.Method("get_range", &SocialLeaderboard::get_range);
    d.Method("set_range", &SocialLeaderboard::set_range);
    d.Method("get_timeScope", &SocialLeaderboard::get_timeScope);
    d.Method("set_timeScope", &SocialLeaderboard::set_timeScope);
    // Sets the user IDs whose number ToString prints as the user filter.
    d.Method("SetUserFilter", &SocialLeaderboard::SetUserFilter);
    d.Method("get_loading", &SocialLeaderboard::get_loading);
    d.Method("get_localUserScore", &SocialLeaderboard::get_localUserScore);
    d.Method("get_maxRange", &SocialLeaderboard::get_maxRange);
    d.Method("get_scores", &SocialLeaderboard::get_scores);
    d.Method("get_title", &SocialLeaderboard::get_title);
    // GcLeaderboard fills the leaderboard through these four setters as the native answers come
    // in.
    d.Method("SetLocalUserScore", &SocialLeaderboard::SetLocalUserScore);
    d.Method("SetMaxRange", &SocialLeaderboard::SetMaxRange);
    d.Method("SetScores", &SocialLeaderboard::SetScores);
    d.Method("SetTitle", &SocialLeaderboard::SetTitle);
}
