/*
 * Builds small scenes of real game components and takes them apart again when the test ends. Every
 * fixture derives from one base that records the game objects it makes in a single list, and the
 * base destructor destroys what is still alive in it. Construction runs from the base upwards, so
 * the marker pool is handed a bracket that is already wired. Marks and labels which the components
 * create for themselves are entered in that list later, by a helper, a destructor or the test. The
 * free functions turn text, curves and audio clips into the managed objects that the components
 * take.
 */
#pragma once

#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PulseHighlight.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/CountDisplay.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/TargetBracket.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <string>
#include <vector>

// What shows an order before it is given, fully built: the marker pool over a target bracket (corners,
// name plate, readouts) with a prefab of each mark look standing hidden in the scene, and the aiming
// reticle with its chance labels.

namespace GameOrderFeedbackFixture
{
using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

// Copies the characters into a std::string, so the result does not depend on the converted
// temporary, which ends with this statement.
inline std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

inline Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// Two keys at times 0 and 1 with the same value and zero tangents: Flat(2) yields 2 anywhere
// between them, so a test can expect an exact number without knowing how far a pulse has run.
inline Ref<PE::AnimationCurve> Flat(float value)
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, value, 0, 0);
    (*keys)[1].Ctor(1, value, 0, 0);
    return PE::AnimationCurve::New(keys);
}

