#pragma once

#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// The player's five skill proficiencies, each 0..1 and growing with training, turned into skill values
// through one curve. Saved beside the progress record under keys of the current save index; a new game
// starts from the start tables of its difficulty.

namespace Marrowtide
{
class Weapon;

class Skills : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Skills, PlimoEngine::MonoBehaviour)
public:
    void Ctor();

    static brenic::Ref<System::String> get_SkillKey0();
    static brenic::Ref<System::String> get_SkillKey1();
    static brenic::Ref<System::String> get_SkillKey2();
    static brenic::Ref<System::String> get_SkillKey3();
    static brenic::Ref<System::String> get_SkillKey4();

    void Load();
    void Save();
    // The curve's native record goes with the component: the progress record that names it may be kept
    // by the collector past the scene, and only then would the curve's finaliser give it back.
    void OnDestroy();
    // Any number outside 0..4 changes nothing.
    void Train(int32_t skill, float amount);
    // 0 for a number outside 0..4, without reading the curve.
    float Evaluate(int32_t skill);
    // The skill the weapon trains is its attack type.
    float EvaluateFor(brenic::Ref<Weapon> weapon);
    float Evaluate0() { return Evaluate(0); }
    float Evaluate1() { return Evaluate(1); }
    float Evaluate2() { return Evaluate(2); }
    float Evaluate3() { return Evaluate(3); }
    float Evaluate4() { return Evaluate(4); }
    // The proficiency field of a skill number; null outside 0..4.
    float* ProficiencyOf(int32_t skill);

    brenic::Ref<PlimoEngine::AnimationCurve> Curve;
    float TrainRate;
    float FastTrainRate;
    // By difficulty, one per proficiency field below and in the same order.
    brenic::Ref<brenic::Array<float>> start0;
    brenic::Ref<brenic::Array<float>> start1;
    brenic::Ref<brenic::Array<float>> start3;
    brenic::Ref<brenic::Array<float>> start2;
    brenic::Ref<brenic::Array<float>> start4;
    // Fields in stored order: skills 0, 1, 3, 2 and 4.
    float proficiency0;
    float proficiency1;
    float proficiency3;
    float proficiency2;
    float proficiency4;
};
} // namespace Marrowtide
