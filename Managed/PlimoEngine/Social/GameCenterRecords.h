#pragma once

#include "Managed/PlimoEngine/Social/SocialRecords.h"

#include <cstdint>

// The plain records in which the game centre's native side delivers its results, and their conversion
// to the social records.

namespace PlimoEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    PLIMO_VALUE_TYPE(GcUserProfileData)
public:
    // A friend only for 1.
    brenic::Ref<SocialUserProfile> ToUserProfile();
    // Stores the converted profile at the index; an index outside the array is logged and ignored.
    void StoreInArray(brenic::Ref<Profiles>& array, int32_t number);

    brenic::Ref<System::String> userName;
    brenic::Ref<System::String> userID;
    int32_t isFriend;
    brenic::Ref<Texture2D> image;
};

struct GcAchievementDescriptionData
{
    PLIMO_VALUE_TYPE(GcAchievementDescriptionData)
public:
    brenic::Ref<SocialAchievementDescription> ToAchievementDescription();

    brenic::Ref<System::String> m_Identifier;
    brenic::Ref<System::String> m_Title;
    brenic::Ref<Texture2D> m_Image;
    brenic::Ref<System::String> m_AchievedDescription;
    brenic::Ref<System::String> m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

// The native forms of the two records that hold no texture: strings as UTF-8 copies of their own.
struct GcAchievementDataNative
{
    char* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreDataNative
{
    char* m_Category;
    uint32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    char* m_FormattedValue;
    char* m_PlayerID;
    int32_t m_Rank;
};

struct GcAchievementData
{
    PLIMO_VALUE_TYPE(GcAchievementData)
public:
    // The date is the 1970 epoch, of no time-zone kind, plus the seconds.
    brenic::Ref<SocialAchievement> ToAchievement();
    // Each string a new copy that CleanUpNative frees; null stays null.
    void ToNative(GcAchievementDataNative& native) const;
    static GcAchievementData FromNative(const GcAchievementDataNative& native);
    static void CleanUpNative(GcAchievementDataNative& native);

    brenic::Ref<System::String> m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreData
{
    PLIMO_VALUE_TYPE(GcScoreData)
public:
    // The value is the high word (signed) times 2^32 plus the low word.
    brenic::Ref<SocialScore> ToScore();
    void ToNative(GcScoreDataNative& native) const;
    static GcScoreData FromNative(const GcScoreDataNative& native);
    static void CleanUpNative(GcScoreDataNative& native);

    brenic::Ref<System::String> m_Category;
    uint32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    brenic::Ref<System::String> m_FormattedValue;
    brenic::Ref<System::String> m_PlayerID;
    int32_t m_Rank;
};

// 1970-01-01 00:00:00 of no time-zone kind plus the seconds.
System::DateTime EpochPlusSeconds(int32_t seconds);
} // namespace PlimoEngine::SocialPlatforms::GameCenter
