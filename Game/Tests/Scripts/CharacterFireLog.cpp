/*
 * Runs one aim, fire and eject sequence on a character and logs what the rig and animator do at
 * each stage. Update starts the stages by frame number and passes this object to the rig as its
 * shot listener. The rig then reports back through OnShot and OnFireEnd, and the latter ejects the
 * weapon. LateUpdate only watches: it logs the first frame in the aim state, and the debris for as
 * long as an object of that name is found.
 */
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

// Arms the character named target with its weapon rig's model modelIndex at aimAtFrame ("Aim" 1,
// "WeaponType" weaponType), fires at fireAtFrame as the game's weapons do (the rig's BeginFire, then the
// "Fire" trigger), and at each shot puts a muzzle flash where the rig says the shot leaves. Logs the aim
// state's first frame, each shot with the fire state's normalised time, the flash's and the hand's world
// places, the fire's end, then ejects the weapon and logs the debris copy's height until it quits, 100
// frames after the fire began.
class CharacterFireLog : public PE::MonoBehaviour, public Marrowtide::IShotListener
{
    PLIMO_CLASS(CharacterFireLog, PE::MonoBehaviour)
public:
    // With these defaults the character aims at frame 10, fires at frame 50 and the run ends at
    // frame 150.
    void Ctor()
    {
        modelIndex = 0;
        weaponType = 1.0f;
        aimAtFrame = 10;
        fireAtFrame = 50;
        aimed = false;
    }
    Ref<System::String> target;
    int32_t modelIndex;
    float weaponType;
    int32_t aimAtFrame;
    int32_t fireAtFrame;

    // The normalised time is written only if layer 0 is in the fire state at the moment of the
    // call; otherwise the word "outside" takes its place, since the time would belong to some
    // other state.
    void OnShot(Ref<Marrowtide::WeaponRig> rig, PE::Vector3 muzzlePoint) override
    {
        const PE::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        Ref<PE::GameObject> flash = PE::GameObject::New(brenic::Strings::FromUtf8("Muzzle Flash"));
        flash->get_transform()->set_position(muzzlePoint);
        // Read back from the new object instead of reusing muzzlePoint, so the log gives the place
        // the flash really has.
        const PE::Vector3 at = flash->get_transform()->get_position();
        const PE::Vector3 hand = rig->get_transform()->get_position();
        // The way the rig faces, which muzzle effects and misses follow, and the way the body faces.
        const PE::Vector3 along = rig->get_transform()->get_forward();
        const PE::Vector3 facing = owner->get_transform()->get_forward();
        LogLine("fire log: shot at frame " + std::to_string(PE::Time::get_frameCount()) + " time " +
                (info.IsName(Marrowtide::WeaponRig::FireStateName()) ? FloatText(info.get_normalizedTime()) : std::string("outside")) +
                " flash " + FloatText(at.x) + " " + FloatText(at.y) + " " + FloatText(at.z) + " hand " + FloatText(hand.x) + " " +
                FloatText(hand.y) + " " + FloatText(hand.z) + " along " + FloatText(along.x) + " " + FloatText(along.y) + " " +
                FloatText(along.z) + " facing " + FloatText(facing.x) + " " + FloatText(facing.y) + " " + FloatText(facing.z));
    }
    void OnFireEnd(Ref<Marrowtide::WeaponRig> rig) override
    {
        LogLine("fire log: fire ended at frame " + std::to_string(PE::Time::get_frameCount()));
        const PE::Vector3 hand = rig->get_transform()->get_position();
        // The point passed is the hand's place moved by -1 along world z, whichever way the
        // character faces: a hand at z 3.0 gives 2.0. The hand is read before the ejection.
        rig->EjectWeapon(PE::Vector3::New(hand.x, hand.y, hand.z - 1.0f));
    }

private:
    Ref<PE::GameObject> owner;
    Ref<PE::Animator> animator;
    Ref<Marrowtide::WeaponRig> rig;
    // Set at the first frame seen in the aim state and not cleared again, so that line is logged
    // once even if the animator comes back to the state.
    bool aimed;

