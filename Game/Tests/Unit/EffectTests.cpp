#include "Game/Core/TypedOperations.h"
#include "Game/Effects/ArcProjectile.h"
#include "Game/Effects/Debris.h"
#include "Game/Effects/FadingDecal.h"
#include "Game/Effects/FlipbookEffect.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/Effects/PulseHighlight.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Effects/TimedEffect.h"
#include "Game/Effects/TimedSoundEffect.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Pooled effects, projectiles, debris and decals; the flipbook; sprite quads and their pulse. Prefabs stand
// inactive in the scene, as a scene's prefab copies do, so that only what is spawned runs.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameEffectTests
{
// Counts the arrivals of both kinds of projectile.
class ArrivalLog : public System::Object
{
    PLIMO_CLASS(ArrivalLog, System::Object)
public:
    void OnStraight(Ref<M::StraightProjectile> projectile)
    {
        ++straight;
        lastFrame = PE::Time::get_frameCount();
        last = projectile;
    }
    void OnArc(Ref<M::ArcProjectile> projectile)
    {
        ++arcs;
        lastFrame = PE::Time::get_frameCount();
        landedAt = projectile->get_Position();
    }
    int32_t straight;
    int32_t arcs;
    int32_t lastFrame;
    Ref<M::StraightProjectile> last;
    Vector3 landedAt;
};

Ref<PE::AnimationCurve> Line(float from, float to)
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, from, to - from, to - from);
    (*keys)[1].Ctor(1, to, to - from, to - from);
    return PE::AnimationCurve::New(keys);
}

bool Near(Vector3 a, Vector3 b)
{
    return Vector3::Distance(a, b) < 1e-4f;
}

struct EffectScene
{
    brenic::HeldRefs<PE::GameObject> made;
    EffectScene() { Object("Pool")->AddComponent<M::ObjectPool>(); }
    ~EffectScene()
    {
        // Spawned copies are found again, active or back in the pool.
        for (Ref<PE::GameObject> object : made)
            if (M::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    template <typename T>
    Ref<T> Prefab(const char* name)
    {
        Ref<PE::GameObject> owner = Object(name);
        owner->SetActive(false);
        return owner->AddComponent<T>();
    }
    template <typename T>
    Ref<T> Keep(Ref<T> spawned)
    {
        made.push_back(spawned->get_gameObject());
        return spawned;
    }
};

// A material with the two flipbook slots, as the effect shader's material has.
Ref<PE::Material> FlipbookMaterial()
{
    ::Material* material = ::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0);
    for (const char* name : {M::FlipbookEffect::kCurrentFrameTexture, M::FlipbookEffect::kNextFrameTexture})
        material->GetSavedProperties().GetOrCreateTexEnv(PE::Shader::PropertyToID(brenic::Strings::FromUtf8(name)));
    return Ref<PE::Material>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(material)));
}

Vector4f ScaleAndOffset(Ref<PE::Material> material, const char* name)
{
    return static_cast<::Material*>(material->GetNativeObject())
        ->GetTextureScaleAndOffset(PE::Shader::PropertyToID(brenic::Strings::FromUtf8(name)));
}

float Blend(Ref<PE::Material> material)
{
    return static_cast<::Material*>(material->GetNativeObject())
        ->GetFloat(PE::Shader::PropertyToID(brenic::Strings::FromUtf8(M::FlipbookEffect::kBlendAmount)));
}

