/*
 * Checks NotificationCenter by registering plain function callbacks and looking at what they leave
 * behind. Hear logs each notification's name in the Observer it was registered with, so the log
 * sizes tell who was called, while KeepUserInfo stores the user information pointer in a
 * file-level variable. Each test makes its own center, so no registration carries over to the
 * next.
 */
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uikit;

namespace
{
struct Observer
{
    std::vector<std::string> heard;
    NotificationCenter* center = nullptr;
    // When set, Hear unregisters this observer while the post is still running. It needs center to
    // be set too, as Hear uses that without a check.
    Observer* removeOnHearing = nullptr;
};

void Hear(void* observer, const Notification& notification)
{
    Observer* self = static_cast<Observer*>(observer);
    self->heard.push_back(notification.name);
    if (self->removeOnHearing != nullptr)
        self->center->RemoveObserver(self->removeOnHearing);
}
} // namespace

TEST(NotificationCenter, ObserversHearTheirNameFromTheirSender)
{
    NotificationCenter center;
    Observer any;
    Observer onlyFromA;
    int a = 0;
    int b = 0;
    // With no sender given, any hears kName from everyone: the first and third posts, so 2.
    // onlyFromA hears just the third, so 1.
    center.AddObserver(&any, "kName", &Hear);
    center.AddObserver(&onlyFromA, "kName", &Hear, &a);
    center.Post("kName", &b);
    center.Post("kOther", &a);
    center.Post("kName", &a);
    EXPECT_EQ(any.heard.size(), 2u);
    EXPECT_EQ(onlyFromA.heard.size(), 1u);

    center.RemoveObserver(&any, "kName");
    EXPECT_FALSE(center.IsObserving(&any, "kName"));
    center.Post("kName", &a);
    EXPECT_EQ(any.heard.size(), 2u);
    // Removing what was never added is harmless.
    center.RemoveObserver(&any);
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter center;
    Observer first;
    Observer second;
    // first is registered before second, so the removal comes before second would be called.
    first.center = &center;
    first.removeOnHearing = &second;
    center.AddObserver(&first, "kName", &Hear);
    center.AddObserver(&second, "kName", &Hear);
    center.Post("kName", nullptr);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());
}

namespace
{
const PropertyList* g_UserInfo = nullptr;
void KeepUserInfo(void*, const Notification& notification)
{
    g_UserInfo = notification.userInfo;
}
} // namespace

TEST(NotificationCenter, UserInformationReachesTheObserver)
{
    NotificationCenter center;
    int observer = 0;
    PropertyList info;
    info.AddString(PropertyList::kRoot, "url", "plimo://x");
    center.AddObserver(&observer, "kName", &KeepUserInfo);
    center.Post("kName", nullptr, &info);
    ASSERT_EQ(g_UserInfo, &info);
    EXPECT_STREQ(g_UserInfo->GetString("url"), "plimo://x");
}
