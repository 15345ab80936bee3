/*
 * Turns the game centre's flat records into social record objects and copies two of them to and
 * from a native form with UTF-8 strings. Flags arrive as integers, dates as seconds since 1970 and
 * scores as two 32-bit halves; the To... methods decode these while building the social record.
 * For the native form, ToNative allocates the strings, FromNative makes managed copies and leaves
 * the native ones alone, and CleanUpNative frees them, so clean-up comes last. The descriptions at
 * the end bind the field and method names to the C++ members.
 */
#include "Managed/PlimoEngine/Social/GameCenterRecords.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

using brenic::Ref;
using brenic::Strings;
typedef Ref<System::String> Text;

namespace PlimoEngine::SocialPlatforms::GameCenter
{
namespace
{
// Given to each converted profile, because the native record has no field for the user's state.
const int32_t kUnknownUserState = 3;

// The caller owns the result and releases it with FreeNative. The extra byte holds the terminator:
// a three-letter ASCII text takes 4 bytes. An empty text still gets a one-byte buffer, so it stays
// distinct from null.
char* NativeCopy(Text text)
{
    if (!text)
        return nullptr;
    const core::string utf8 = Strings::ToUtf8(text);
    char* copy = static_cast<char*>(AllocateWithLabel(utf8.size() + 1, 1, kMemDefault));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

// Leaves the native buffer with its owner; a null pointer comes back as a null text, not an empty
// one.
Text ManagedCopy(const char* text)
{
    return text != nullptr ? Strings::FromUtf8(text) : nullptr;
}

// Takes the pointer by reference and nulls it, so a second clean-up of the same record does
// nothing. The label must match the one NativeCopy allocates with.
void FreeNative(char*& text)
{
    if (text != nullptr)
        FreeWithLabel(text, kMemDefault);
    text = nullptr;
}
} // namespace

System::DateTime EpochPlusSeconds(int32_t seconds)
{
    const int64_t epoch =
        System::DateTime::FromDate(1970, 1, 1, 0, 0, 0, System::DateTime::kUnspecified).get_Ticks();
    // A tick is 100 nanoseconds, hence 10,000,000 per second. The seconds are widened before the
    // multiplication, since 32 bits would overflow from 215 seconds on. For example, 86400 gives
    // 1970-01-02 00:00:00, and a negative count gives a time before 1970.
    return System::DateTime::FromTicks(epoch + int64_t(seconds) * 10000000, System::DateTime::kUnspecified);
}

Ref<SocialUserProfile> GcUserProfileData::ToUserProfile()
{
    return SocialUserProfile::New(userName, userID, isFriend == 1, kUnknownUserState, image);
}

void GcUserProfileData::StoreInArray(Ref<Profiles>& array, int32_t number)
{
    // A null array takes the same path as a bad index, so a record that comes before the array
    // exists is logged and dropped. With a length of 3, the indexes 0 to 2 are stored and 3 is
    // refused.
    if (array && number >= 0 && number < array->GetLength())
    {
        (*array)[number] = ToUserProfile();
        return;
    }
    Debug::Log(
        Strings::FromUtf8("A player record came with an index outside the player list; it is left out."));
}

Ref<SocialAchievementDescription> GcAchievementDescriptionData::ToAchievementDescription()
{
    // Any nonzero m_Hidden counts as hidden, unlike isFriend above, where 2 would mean false.
    return SocialAchievementDescription::New(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                             m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Ref<SocialAchievement> GcAchievementData::ToAchievement()
{
    // The completed flag is taken as delivered and is not worked out from the percentage.
    return SocialAchievement::New(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                  EpochPlusSeconds(m_LastReportedDate));
}

// Overwrites the string pointer without freeing its former value, so a record that is used again
// has to go through CleanUpNative first.
void GcAchievementData::ToNative(GcAchievementDataNative& native) const
{
    native.m_Identifier = NativeCopy(m_Identifier);
    native.m_PercentCompleted = m_PercentCompleted;
    native.m_Completed = m_Completed;
    native.m_Hidden = m_Hidden;
    native.m_LastReportedDate = m_LastReportedDate;
}

// The result shares no memory with the native record, which can be cleaned up as soon as this
// returns.
GcAchievementData GcAchievementData::FromNative(const GcAchievementDataNative& native)
{
    GcAchievementData data;
    data.m_Identifier = ManagedCopy(native.m_Identifier);
    data.m_PercentCompleted = native.m_PercentCompleted;
    data.m_Completed = native.m_Completed;
    data.m_Hidden = native.m_Hidden;
    data.m_LastReportedDate = native.m_LastReportedDate;
    return data;
}

void GcAchievementData::CleanUpNative(GcAchievementDataNative& native)
{
    FreeNative(native.m_Identifier);
}

Ref<SocialScore> GcScoreData::ToScore()
{
    // The low half is unsigned and so adds without sign extension. High 1 and low 5 give
    // 4294967301; high -1 and low 4294967295 give -1. Multiplying instead of shifting keeps a
    // negative high half well defined in older C++ standards too.
    const int64_t value = int64_t(m_ValueHigh) * (int64_t(1) << 32) + int64_t(m_ValueLow);
    return SocialScore::New(m_Category, value, m_PlayerID, EpochPlusSeconds(m_Date), m_FormattedValue,
                            m_Rank);
}

// Makes up to three allocations, one for each non-null string, and CleanUpNative has to free the
// same three. A string field added here must be added there as well.
void GcScoreData::ToNative(GcScoreDataNative& native) const
{
    native.m_Category = NativeCopy(m_Category);
    native.m_ValueLow = m_ValueLow;
    native.m_ValueHigh = m_ValueHigh;
    native.m_Date = m_Date;
    native.m_FormattedValue = NativeCopy(m_FormattedValue);
    native.m_PlayerID = NativeCopy(m_PlayerID);
    native.m_Rank = m_Rank;
}

GcScoreData GcScoreData::FromNative(const GcScoreDataNative& native)
{
    GcScoreData data;
    data.m_Category = ManagedCopy(native.m_Category);
    data.m_ValueLow = native.m_ValueLow;
    data.m_ValueHigh = native.m_ValueHigh;
    data.m_Date = native.m_Date;
    data.m_FormattedValue = ManagedCopy(native.m_FormattedValue);
    data.m_PlayerID = ManagedCopy(native.m_PlayerID);
    data.m_Rank = native.m_Rank;
    return data;
}

void GcScoreData::CleanUpNative(GcScoreDataNative& native)
{
    FreeNative(native.m_Category);
    FreeNative(native.m_FormattedValue);
    FreeNative(native.m_PlayerID);
}
} // namespace PlimoEngine::SocialPlatforms::GameCenter

using namespace PlimoEngine::SocialPlatforms::GameCenter;

// The quoted names are what the runtime knows the members by, so they have to stay in step with
// the managed type even if a C++ member is renamed.
PLIMO_DESCRIBE_VALUE_TYPE(GcUserProfileData, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter",
                          "GcUserProfileData")
{
    d.Field("userName", &GcUserProfileData::userName);
    d.Field("userID", &GcUserProfileData::userID);
    d.Field("isFriend", &GcUserProfileData::isFriend);
    d.Field("image", &GcUserProfileData::image);
    d.Method("ToUserProfile", &GcUserProfileData::ToUserProfile);
    d.Method("StoreInArray", &GcUserProfileData::StoreInArray);
}

PLIMO_DESCRIBE_VALUE_TYPE(GcAchievementDescriptionData, kPlimoEngineImage,
                          "PlimoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")
{
    d.Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier);
    d.Field("m_Title", &GcAchievementDescriptionData::m_Title);
    d.Field("m_Image", &GcAchievementDescriptionData::m_Image);
    d.Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription);
    d.Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription);
    d.Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden);
    d.Field("m_Points", &GcAchievementDescriptionData::m_Points);
    d.Method("ToAchievementDescription", &GcAchievementDescriptionData::ToAchievementDescription);
}

// The native copying helpers are left out of this description and of the score's; they are called
// from C++ directly.
PLIMO_DESCRIBE_VALUE_TYPE(GcAchievementData, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter",
                          "GcAchievementData")
{
    d.Field("m_Identifier", &GcAchievementData::m_Identifier);
    d.Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted);
    d.Field("m_Completed", &GcAchievementData::m_Completed);
    d.Field("m_Hidden", &GcAchievementData::m_Hidden);
    d.Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
    d.Method("ToAchievement", &GcAchievementData::ToAchievement);
}

PLIMO_DESCRIBE_VALUE_TYPE(GcScoreData, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter",
                          "GcScoreData")
{
    d.Field("m_Category", &GcScoreData::m_Category);
    d.Field("m_ValueLow", &GcScoreData::m_ValueLow);
    d.Field("m_ValueHigh", &GcScoreData::m_ValueHigh);
    d.Field("m_Date", &GcScoreData::m_Date);
    d.Field("m_FormattedValue", &GcScoreData::m_FormattedValue);
    d.Field("m_PlayerID", &GcScoreData::m_PlayerID);
    d.Field("m_Rank", &GcScoreData::m_Rank);
    d.Method("ToScore", &GcScoreData::ToScore);
}