    void Start()
    {
        owner = PE::GameObject::Find(target);
        if (owner)
        {
            animator = owner->GetComponent<PE::Animator>();
            rig = owner->GetComponentInChildren<Marrowtide::WeaponRig>(false);
        }
        if (!animator || !rig)
            LogLine("fire log: no armed character " + std::string(brenic::Strings::ToUtf8(target).c_str()));
    }

    void Update()
    {
        if (!rig)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        // Tested for equality, so the weapon is chosen and the parameters are set in a single
        // frame; the animator has until fireAtFrame to reach its aim state.
        if (frame == aimAtFrame)
        {
            rig->Select(modelIndex);
            animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("WeaponType")), weaponType);
            animator->SetFloat(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Aim")), 1.0f);
            // Read after Select, so the line names the model the rig really took up; "nothing"
            // means that it has none.
            Ref<Marrowtide::WeaponRig::Model> model = rig->get_Current();
            LogLine("fire log: aiming the " + std::string(model ? brenic::Strings::ToUtf8(model->name).c_str() : "nothing") +
                    " at frame " + std::to_string(frame));
        }
        if (frame == fireAtFrame)
        {
            // The rig gets its listener before the animator gets the trigger, so there is someone
            // to report to by the time the fire animation can begin.
            rig->BeginFire(Ref<Marrowtide::IShotListener>(Ref<CharacterFireLog>(this)));
            animator->SetTrigger(PE::Animator::StringToHash(brenic::Strings::FromUtf8("Fire")));
            LogLine("fire log: fire at frame " + std::to_string(frame));
        }
        // Counted from fireAtFrame, not from the end of the fire, so the run ends even if
        // OnFireEnd is never called. Firing at frame 50 ends it at 150.
        if (frame >= fireAtFrame + 100)
            PE::Application::Quit();
    }

    void LateUpdate()
    {
        if (!rig)
            return;
        const int32_t frame = PE::Time::get_frameCount();
        // "Aim" is a state name here, while Update uses the same word for a float parameter;
        // renaming one in the animator does not rename the other.
        if (!aimed && animator->GetCurrentAnimatorStateInfo(0).IsName(brenic::Strings::FromUtf8("Aim")))
        {
            aimed = true;
            LogLine("fire log: in the aim state at frame " + std::to_string(frame));
        }
        // Looked up by name afresh each frame, because EjectWeapon's result is not kept here. The
        // name has to match the debris copy exactly, or no height is logged.
        Ref<PE::GameObject> debris = PE::GameObject::Find(brenic::Strings::FromUtf8("Weapon Debris(Clone)"));
        if (debris)
            LogLine("fire log: debris at frame " + std::to_string(frame) + " height " +
                    FloatText(debris->get_transform()->get_position().y));
    }
};

PLIMO_DESCRIBE(CharacterFireLog, kMarrowtideTestsImage, "", "CharacterFireLog")
{
    // Update hands this object to the rig as an IShotListener, so the type's description names the
    // interface as well as the base class.
    d.Implements<Marrowtide::IShotListener>();
    d.Field("target", &CharacterFireLog::target, brenic::kFieldPublic);
    d.Field("modelIndex", &CharacterFireLog::modelIndex, brenic::kFieldPublic);
    d.Field("weaponType", &CharacterFireLog::weaponType, brenic::kFieldPublic);
    d.Field("aimAtFrame", &CharacterFireLog::aimAtFrame, brenic::kFieldPublic);
    d.Field("fireAtFrame", &CharacterFireLog::fireAtFrame, brenic::kFieldPublic);
    d.Field("owner", &CharacterFireLog::owner)
        .Field("animator", &CharacterFireLog::animator)
        .Field("rig", &CharacterFireLog::rig)
        .Field("aimed", &CharacterFireLog::aimed);
    d.Method("OnShot", &CharacterFireLog::OnShot);
    d.Method("OnFireEnd", &CharacterFireLog::OnFireEnd);
}
