/*
 * Keeps five trained proficiencies and turns them into skill values. Load fills them from
 * preferences, falling back to the start table entry for the current difficulty; Train raises
 * them, Evaluate passes them through the shared curve, and Save writes them back. Train and
 * Evaluate both find their field through ProficiencyOf, which alone decides which skill numbers
 * exist. Load has to run before training counts, since it overwrites all five fields.
 */
#include "Game/Progress/Skills.h"

#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;

namespace Marrowtide
{
namespace
{
// One entry per difficulty: Load uses the difficulty as the index, so with this length it must be
// 0, 1 or 2.
Ref<brenic::Array<float>> StartTable()
{
    return brenic::NewArrayOf<float>(3);
}
} // namespace

void Skills::Ctor()
{
    TrainRate = 0.005f;
    FastTrainRate = 0.04f;
    start0 = StartTable();
    start1 = StartTable();
    start3 = StartTable();
    start2 = StartTable();
    start4 = StartTable();
}

// The index is formatted in anew each time, giving for example Save2.Skill0 in slot 2, so a Save
// after a slot change writes to the new slot.
Ref<System::String> Skills::get_SkillKey0()
{
    return SaveData::FormatKey("Save{0}.Skill0");
}
Ref<System::String> Skills::get_SkillKey1()
{
    return SaveData::FormatKey("Save{0}.Skill1");
}
Ref<System::String> Skills::get_SkillKey2()
{
    return SaveData::FormatKey("Save{0}.Skill2");
}
Ref<System::String> Skills::get_SkillKey3()
{
    return SaveData::FormatKey("Save{0}.Skill3");
}
Ref<System::String> Skills::get_SkillKey4()
{
    return SaveData::FormatKey("Save{0}.Skill4");
}

void Skills::Load()
{
    const int32_t d = SaveData::get_Difficulty();
    // Proficiencies run from 0 to 1: Clamp01 keeps a NaN, so a damaged one would be trained and saved for
    // ever.
    proficiency0 = SaveData::ReadFraction(get_SkillKey0(), (*start0)[d]);
    proficiency1 = SaveData::ReadFraction(get_SkillKey1(), (*start1)[d]);
    // Skill 3 before 2 follows the field order; what matters is that key, table and field share
    // one number.
    proficiency3 = SaveData::ReadFraction(get_SkillKey3(), (*start3)[d]);
    proficiency2 = SaveData::ReadFraction(get_SkillKey2(), (*start2)[d]);
    proficiency4 = SaveData::ReadFraction(get_SkillKey4(), (*start4)[d]);
}

void Skills::Save()
{
    PlayerPrefs::SetFloat(get_SkillKey0(), proficiency0);
    PlayerPrefs::SetFloat(get_SkillKey1(), proficiency1);
    PlayerPrefs::SetFloat(get_SkillKey3(), proficiency3);
    PlayerPrefs::SetFloat(get_SkillKey2(), proficiency2);
    PlayerPrefs::SetFloat(get_SkillKey4(), proficiency4);
}

void Skills::OnDestroy()
{
    if (Curve)
        Curve->Cleanup();
}

float* Skills::ProficiencyOf(int32_t skill)
{
    switch (skill)
    {
    case 0:
        return &proficiency0;
    case 1:
        return &proficiency1;
    case 2:
        return &proficiency2;
    case 3:
        return &proficiency3;
    case 4:
        return &proficiency4;
    default:
        return nullptr;
    }
}

void Skills::Train(int32_t skill, float amount)
{
    float* proficiency = ProficiencyOf(skill);
    if (proficiency == nullptr)
        return;
    // With the constructor's rates, an amount of 10 adds 0.4 to skill 4 but 0.05 to the others.
    // The sum is clamped, so 0.98 + 0.04 stays at 1, and a negative amount lowers the value no
    // further than 0.
    const float rate = skill == 4 ? FastTrainRate : TrainRate;
    *proficiency = PlimoEngine::Mathf::Clamp01(*proficiency + rate * amount);
}

float Skills::Evaluate(int32_t skill)
{
    const float* proficiency = ProficiencyOf(skill);
    // A valid skill number needs Curve to be set by then, as the constructor leaves it alone.
    return proficiency != nullptr ? Curve->Evaluate(*proficiency) : 0.0f;
}

float Skills::EvaluateFor(Ref<Weapon> weapon)
{
    // A weapon with a sourceType outside 0..4 therefore evaluates to 0.
    return Evaluate(weapon->sourceType);
}
} // namespace Marrowtide

using Marrowtide::Skills;
PLIMO_DESCRIBE(Skills, kMarrowtideImage, "", "Skills")
{
    // Same order as the declarations in the header, 3 before 2; keep both in step.
    d.Field("Curve", &Skills::Curve, brenic::kFieldPublic)
        .Field("TrainRate", &Skills::TrainRate, brenic::kFieldPublic)
        .Field("FastTrainRate", &Skills::FastTrainRate, brenic::kFieldPublic)
        .Field("start0", &Skills::start0, brenic::kFieldPublic)
        .Field("start1", &Skills::start1, brenic::kFieldPublic)
        .Field("start3", &Skills::start3, brenic::kFieldPublic)
        .Field("start2", &Skills::start2, brenic::kFieldPublic)
        .Field("start4", &Skills::start4, brenic::kFieldPublic)
        .Field("proficiency0", &Skills::proficiency0, brenic::kFieldPublic)
        .Field("proficiency1", &Skills::proficiency1, brenic::kFieldPublic)
        .Field("proficiency3", &Skills::proficiency3, brenic::kFieldPublic)
        .Field("proficiency2", &Skills::proficiency2, brenic::kFieldPublic)
        .Field("proficiency4", &Skills::proficiency4, brenic::kFieldPublic);
    d.Method("Load", &Skills::Load);
    d.Method("Save", &Skills::Save);
    d.Method("Train", &Skills::Train);
    d.Method("Evaluate", &Skills::Evaluate);
    d.Method("EvaluateFor", &Skills::EvaluateFor);
    // These take no argument, so each skill can be asked for by method name alone.
    d.Method("Evaluate0", &Skills::Evaluate0);
    d.Method("Evaluate1", &Skills::Evaluate1);
    d.Method("Evaluate2", &Skills::Evaluate2);
    d.Method("Evaluate3", &Skills::Evaluate3);
    d.Method("Evaluate4", &Skills::Evaluate4);
}