TEST(PooledEffect, DespawnedObjectsGoBackDetachedAndInactiveAndTheNextSpawnReusesThem)
{
    EffectScene scene;
    Ref<M::TimedEffect> prefab = scene.Prefab<M::TimedEffect>("Flash");
    prefab->lifetime = 10;
    Ref<PE::GameObject> parent = scene.Object("Parent");
    parent->get_transform()->set_position(Vector3::New(5, 0, 0));

    Ref<M::PooledEffect> first = scene.Keep(M::PooledEffect::SpawnUnder(
        Ref<M::PooledEffect>(prefab), parent->get_transform(), Vector3::New(1, 2, 3), PE::Quaternion::get_identity()));
    EXPECT_TRUE(brenic::IsInstanceOf(first.GetObject(), brenic::ClassOf<M::TimedEffect>()));
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(first->get_Parent(), parent->get_transform());
    EXPECT_TRUE(Near(first->get_Position(), Vector3::New(1, 2, 3))) << "the world position is kept";
    EXPECT_TRUE(Near(first->get_LocalPosition(), Vector3::New(-4, 2, 3)));

    M::PooledEffect::Despawn(first);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(first->get_Parent()) << "none detaches";
    EXPECT_TRUE(Near(first->get_Position(), Vector3::New(1, 2, 3)));

    Ref<M::PooledEffect> again = M::PooledEffect::SpawnUnder(Ref<M::PooledEffect>(prefab), nullptr,
                                                             Vector3::New(0, 1, 0), PE::Quaternion::get_identity());
    EXPECT_EQ(again, first) << "the pool hands the same object out again";
    EXPECT_FALSE(again->get_Parent()) << "no parent leaves it at the root";
    EXPECT_TRUE(Near(again->get_Position(), Vector3::New(0, 1, 0)));
}

// Lifetimes in frames of 0.02 s: the clock restarts when the pool activates the effect again.
TEST(TimedEffect, ItGoesBackAfterItsLifetimeAndEachReuseStartsItsClockAgain)
{
    EffectScene scene;
    for (float lifetime : {0.0f, 0.05f})
    {
        // Copies keep the lifetime they were made with: a prefab of each.
        Ref<M::TimedEffect> prefab = scene.Prefab<M::TimedEffect>(lifetime == 0 ? "Spark" : "Glow");
        prefab->lifetime = lifetime;
        for (int round = 0; round < 2; ++round)
        {
            Ref<M::PooledEffect> spark = scene.Keep(
                M::PooledEffect::Spawn(Ref<M::PooledEffect>(prefab), Vector3::get_zero(), PE::Quaternion::get_identity()));
            int frames = 0;
            while (spark->get_gameObject()->get_activeSelf() && frames < 10)
            {
                RunFrames(1);
                ++frames;
            }
            EXPECT_EQ(frames, lifetime == 0 ? 1 : 3) << lifetime << " round " << round;
        }
    }
}

TEST(TimedSoundEffect, EachUsePlaysAtAPitchBetweenPointEightAndOnePointOne)
{
    EffectScene scene;
    Ref<M::TimedSoundEffect> prefab = scene.Prefab<M::TimedSoundEffect>("Thud");
    prefab->audioSource = prefab->get_gameObject()->AddComponent<PE::AudioSource>();
    prefab->lifetime = 0;
    std::vector<float> pitches;
    for (int i = 0; i < 12; ++i)
    {
        Ref<M::TimedSoundEffect> thud = brenic::CastClass<M::TimedSoundEffect>(scene.Keep(
            M::PooledEffect::Spawn(Ref<M::PooledEffect>(prefab), Vector3::get_zero(), PE::Quaternion::get_identity())));
        pitches.push_back(static_cast<::AudioSource*>(thud->audioSource->GetNativeObject())->GetPitch());
        RunFrames(1);
        EXPECT_FALSE(thud->get_gameObject()->get_activeSelf());
    }
    for (float pitch : pitches)
    {
        EXPECT_GE(pitch, 0.8f);
        EXPECT_LE(pitch, 1.1f);
    }
    EXPECT_NE(pitches.front(), pitches.back());
}

// 1 unit at 30 a second: a step of 0.6, then the 0.4 left, never past the target; the projectile stays
// where it arrived, active, for its handler.
TEST(StraightProjectile, ItStopsExactlyAtItsTargetAndStaysForItsHandler)
{
    EffectScene scene;
    Ref<M::StraightProjectile> prefab = scene.Prefab<M::StraightProjectile>("Bolt");
    prefab->speed = 30;
    Ref<ArrivalLog> log = brenic::New<ArrivalLog>();
    Ref<M::StraightProjectile> bolt =
        scene.Keep(M::StraightProjectile::Launch(prefab, Vector3::New(0, 1, 0), Vector3::New(0, 1, 1)));
    bolt->get_gameObject()->SetActive(true);
    bolt->add_Arrived(brenic::NewDelegate<M::StraightProjectile::ProjectileHandler>(
        Ref<System::Object>(log), brenic::FindMethod(brenic::ClassOf<ArrivalLog>(), "OnStraight", 1)));
    RunFrames(1);
    EXPECT_NEAR(bolt->get_Position().z, 0.6f, 1e-5f);
    EXPECT_EQ(log->straight, 0);
    RunFrames(3);
    EXPECT_EQ(log->straight, 1);
    EXPECT_EQ(log->last, bolt);
    EXPECT_TRUE(Near(bolt->get_Position(), Vector3::New(0, 1, 1)));
    EXPECT_TRUE(bolt->get_gameObject()->get_activeSelf());
}

