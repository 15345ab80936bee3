/*
 * Exercises how sprites and atlases meet through their tags, with a recording function standing in
 * for game code. Sprites enter by PostLoad, which either binds them to a registered atlas or
 * leaves them waiting under each of their tags. Update then passes the waiting tags to the request
 * function, and RegisterAtlas binds the sprites that wait for that atlas's tag. The fixture and
 * the file-level request state are reset before each case, because the manager comes from a global
 * accessor and outlives a single test. Cases set the answer before calling Update, since that is
 * when it is read.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Sprites/Tests/TestSpriteAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SpriteTesting::KeyOf;
using SpriteTesting::SpriteAtlas;

namespace
{
// What game code was asked for, and how it answers.
std::vector<std::string> s_Requested;
AtlasRequestResult s_Answer = AtlasRequestResult::kAnswered;

// The tag is recorded before the answer is given, so a tag that ends a pass still appears in
// s_Requested.
AtlasRequestResult RecordRequest(const char* tag)
{
    s_Requested.push_back(tag);
    return s_Answer;
}

// Counts the callbacks that reach a renderer. The link is built from this object, and putting it
// into a sprite's renderer list is what connects the two.
class RecordingRenderer final : public SpriteRendererUser
{
public:
    void RefreshSpriteRenderer() override { ++refreshes; }
    void ForgetSprite() override { ++forgotten; }
    int refreshes = 0;
    int forgotten = 0;
    SpriteRendererLink link{*this};
};

// A fresh manager per case, the test atlas class's access and a recording listener.
class SpriteAtlasManagerTest : public ::testing::Test
{
protected:
    // The null check comes first because ASSERT_NE leaves SetUp at once, before the manager is
    // used. Clear drops tags and IDs that an earlier case may have left behind.
    void SetUp() override
    {
        ASSERT_NE(GetSpriteAtlasManager(), nullptr);
        s_Requested.clear();
        s_Answer = AtlasRequestResult::kAnswered;
        SpriteAtlasManager::SetRequestFunction(&RecordRequest);
        manager = GetSpriteAtlasManager();
        manager->Clear();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the test atlases go while the access
        // member still exists.
        for (Object* object : objects)
            Object::DestroyAndFree(object);
        manager->Clear();
        SpriteAtlasManager::SetRequestFunction(nullptr);
    }

    // Creates the sprite without loading it: nothing waits in the manager until the case calls
    // PostLoad, so tags and key are in place by then. The key selects the packed data in an atlas,
    // so cases that need a match pass the same number to AddPacked.
    Sprite* NewSprite(const char* name, std::initializer_list<const char*> tags, int64_t key = 1)
    {
        auto* sprite = static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
        sprite->SetName(name);
        for (const char* tag : tags)
            sprite->GetAtlasTags().push_back(core::string(tag));
        sprite->SetRenderDataKey(KeyOf(key));
        objects.push_back(sprite);
        return sprite;
    }
    SpriteAtlas* NewAtlas(const char* tag)
    {
        SpriteAtlas* atlas = SpriteAtlas::Make(tag);
        objects.push_back(atlas);
        return atlas;
    }
    void Destroy(Object* object)
    {
        // Taken off the list first, or TearDown would destroy it a second time. The object must
        // have come from NewSprite or NewAtlas: erasing the end iterator is undefined.
        objects.erase(std::find(objects.begin(), objects.end(), object));
        Object::DestroyAndFree(object);
    }
    // An unknown tag and an empty list both give an empty vector; a case that must tell them apart
    // asks the manager directly.
    std::vector<int> Pending(const char* tag) const
    {
        const dynamic_array<int>* ids = manager->FindPendingSprites(tag);
        return ids != nullptr ? std::vector<int>(ids->begin(), ids->end()) : std::vector<int>();
    }
    std::vector<int> Atlases(const char* tag) const
    {
        const SpriteAtlasManager::AtlasIDs* ids = manager->FindAtlases(tag);
        return ids != nullptr ? std::vector<int>(ids->begin(), ids->end()) : std::vector<int>();
    }

    SpriteTesting::ScopedTestAtlasAccess access;
    SpriteAtlasManager* manager = nullptr;
    std::vector<Object*> objects;
};

TEST_F(SpriteAtlasManagerTest, EachNewTagIsRequestedOnceAndLaterSpritesJoinTheWaitingList)
{
    Sprite* first = NewSprite("first", {"ui", "icons"});
    Sprite* second = NewSprite("second", {"ui"});
    first->PostLoad(kPostLoadFromFile);
    second->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(std::vector<int>({first->GetInstanceID(), second->GetInstanceID()}), Pending("ui"));
    EXPECT_EQ(std::vector<int>({first->GetInstanceID()}), Pending("icons"));
    EXPECT_TRUE(s_Requested.empty()) << "requests wait for the frame step";

    manager->Update();
    EXPECT_EQ(std::vector<std::string>({"icons", "ui"}), s_Requested) << "sorted by their bytes";
    EXPECT_TRUE(manager->GetRequests().empty());

    // A third sprite of a requested tag waits without a new request.
    NewSprite("third", {"ui"})->PostLoad(kPostLoadFromFile);
    manager->Update();
    EXPECT_EQ(2u, s_Requested.size());
    EXPECT_EQ(3u, Pending("ui").size());
}

TEST_F(SpriteAtlasManagerTest, WithoutAListenerTheFirstTagIsWarnedAboutOncePerPass)
{
    s_Answer = AtlasRequestResult::kNoListener;
    LogCapture log;
    // "hud" sorts before "ui", so it is the first one asked for although the sprite names it
    // second.
    NewSprite("a", {"ui", "hud"})->PostLoad(kPostLoadFromFile);
    manager->Update();
    // The second Update has no newly pending tag, so it neither asks nor warns again; the count of
    // one below depends on that.
    manager->Update();
    EXPECT_EQ(1, log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while hud requested."));
    EXPECT_EQ(0, log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while ui requested."));
    EXPECT_EQ(std::vector<std::string>({"hud"}), s_Requested) << "processing stops at the first unanswered tag";
    EXPECT_EQ(2u, manager->GetRequests().size()) << "the list stays";

    // A new pending tag starts a new pass from the first tag of the whole list.
    s_Answer = AtlasRequestResult::kAnswered;
    NewSprite("b", {"cards"})->PostLoad(kPostLoadFromFile);
    manager->Update();
    // The leading "hud" is from the unanswered pass. The new pass then runs over the sorted list
    // of three: cards, hud, ui.
    EXPECT_EQ(std::vector<std::string>({"hud", "cards", "hud", "ui"}), s_Requested);
    EXPECT_TRUE(manager->GetRequests().empty());
}

TEST_F(SpriteAtlasManagerTest, AThrowingListenerStopsThePassAndKeepsTheList)
{
    s_Answer = AtlasRequestResult::kThrew;
    LogCapture log;
    NewSprite("a", {"ui", "hud"})->PostLoad(kPostLoadFromFile);
    manager->Update();
    EXPECT_EQ(std::vector<std::string>({"hud"}), s_Requested);
    EXPECT_EQ(2u, manager->GetRequests().size());
    // A throwing listener did exist, so the warning about nobody listening must not appear.
    EXPECT_EQ(0, log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while hud requested."));
    manager->Update();
    EXPECT_EQ(1u, s_Requested.size()) << "no new pass until another tag is pending";
}

TEST_F(SpriteAtlasManagerTest, RegisteringBindsWaitingSpritesAndRefreshesTheirRenderers)
{
    Sprite* waiting = NewSprite("hero", {"ui"}, 7);
    Sprite* gone = NewSprite("gone", {"ui"});
    waiting->PostLoad(kPostLoadFromFile);
    gone->PostLoad(kPostLoadFromFile);
    RecordingRenderer renderer;
    waiting->GetRenderers().PushBack(renderer.link);
    // Its ID is still in the waiting list, so registering the atlas has to pass over an ID that no
    // longer resolves.
    Destroy(gone);

    SpriteAtlas* atlas = NewAtlas("ui");
    // Key 7 matches the waiting sprite's key, which is why this data reaches it.
    SpriteRenderData& packed = atlas->AddPacked(7);
    packed.texture.SetInstanceID(4242);
    packed.textureRect = Rectf(32, 64, 16, 8);
    // The rotation sits above the two lowest bits: 3 << 2 stores 12, and GetSpritePackingRotation
    // gives back 3.
    packed.settingsRaw = 3 << 2;
    // Cleared here so that finding both flags set later proves that the binding set them.
    waiting->GetRenderData().materialChanged = waiting->GetRenderData().geometryChanged = false;
    waiting->GetRenderData().atlasRectOffset = Vector2f(5, 6);

    manager->RegisterAtlas(atlas->GetInstanceID());
    EXPECT_EQ(atlas->GetInstanceID(), waiting->GetSpriteAtlasID());
    EXPECT_EQ(1, renderer.refreshes);
    const SpriteRenderData& bound = waiting->GetRenderData();
    EXPECT_EQ(4242, bound.texture.GetInstanceID()) << "the sprite draws from the atlas page";
    EXPECT_EQ(32.0f, bound.textureRect.x);
    EXPECT_EQ(3u, GetSpritePackingRotation(bound));
    EXPECT_EQ(5.0f, bound.atlasRectOffset.x) << "the atlas offset is the sprite's own";
    EXPECT_TRUE(bound.materialChanged && bound.geometryChanged);
    EXPECT_TRUE(Pending("ui").empty());

    // A later sprite of the tag finds the atlas at once; the same atlas again stays one entry.
    Sprite* later = NewSprite("later", {"ui"}, 99);
    later->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(atlas->GetInstanceID(), later->GetSpriteAtlasID());
    EXPECT_EQ(0, later->GetRenderData().texture.GetInstanceID()) << "no packed copy: the sprite keeps its own";
    manager->RegisterAtlas(atlas->GetInstanceID());
    EXPECT_EQ(std::vector<int>({atlas->GetInstanceID()}), Atlases("ui"));

    // Nothing, a dead ID or an object of another class registers nothing.
    const size_t tags = manager->GetAtlasTagCount();
    manager->RegisterAtlas(0);
    // A live object, but a sprite: the ID resolves and is still turned down for its class.
    manager->RegisterAtlas(waiting->GetInstanceID());
    manager->RegisterAtlas(123456789);
    EXPECT_EQ(tags, manager->GetAtlasTagCount());
}

TEST_F(SpriteAtlasManagerTest, TwoAtlasesOfOneTagGiveTheLowerIDWithAWarning)
{
    SpriteAtlas* first = NewAtlas("ui");
    SpriteAtlas* second = NewAtlas("ui");
    // Registered in reverse order of creation, and compared through min and max, so the expected
    // order rests on the IDs alone and not on which atlas came first.
    manager->RegisterAtlas(second->GetInstanceID());
    manager->RegisterAtlas(first->GetInstanceID());
    const int lower = std::min(first->GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(std::vector<int>({lower, std::max(first->GetInstanceID(), second->GetInstanceID())}), Atlases("ui"));

    LogCapture log;
    Sprite* sprite = NewSprite("hero", {"ui"});
    sprite->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(lower, sprite->GetSpriteAtlasID());
    EXPECT_EQ(1, log.Count("Sprite hero matches more than one atlases (ui,ui,). Default to first atlas."));
}

TEST_F(SpriteAtlasManagerTest, ASpriteWaitingUnderTwoTagsIsBoundAgainByTheSecondAtlas)
{
    Sprite* sprite = NewSprite("hero", {"ui", "hud"});
    sprite->PostLoad(kPostLoadFromFile);
    SpriteAtlas* ui = NewAtlas("ui");
    SpriteAtlas* hud = NewAtlas("hud");
    // Binding through "ui" does not end the wait under "hud", so the later registration replaces
    // the atlas: the last one registered wins.
    manager->RegisterAtlas(ui->GetInstanceID());
    EXPECT_EQ(ui->GetInstanceID(), sprite->GetSpriteAtlasID());
    manager->RegisterAtlas(hud->GetInstanceID());
    EXPECT_EQ(hud->GetInstanceID(), sprite->GetSpriteAtlasID());
}

TEST_F(SpriteAtlasManagerTest, DeadAtlasesAreRemovedByTheNextUpdate)
{
    SpriteAtlas* atlas = NewAtlas("ui");
    manager->RegisterAtlas(atlas->GetInstanceID());
    Destroy(atlas);
    EXPECT_EQ(1u, Atlases("ui").size()) << "kept until a lookup meets it";

    Sprite* sprite = NewSprite("hero", {"ui"});
    sprite->PostLoad(kPostLoadFromFile);
    // The lookup finds the stored ID but no object behind it, so the sprite is treated as
    // unmatched and waits as if no atlas were registered.
    EXPECT_EQ(0, sprite->GetSpriteAtlasID()) << "a dead atlas never reaches a sprite";
    EXPECT_EQ(std::vector<int>({sprite->GetInstanceID()}), Pending("ui"));
    manager->Update();
    EXPECT_TRUE(Atlases("ui").empty());
    EXPECT_EQ(nullptr, manager->FindAtlases("ui")) << "the tag goes with its last atlas";
}

TEST_F(SpriteAtlasManagerTest, LoadingWithoutLookupOrTagsLeavesTheManagerAlone)
{
    // No tags: never queued, whatever the mode.
    Sprite* untagged = NewSprite("plain", {});
    untagged->PostLoad(kPostLoadFromFile);
    // Mode bit 4 does not ask the manager, but a stored atlas that resolves is honoured.
    Sprite* cloned = NewSprite("clone", {"ui"}, 3);
    cloned->PostLoad(kPostLoadCloned);
    EXPECT_TRUE(Pending("ui").empty());
    manager->Update();
    EXPECT_TRUE(s_Requested.empty());

    SpriteAtlas* atlas = NewAtlas("ui");
    atlas->AddPacked(3).texture.SetInstanceID(77);
    cloned->SetSpriteAtlas(atlas->GetInstanceID());
    // Reset after the atlas is set, so the 77 below can only have been copied in by PostLoad,
    // through key 3.
    cloned->GetRenderData().texture.SetInstanceID(0);
    cloned->PostLoad(kPostLoadCloned);
    EXPECT_EQ(77, cloned->GetRenderData().texture.GetInstanceID());
}

// The empty string and "~" mark the maps' buckets: neither is stored.
TEST_F(SpriteAtlasManagerTest, TheBucketMarkersAreNoTags)
{
    NewSprite("odd", {"", "~"})->PostLoad(kPostLoadFromFile);
    manager->Update();
    EXPECT_TRUE(s_Requested.empty());
    manager->RegisterAtlas(NewAtlas("~")->GetInstanceID());
    manager->RegisterAtlas(NewAtlas("")->GetInstanceID());
    EXPECT_EQ(nullptr, manager->FindAtlases("~"));
}
} // namespace
