/*
 * Checks the advertising identifier request and the application info cache, both of which depend
 * on global state. The request tests pass a tag through the callback's user data and then look at
 * what was recorded, without waiting, so they also require the callback to run before the request
 * returns. The cache tests swap the registered source and the bundle path, and put them back at
 * the end so that later tests are not affected.
 */
#include "Platform/AdvertisingIdentifier/AdvertisingIdentifier.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/FileSystem/ApplicationInfo/AdvertisingIdentifierRequest.h"
#include "Runtime/FileSystem/ApplicationInfo/ApplicationInfoCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Holds copies of the strings, so a record stays usable after the callback's references have
// ended.
struct Call
{
    int tag;
    std::string identifier;
    bool tracking;
    std::string error;
};

// One list for the whole process; a test has to clear it before counting calls.
std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

void Record(void* userData, const core::string& identifier, bool trackingEnabled, const core::string& error)
{
    Calls().push_back(Call{static_cast<int>(reinterpret_cast<intptr_t>(userData)), identifier.c_str(),
                           trackingEnabled, error.c_str()});
}

// The number travels as a pointer value that is never dereferenced; Record turns it back.
void* Tag(int tag)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(tag));
}

TEST(AdvertisingIdentifier, LinuxGivesNoIdentifierAndNoTracking)
{
    // Starts as true so that the check below proves the call wrote false.
    bool tracking = true;
    EXPECT_EQ(GetAdvertisingIdentifier(&tracking), nullptr);
    EXPECT_FALSE(tracking);
}

TEST(AdvertisingIdentifierRequest, EachRequestCallsItsOwnCallbackOnce)
{
    AdvertisingIdentifierRequest* request = GetAdvertisingIdentifierRequest();
    ASSERT_NE(request, nullptr);
    Calls().clear();
    EXPECT_TRUE(RequestAdvertisingIdentifier(*request, &Record, Tag(1)));
    EXPECT_TRUE(RequestAdvertisingIdentifier(*request, &Record, Tag(2)));
    // An assertion rather than an expectation, because the indexing below needs both calls to be
    // there.
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].tag, 1);
    EXPECT_EQ(Calls()[1].tag, 2);
    for (const Call& call : Calls())
    {
        EXPECT_EQ(call.identifier, "");
        EXPECT_FALSE(call.tracking);
        EXPECT_EQ(call.error, "");
    }
    EXPECT_TRUE(request->GetIdentifier().empty());
    EXPECT_FALSE(request->IsTrackingEnabled());
}

TEST(AdvertisingIdentifierRequest, ConcurrentRequestsEachCallTheirCallbackOnce)
{
    AdvertisingIdentifierRequest request;
    std::mutex mutex;
    std::vector<int> seen;
    struct Context
    {
        std::mutex* mutex;
        std::vector<int>* seen;
        int tag;
    };
    // Captures nothing, so it can be passed as a plain function pointer; the shared state comes in
    // through the user data.
    auto callback = [](void* userData, const core::string&, bool, const core::string&)
    {
        Context* context = static_cast<Context*>(userData);
        std::lock_guard<std::mutex> lock(*context->mutex);
        context->seen->push_back(context->tag);
    };
    auto run = [&](int first)
    {
        for (int i = 0; i < 50; ++i)
        {
            // Lives on this iteration's stack, which is only valid because the callback has
            // finished when Request returns.
            Context context{&mutex, &seen, first + i};
            request.Request(callback, &context);
            // The callback ran before the request returned.
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_NE(std::find(seen.begin(), seen.end(), first + i), seen.end());
        }
    };
    // The two threads use tags 1000 to 1049 and 0 to 49, so 100 distinct tags are expected and a
    // repeat means a callback ran twice.
    std::thread other(run, 1000);
    run(0);
    other.join();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), 100u);
    // std::unique only finds neighbours, hence the sort; it returns the end when nothing was
    // repeated.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(ApplicationInfoCache, DefaultsComeFromTheBundleAndStayOnceAsked)
{
    SetApplicationInfoSource(nullptr);
    const char* previous = GetBundlePath();
    // Copied into a string so that the path can be restored at the end, with empty standing for
    // null.
    const std::string kept = previous != nullptr ? previous : "";
    SetBundlePath("/games/Marrow Tide.app");
    ApplicationInfoCache cache;
    // The name comes from the last part of the bundle path, with ".app" dropped and the space
    // turned into a hyphen.
    EXPECT_EQ(std::string(cache.GetBundleIdentifier().c_str()), "com.plimo3d.Marrow-Tide");
    EXPECT_EQ(std::string(cache.GetBundleVersion().c_str()), "1.0");
    EXPECT_EQ(cache.GetInstallMode(), 0);
    EXPECT_EQ(std::string(cache.GetStoreName().c_str()), "");

    // Values already asked for are kept.
    const ApplicationInfoSource later = {"com.example.later", "9.9", nullptr, 1};
    // Registered after the first query, so the same cache must still give the old identifier.
    SetApplicationInfoSource(&later);
    EXPECT_EQ(std::string(cache.GetBundleIdentifier().c_str()), "com.plimo3d.Marrow-Tide");
    SetApplicationInfoSource(nullptr);
    SetBundlePath(kept.empty() ? nullptr : kept.c_str());
}

TEST(ApplicationInfoCache, RegisteredSourceFillsTheRecord)
{
    struct Case
    {
        ApplicationInfoSource source;
        const char* version;
        const char* store;
    };
    // The version falls back from the second field to the third when it is null, and to "1.0" when
    // both are empty. Only the install mode 1 gives a store name; 0 and -1 give none.
    const Case cases[] = {
        {{"com.example.game", "2.1", "210", 1}, "2.1", "Apple Store"},
        {{"com.example.game", nullptr, "210", 0}, "210", ""},
        {{"com.example.game", "", "", -1}, "1.0", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetApplicationInfoSource(&c.source);
        // A new cache for each case, since one that has answered keeps its values.
        ApplicationInfoCache cache;
        EXPECT_EQ(std::string(cache.GetBundleIdentifier().c_str()), "com.example.game");
        EXPECT_EQ(std::string(cache.GetBundleVersion().c_str()), c.version);
        EXPECT_EQ(std::string(cache.GetStoreName().c_str()), c.store);
    }
    // The source points into the local cases, so it is unregistered before they go out of scope.
    SetApplicationInfoSource(nullptr);
    EXPECT_NE(GetApplicationInfoCache(), nullptr);
}
} // namespace