TEST(ArcProjectile, TheControlPointRisesAQuarterOfTheDistanceAboveTheMidpoint)
{
    EffectScene scene;
    Ref<M::ArcProjectile> prefab = scene.Prefab<M::ArcProjectile>("Shell");
    prefab->speed = 4;
    EXPECT_EQ(prefab->arcHeight, 0.25f);
    Ref<M::ArcProjectile> shell = scene.Keep(
        M::ArcProjectile::Launch(prefab, Vector3::New(0, 0, 0), PE::Quaternion::get_identity(), Vector3::New(8, 0, 0)));
    EXPECT_TRUE(Near(shell->get_Curve()->p1, Vector3::New(4, 2, 0)));
    EXPECT_TRUE(Near(shell->get_Curve()->p2, Vector3::New(8, 0, 0)));
    EXPECT_FLOAT_EQ(shell->get_Duration(), 2);
}

// At its own spot the flight takes no time: the first update reports the arrival and hands the shell back.
// A flight of 0.125 s is on its target after seven frames (its last step stops there, not past it) and
// reports the arrival on the eighth.
TEST(ArcProjectile, ItArrivesWhereItWasAimedReportsItAndGoesBackToThePool)
{
    EffectScene scene;
    Ref<M::ArcProjectile> prefab = scene.Prefab<M::ArcProjectile>("Shell");
    prefab->speed = 8;
    prefab->spinSpeed = 90;
    struct Case
    {
        Vector3 target;
        int framesToArrive;
    };
    for (const Case& c : {Case{Vector3::New(0, 0, 0), 1}, Case{Vector3::New(0, 0, 1), 8}})
    {
        Ref<ArrivalLog> log = brenic::New<ArrivalLog>();
        Ref<M::ArcProjectile> shell = scene.Keep(
            M::ArcProjectile::Launch(prefab, Vector3::New(0, 0, 0), PE::Quaternion::get_identity(), c.target));
        shell->get_gameObject()->SetActive(true);
        shell->add_Arrived(brenic::NewDelegate<M::ArcProjectile::ProjectileHandler>(
            Ref<System::Object>(log), brenic::FindMethod(brenic::ClassOf<ArrivalLog>(), "OnArc", 1)));
        int frames = 0;
        while (log->arcs == 0 && frames < 20)
        {
            RunFrames(1);
            ++frames;
            if (log->arcs == 0 && c.framesToArrive > 1 && frames == 2)
                EXPECT_GT(shell->get_Position().y, 0.0f) << "on the arc, above the straight line";
        }
        EXPECT_EQ(frames, c.framesToArrive) << c.target.z;
        EXPECT_EQ(log->arcs, 1);
        EXPECT_TRUE(Near(log->landedAt, c.target));
        EXPECT_FALSE(shell->get_gameObject()->get_activeSelf());
    }
}

