#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

// Motions made from a few lines: an animation clip's "generate" object (ClipBuilder.h).
// Humanoids, as muscle curves (animator curves named by their human bindings; radians on the generated
// avatar) and the body's place above the root ("RootT", "RootQ"), with root motion off:
// {"kind": "idle" | "walk" | "run" | "aim" | "fire" | "hurt" | "death" | "shelter" | "activity",
//  "length": 1, "amount": 1, "stepCurve": "StepPhase",
//  "weapon": "pistol" | "rifle" | "shotgun", "shots": [0.2], "burst": 1,    fire: shot times normalised
//  "side": "front" | "back",                                                  hurt
//  "variant": 1 | 2}                                                          death: back or forward
// Creatures, as transform rotation curves on a generated quadruped's bones (FigureGenerator.h):
// {"kind": "creatureIdle" | "creatureWalk" | "creatureRun" | "creatureAttack" | "creatureHurt" |
//  "creatureDeath", "figure": {"kind": "quadruped", ...}, "length": 1, "strike": 0.4}
// Idle, walk, run, aim, fire, shelter, activity and the creature's idle, walk and run loop. Walk and run
// cycles (both figures) carry the step curve, an animator curve that is +1 and -1 in turn and changes sign
// at each foot contact, at the start and the middle of the cycle; footsteps and shadows read it, so the
// clips carry no events. A fire clip kicks at each shot (a burst's shots follow the first at its
// weapon's rate), an attack at its strike; the characters' data keep those normalised times.
struct MotionCurve
{
    std::string path;      // "" for animator curves
    std::string className; // "Animator" for muscle and step curves
    std::string attribute; // a muscle name, the step curve's name, or "m_LocalRotation"
    int components = 1;
    // Per key: time, then the values, the in slopes and the out slopes of every component.
    std::vector<std::vector<double>> keys;
};

struct GeneratedMotion
{
    double length = 1;
    bool loop = true;
    std::vector<MotionCurve> curves;
};

bool GenerateMotion(const rapidjson::Value& description, const std::string& path, GeneratedMotion& motion,
                    std::string& error);