// The native clip is created and named first, then wrapped for managed code. It gets no sample
// data here, as the tests only compare which clip a source holds.
inline Ref<PE::AudioClip> Clip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        ::Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(
        static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

struct FeedbackScene
{
    // An object may be entered twice, and may be destroyed before the fixture ends; the destructor
    // checks each entry, so neither matters.
    brenic::HeldRefs<PE::GameObject> made;
    ~FeedbackScene()
    {
        // Entries go in the order they were made, so the bracket goes before its corners. Children
        // die with their parent, and the check skips them when the loop gets there.
        for (Ref<PE::GameObject> object : made)
            if (M::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // CreateNew makes the game object itself, so the sprite cannot come from Object() and is
    // recorded here by hand. The name matters for marks, because Shown() reports them by it.
    Ref<M::QuadSprite> Sprite(const char* name, Ref<PE::Transform> parent = nullptr)
    {
        Ref<M::QuadSprite> sprite = M::QuadSprite::CreateNew(parent, 1);
        sprite->get_gameObject()->set_name(Text(name));
        made.push_back(sprite->get_gameObject());
        return sprite;
    }
    // The text label is added last, when the mesh filter and a bitmap text with its font are
    // already on the object.
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> owner = Object(name);
        if (!font)
            font = Object("Font")->AddComponent<M::BitmapFont>();
        owner->AddComponent<PE::MeshFilter>();
        owner->AddComponent<M::BitmapText>()->font = font;
        return owner->AddComponent<M::TextLabel>();
    }
    // Null until something first needs a font; after that all labels of the scene share the one
    // object.
    Ref<M::BitmapFont> font = nullptr;
};

// A bracket with its corners, its name plate and its readouts.
struct Bracket : FeedbackScene
{
    // Corners, plate, numbers and alert icon become children of the bracket, so their local
    // positions are offsets from the frame's own origin. The two number views and the text labels
    // are given no parent here.
    Bracket()
    {
        bracket = Object("Bracket")->AddComponent<M::TargetBracket>();
        Ref<PE::Transform> frame = bracket->get_CachedTransform();
        bracket->cornerFrontLeft = Sprite("Front left", frame);
        bracket->cornerFrontRight = Sprite("Front right", frame);
        bracket->cornerBackRight = Sprite("Back right", frame);
        bracket->cornerBackLeft = Sprite("Back left", frame);
        bracket->alertIcon = Object("Alert");
        bracket->alertIcon->get_transform()->set_parent(frame);

        Ref<PE::GameObject> plate = Object("Name");
        plate->get_transform()->set_parent(frame);
        bracket->nameTag = plate->AddComponent<M::TextBubble>();
        bracket->nameTag->text = Label("Name text");
        // Taken from the label assigned one line earlier, so these two lines cannot be swapped.
        bracket->nameTag->textMesh = bracket->nameTag->text->get_MeshText();
        bracket->nameTag->background = plate->AddComponent<M::ThreeSliceMesh>();
        bracket->nameTag->backgroundRenderer = plate->AddComponent<PE::MeshRenderer>();

        Ref<PE::GameObject> numbers = Object("Numbers");
        numbers->get_transform()->set_parent(frame);
        bracket->valueDisplay = numbers->AddComponent<M::CountDisplay>();
        // Both number views are built, since the display picks one of them by the second value and
        // switches the other off.
        bracket->valueDisplay->singleView = Object("Single")->AddComponent<M::ValueReadout>();
        bracket->valueDisplay->singleView->label = Label("Single text");
        bracket->valueDisplay->pairView = Object("Pair")->AddComponent<M::ValuePairReadout>();
        bracket->valueDisplay->pairView->firstLabel = Label("First text");
        bracket->valueDisplay->pairView->secondLabel = Label("Second text");
    }
    Ref<M::TargetBracket> bracket;
};

// The marker pool over its bracket, with a prefab of each look standing hidden in the scene.
struct Markers : Bracket
{
    // The Bracket constructor has finished by now, so the pool receives a frame with all its
    // parts.
    Markers()
    {
        Ref<PE::GameObject> owner = Object("Markers");
        owner->AddComponent<PE::AudioSource>();
        pool = owner->AddComponent<M::MarkerPool>();
        pool->audioSource = owner->GetComponent<PE::AudioSource>();
        pool->bracket = bracket;
        pool->highlighter = Object("Highlighter")->AddComponent<M::PulseHighlight>();
        // With flat curves a pulsed mark has scale 2 at any moment of the pulse, which a test
        // compares exactly.
        pool->highlighter->scaleCurve = Flat(2);
        pool->highlighter->colorCurve = Flat(0.5f);
        pool->highlighter->duration = 1;
        // The six names must differ: Shown() tells the looks apart by name alone, and the expected
        // lists in the tests are written in these words.
        pool->pointMarkerPrefab = Prefab("Refused");
        pool->goalMarkerPrefab = Prefab("Goal");
        pool->pathEndReachedPrefab = Prefab("End reached");
        pool->pathStepReachedPrefab = Prefab("Step reached");
        pool->pathEndUnreachedPrefab = Prefab("End unreached");
        pool->pathStepUnreachedPrefab = Prefab("Step unreached");
    }
    // The prefab is an ordinary sprite of the scene, recorded and destroyed like the others. It is
    // hidden so that it does not appear beside the marks made from it.
    Ref<M::QuadSprite> Prefab(const char* name)
    {
        Ref<M::QuadSprite> prefab = Sprite(name);
        prefab->set_Visible(false);
        return prefab;
    }
    // Names the active marks in list order, adding " hidden" to one that is not visible, so a mark
    // left invisible fails a plain comparison of names. It also enters each active mark in the
    // cleanup list, which is why some tests call it and ignore the result.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        Ref<M::MarkerPool::MarkerList> active = pool->get_ActiveMarkers();
        for (int32_t i = 0; i < active->get_Count(); ++i)
        {
            Ref<M::QuadSprite> marker = active->get_Item(i);
            made.push_back(marker->get_gameObject());
            names.push_back(Utf8(marker->get_gameObject()->get_name()) +
                            (marker->get_Visible() ? "" : " hidden"));
        }
        return names;
    }
    // Points run along x at z = 2: Path(3) gives (0, 0, 2), (1, 0, 2) and (2, 0, 2), so a mark's x
    // equals its index. Path(0) is an empty list, not null.
    Ref<M::MarkerPool::PointList> Path(int count)
    {
        Ref<M::MarkerPool::PointList> path = brenic::New<M::MarkerPool::PointList>();
        for (int i = 0; i < count; ++i)
            path->Add(Vector3::New(static_cast<float>(i), 0, 2));
        return path;
    }
    Ref<M::MarkerPool> pool;
};
struct Reticle : FeedbackScene
{
    Reticle()
    {
        // Stands in the scene before the reticle is made; nothing here hands it over through a
        // field.
        Object("Pool")->AddComponent<M::ObjectPool>();
        Ref<PE::GameObject> owner = Object("Reticle");
        reticle = owner->AddComponent<M::TargetingReticle>();
        reticle->decalRenderer = owner->AddComponent<PE::MeshRenderer>();
        reticle->audioSource = owner->AddComponent<PE::AudioSource>();
        reticle->markSound = Clip("Mark");
        reticle->aimSound = Clip("Aim");
        reticle->markerMaterial = NewMaterial();
        reticle->aimMaterial = NewMaterial();
        // The values differ between the axes, so swapping x and z would change the expected
        // numbers. Distances are measured from the decal's place, set to (2, 0, 2) at the end.
        reticle->offsetScale = PE::Vector2::New(0.5f, 0.25f);
        reticle->offsetBase = PE::Vector2::New(0.1f, 0.2f);
        Ref<PE::GameObject> prefabObject = Object("Chance");
        // Switched off before any component is added, so the prefab never stands in the scene as
        // an active label.
        prefabObject->SetActive(false);
        reticle->labelPrefab = prefabObject->AddComponent<M::FloatingLabel>();
        prefabObject->AddComponent<PE::MeshFilter>();
        if (!font)
            font = Object("Font")->AddComponent<M::BitmapFont>();
        prefabObject->AddComponent<M::BitmapText>()->font = font;
        reticle->labelPrefab->text = prefabObject->AddComponent<M::TextLabel>();
        reticle->set_Position(Vector3::New(2, 0, 2));
    }
    // Runs before the base destructor, so labels still on show reach the cleanup list in time.
    // Labels already sent back to the pool are no longer in this list, and a test has to record
    // them itself.
    ~Reticle()
    {
        for (int32_t i = 0; i < reticle->get_Labels()->get_Count(); ++i)
            made.push_back(reticle->get_Labels()->get_Item(i)->get_gameObject());
    }
    // Uses the default material's shader and makes sure both texture names have an entry, whether
    // or not that shader brings one, so Offset() can read either.
    static Ref<PE::Material> NewMaterial()
    {
        ::Material* material = ::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0);
        for (const char* name : {"_MainTex", M::TargetingReticle::kOverlayTexture})
            material->GetSavedProperties().GetOrCreateTexEnv(PE::Shader::PropertyToID(Text(name)));
        return Ref<PE::Material>::FromObject(
            static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(material)));
    }
    // Reads the native material behind the wrapper. In the result x and y are the scale, z and w
    // the offset: z follows the aim along world x, w along world z.
    Vector4f Offset(const char* name)
    {
        return static_cast<::Material*>(reticle->aimMaterial->GetNativeObject())
            ->GetTextureScaleAndOffset(PE::Shader::PropertyToID(Text(name)));
    }
    // The index must be below the label count, so tests assert the count first.
    std::string LabelText(int32_t i) { return Utf8(reticle->get_Labels()->get_Item(i)->text->get_Text()); }
    Ref<M::TargetingReticle> reticle;
};
} // namespace GameOrderFeedbackFixture