TEST(Debris, ItFallsUnderGravityAndGoesBackOnceAtOrBelowItsFloor)
{
    EffectScene scene;
    Ref<M::Debris> prefab = scene.Prefab<M::Debris>("Casing");
    prefab->get_gameObject()->AddComponent<PE::MeshFilter>();
    prefab->launchSpeed = M::FloatRange::New(5, 5);
    prefab->gravity = Vector3::New(0, -10, 0);
    prefab->floorHeight = 1;
    Ref<PE::Mesh> mesh = PE::Mesh::New();

    Ref<M::Debris> below = scene.Keep(M::SpawnPooled(prefab, Vector3::New(0, 0.5f, 0), PE::Quaternion::get_identity()));
    below->Launch(mesh, Vector3::get_up());
    RunFrames(1);
    EXPECT_FALSE(below->get_gameObject()->get_activeSelf()) << "below the floor it goes back at once";
    EXPECT_TRUE(Near(below->get_Position(), Vector3::New(0, 0.5f, 0))) << "without moving";

    Ref<M::Debris> thrown = scene.Keep(M::SpawnPooled(prefab, Vector3::New(0, 2, 0), PE::Quaternion::get_identity()));
    EXPECT_EQ(thrown, below) << "the pool's spare";
    thrown->Launch(mesh, Vector3::get_up());
    EXPECT_EQ(thrown->meshFilter->get_sharedMesh(), mesh);
    EXPECT_TRUE(Near(thrown->get_Velocity(), Vector3::New(0, 5, 0)));
    RunFrames(1);
    // Gravity first, then the step: 5 - 0.2 = 4.8 up, times 0.02.
    EXPECT_TRUE(Near(thrown->get_Velocity(), Vector3::New(0, 4.8f, 0)));
    EXPECT_NEAR(thrown->get_Position().y, 2.096f, 1e-4f);
    int frames = 1;
    while (thrown->get_gameObject()->get_activeSelf() && frames < 200)
    {
        RunFrames(1);
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_LE(thrown->get_Position().y, 1.0f);
}

// Whatever colours the mesh had, the decal writes white with the alpha: the texture keeps its colours.
TEST(FadingDecal, ItGrowsAndFadesAlongItsCurvesThenHidesAndGoesBack)
{
    EffectScene scene;
    Ref<PE::GameObject> owner = scene.Object("Scorch");
    owner->SetActive(false);
    Ref<PE::MeshFilter> filter = owner->AddComponent<PE::MeshFilter>();
    Ref<PE::Mesh> shape = PE::Mesh::New();
    Ref<brenic::Array<Vector3>> corners = brenic::NewArrayOf<Vector3>(3);
    shape->set_vertices(corners);
    Ref<brenic::Array<PE::Color>> red = brenic::NewArrayOf<PE::Color>(3);
    for (int32_t i = 0; i < 3; ++i)
        (*red)[i] = PE::Color::New(1, 0, 0, 1);
    shape->set_colors(red);
    filter->set_sharedMesh(shape);
    Ref<M::FadingDecal> decal = owner->AddComponent<M::FadingDecal>();
    decal->meshFilter = filter;
    decal->meshRenderer = owner->AddComponent<PE::MeshRenderer>();
    decal->duration = 0.1f;
    decal->scaleCurve = Line(1, 3);
    decal->alphaCurve = Line(1, 0);
    decal->rollRange = M::FloatRange::New(0, 0);
    decal->despawnAtEnd = true;
    decal->playOnEnable = true;
    owner->SetActive(true);

    Ref<PE::Mesh> own = filter->get_mesh();
    EXPECT_NE(own, shape) << "its own instance";
    EXPECT_TRUE(decal->meshRenderer->get_enabled());
    RunFrames(2);
    // After 0.04 of 0.1 s: scale 1.8, alpha 0.6, every channel else 1.
    EXPECT_NEAR(decal->get_LocalScale().x, 1.8f, 1e-4f);
    Ref<brenic::Array<PE::Color>> shown = own->get_colors();
    ASSERT_EQ(shown->GetLength(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*shown)[i].r, 1);
        EXPECT_EQ((*shown)[i].g, 1);
        EXPECT_EQ((*shown)[i].b, 1);
        EXPECT_NEAR((*shown)[i].a, 0.6f, 1e-4f);
    }
    RunFrames(3);
    EXPECT_FALSE(decal->meshRenderer->get_enabled());
    EXPECT_FALSE(owner->get_activeSelf()) << "despawned at its end";

    // Back from the pool it plays again from the start.
    Ref<M::FadingDecal> again = M::SpawnPooled(decal, Vector3::get_zero(), PE::Quaternion::get_identity());
    EXPECT_EQ(again, decal);
    EXPECT_TRUE(decal->meshRenderer->get_enabled());
    EXPECT_NEAR(decal->get_LocalScale().x, 1.0f, 1e-4f);
}

struct Flipbook : EffectScene
{
    Flipbook(int32_t columns, int32_t rows)
    {
        Ref<PE::GameObject> owner = Object("Smoke");
        owner->SetActive(false);
        effect = owner->AddComponent<M::FlipbookEffect>();
        effect->sheetRenderer = owner->AddComponent<PE::MeshRenderer>();
        effect->sheetRenderer->set_sharedMaterial(FlipbookMaterial());
        effect->columns = columns;
        effect->rows = rows;
        effect->duration = 1;
        owner->SetActive(true);
    }
    Ref<M::FlipbookEffect> effect;
};

// A 4 x 2 sheet: cells a quarter wide and half high; frame i's x offset is i quarters, not wrapped.
TEST(FlipbookEffect, AFourByTwoSheetCrossFadesFrameIntoFrameAndStaysOnItsLast)
{
    Flipbook book(4, 2);
    RunFrames(1);
    Ref<PE::Material> material = book.effect->get_Material();
    ASSERT_TRUE(material);
    EXPECT_EQ(book.effect->get_LastFrame(), 7);
    const Vector4f scale = ScaleAndOffset(material, M::FlipbookEffect::kNextFrameTexture);
    EXPECT_FLOAT_EQ(scale.x, 0.25f);
    EXPECT_FLOAT_EQ(scale.y, 0.5f);

    book.effect->SetProgress(0.5f);
    EXPECT_EQ(book.effect->get_Frame(), 3);
    EXPECT_FLOAT_EQ(Blend(material), 0.5f);
    Vector4f current = ScaleAndOffset(material, M::FlipbookEffect::kCurrentFrameTexture);
    Vector4f next = ScaleAndOffset(material, M::FlipbookEffect::kNextFrameTexture);
    EXPECT_FLOAT_EQ(current.z, 0.75f);
    EXPECT_FLOAT_EQ(current.w, 0.0f);
    EXPECT_FLOAT_EQ(next.z, 1.0f);
    EXPECT_FLOAT_EQ(next.w, 0.5f);
    book.effect->SetFrame(5);
    current = ScaleAndOffset(material, M::FlipbookEffect::kCurrentFrameTexture);
    EXPECT_FLOAT_EQ(current.z, 1.25f);
    EXPECT_FLOAT_EQ(current.w, 0.5f);
    EXPECT_EQ(Blend(material), 0.0f);

    RunFrames(60);
    EXPECT_EQ(book.effect->get_Frame(), 7) << "it stays on its last frame";
    EXPECT_TRUE(book.effect->get_gameObject()->get_activeSelf());
}

// One cell, and a grid that scene data left empty, which plays as one cell with a warning.
TEST(FlipbookEffect, ASingleCellSheetKeepsBlendZeroAndAnEmptyGridPlaysAsOneCell)
{
    for (int32_t columns : {1, 0})
    {
        LogCapture log;
        Flipbook book(columns, 1);
        for (int i = 0; i < 60; ++i)
        {
            RunFrames(1);
            ASSERT_EQ(Blend(book.effect->get_Material()), 0.0f) << columns << " frame " << i;
            ASSERT_EQ(book.effect->get_Frame(), 0);
        }
        EXPECT_EQ(book.effect->get_LastFrame(), 0);
        int warnings = 0;
        for (const LogCapture::Entry& entry : log.Entries())
            warnings += entry.message.find("fewer than one column or row") != std::string::npos;
        EXPECT_EQ(warnings, columns == 0 ? 1 : 0);
    }
}

TEST(FlipbookEffect, ASpawnKeepsItsWorldPoseUnderTheParentAndNoneLeavesItAtTheRoot)
{
    Flipbook book(2, 2);
    book.effect->get_gameObject()->SetActive(false);
    Ref<PE::GameObject> parent = book.Object("Body");
    parent->get_transform()->set_position(Vector3::New(0, 0, 4));
    for (bool under : {true, false})
    {
        Ref<M::FlipbookEffect> copy = book.Keep(M::FlipbookEffect::Spawn(
            book.effect, Vector3::New(1, 0, 0), PE::Quaternion::get_identity(), under ? parent->get_transform() : nullptr));
        EXPECT_TRUE(Near(copy->get_Position(), Vector3::New(1, 0, 0)));
        EXPECT_EQ(M::Exists(copy->get_Parent()), under);
    }
}

struct Sprite : EffectScene
{
    Sprite()
    {
        sprite = M::QuadSprite::CreateNew(Object("Marks")->get_transform(), 2);
        made.push_back(sprite->get_gameObject());
        sprite->grid = M::SpriteGrid::New(4, 2);
    }
    std::vector<float> Uvs()
    {
        std::vector<float> values;
        Ref<brenic::Array<PE::Vector2>> uvs = sprite->get_Mesh()->get_uv();
        for (int32_t i = 0; i < uvs->GetLength(); ++i)
            values.insert(values.end(), {(*uvs)[i].x, (*uvs)[i].y});
        return values;
    }
    // Marks the texture coordinates so that a later patch of them shows.
    void MarkUvs()
    {
        Ref<brenic::Array<PE::Vector2>> marked = brenic::NewArrayOf<PE::Vector2>(4);
        sprite->get_Mesh()->set_uv(marked);
    }
    Ref<M::QuadSprite> sprite;
};

TEST(QuadSprite, AFrameSetBeforeStartBuildsTheMeshWhichStartThenKeeps)
{
    Sprite s;
    EXPECT_STREQ(brenic::Strings::ToUtf8(s.sprite->get_gameObject()->get_name()).c_str(), M::QuadSprite::kNewObjectName);
    EXPECT_TRUE(M::Exists(s.sprite->get_Renderer()));
    EXPECT_FALSE(s.sprite->get_Mesh()) << "nothing is built before it is needed";
    s.sprite->SetFrame(5);
    Ref<PE::Mesh> built = s.sprite->get_Mesh();
    ASSERT_TRUE(built);
    EXPECT_EQ(s.sprite->GetComponent<PE::MeshFilter>()->get_sharedMesh(), built);
    // Column 1, row 1 of 4 x 2.
    EXPECT_EQ(s.Uvs(), (std::vector<float>{0.25f, 0.5f, 0.25f, 1, 0.5f, 1, 0.5f, 0.5f}));
    Ref<brenic::Array<Vector3>> vertices = built->get_vertices();
    EXPECT_TRUE(Near((*vertices)[0], Vector3::New(-1, 0, -1)));
    EXPECT_TRUE(Near((*vertices)[2], Vector3::New(1, 0, 1)));
    RunFrames(1);
    EXPECT_EQ(s.sprite->get_Mesh(), built);
}

// Each setter patches only its own attribute; the same frame patches nothing; one colour array throughout.
TEST(QuadSprite, SettersPatchOnlyTheirAttributeAndTheSameFrameNothing)
{
    Sprite s;
    s.sprite->SetFrame(1);
    Ref<brenic::Array<PE::Color>> colors = s.sprite->get_VertexColors();
    s.MarkUvs();
    s.sprite->SetFrame(1);
    s.sprite->SetSize(4);
    s.sprite->SetColor(PE::Color::New(0, 1, 0, 0.5f));
    EXPECT_EQ(s.Uvs(), std::vector<float>(8, 0.0f)) << "no setter but the frame's touches the coordinates";
    EXPECT_TRUE(Near((*s.sprite->get_Mesh()->get_vertices())[1], Vector3::New(-2, 0, 2)));
    EXPECT_EQ((*s.sprite->get_Mesh()->get_colors())[3].g, 1);
    EXPECT_EQ((*s.sprite->get_Mesh()->get_colors())[3].a, 0.5f);
    s.sprite->SetColor();
    EXPECT_EQ(s.sprite->get_VertexColors(), colors) << "the colour array is made once";
    EXPECT_EQ((*s.sprite->get_Mesh()->get_colors())[0].r, 1);
    s.sprite->SetFrame(2);
    EXPECT_EQ(s.Uvs()[0], 0.5f);
}

TEST(QuadSprite, RebuildAfterTheMeshWasDestroyedMakesANewOneOfTheStoredValues)
{
    Sprite s;
    s.sprite->SetFrame(6);
    s.sprite->SetColor(PE::Color::New(0, 0, 1, 1));
    PE::Object::DestroyImmediate(s.sprite->get_Mesh());
    s.sprite->Rebuild();
    Ref<PE::Mesh> rebuilt = s.sprite->get_Mesh();
    ASSERT_TRUE(M::Exists(rebuilt));
    EXPECT_EQ(s.sprite->GetComponent<PE::MeshFilter>()->get_sharedMesh(), rebuilt);
    EXPECT_EQ(s.Uvs(), (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 0.75f, 1, 0.75f, 0.5f}));
    EXPECT_EQ((*rebuilt->get_colors())[2].b, 1);
    EXPECT_EQ((*rebuilt->get_colors())[2].r, 0);
    EXPECT_TRUE(Near((*rebuilt->get_vertices())[3], Vector3::New(1, 0, -1)));

    // A grid scene data left empty shows the whole sheet.
    s.sprite->grid = M::SpriteGrid::New(0, 2);
    s.sprite->SetFrame(0);
    s.sprite->Rebuild();
    EXPECT_EQ(s.Uvs(), (std::vector<float>{0, 0, 0, 1, 1, 1, 1, 0}));
}

struct Pulse : Sprite
{
    Pulse()
    {
        highlight = Object("Highlighter")->AddComponent<M::PulseHighlight>();
        highlight->scaleCurve = Line(2, 1);
        highlight->colorCurve = Line(0.25f, 1);
        highlight->duration = 0.04f;
        sprite->SetColor(PE::Color::New(0, 0, 0, 1));
    }
    Ref<M::PulseHighlight> highlight;
};

// Begin blends from the full colour towards the faded one, each frame from the faded one towards the
// full: the curve's 0.25 at start is mostly full, its 0.5 halfway is half faded.
TEST(PulseHighlight, BeginAndEachFrameBlendInOppositeDirectionsAndThePulseEndsOnTime)
{
    Pulse p;
    p.highlight->Begin(nullptr);
    EXPECT_FALSE(p.highlight->get_Target());
    p.highlight->Begin(p.sprite);
    EXPECT_NEAR(p.sprite->get_LocalScale().x, 2, 1e-5f);
    EXPECT_NEAR(p.sprite->get_Color().a, 0.75f, 1e-5f);
    RunFrames(1);
    EXPECT_NEAR(p.sprite->get_LocalScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(p.sprite->get_Color().a, 0.625f, 1e-4f);
    RunFrames(1);
    EXPECT_NEAR(p.sprite->get_LocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.sprite->get_Color().a, 1.0f, 1e-4f);
    // Ended: later frames leave what the last step put.
    p.sprite->set_LocalScale(Vector3::New(3, 3, 3));
    RunFrames(2);
    EXPECT_EQ(p.sprite->get_LocalScale().x, 3);
    EXPECT_EQ(p.highlight->get_Target(), p.sprite) << "kept until stopped";
}

TEST(PulseHighlight, StopRestoresScaleOneAndTheFullColourAtOnceAndWithoutATargetDoesNothing)
{
    Pulse p;
    p.highlight->fullColor = PE::Color::New(1, 1, 0, 1);
    p.highlight->Stop();
    EXPECT_EQ(p.sprite->get_Color().r, 0) << "nothing held, nothing changed";
    p.highlight->Begin(p.sprite);
    RunFrames(1);
    p.highlight->Stop();
    EXPECT_EQ(p.sprite->get_LocalScale().x, 1);
    EXPECT_EQ(p.sprite->get_Color().b, 0);
    EXPECT_EQ(p.sprite->get_Color().r, 1);
    EXPECT_FALSE(p.highlight->get_Target());
    RunFrames(2);
    EXPECT_EQ(p.sprite->get_LocalScale().x, 1);
}
} // namespace GameEffectTests

using GameEffectTests::ArrivalLog;
PLIMO_DESCRIBE(ArrivalLog, kGameUnitTestImage, "GameEffectTests", "ArrivalLog")
{
    d.Method("OnStraight", &ArrivalLog::OnStraight);
    d.Method("OnArc", &ArrivalLog::OnArc);
    d.Field("straight", &ArrivalLog::straight)
        .Field("arcs", &ArrivalLog::arcs)
        .Field("lastFrame", &ArrivalLog::lastFrame)
        .Field("last", &ArrivalLog::last)
        .Field("landedAt", &ArrivalLog::landedAt);
}
