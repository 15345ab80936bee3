#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// An animation clip:
// {
//   "name": "Walk", "legacy": false, "wrapMode": 2, "sampleRate": 30, "loop": true,   all but name optional
//   "bakeIntoPose": false,        the body's height and tilt stay in the pose instead of moving the root
//   "curves": [{"path": "Hips/Spine", "attribute": "m_LocalRotation",
//               "keys": [[time, value..., inSlope..., outSlope...], ...]}, ...],
//   "events": [{"time": 0.25, "functionName": "OnFootstep", "data": "", "floatParameter": 0,
//               "intParameter": 0}, ...]
// }
// The attribute is "m_LocalPosition", "m_LocalScale", "m_LocalEuler" (three components each),
// "m_LocalRotation" (four), or a float property with its owning "class" name (one component); a "Light"
// property ("m_Intensity", "m_Color.r", ...) is bound through the light's binding. A non-legacy
// clip also gets its muscle constant: every component's Hermite segments as cubics in the key stream (a
// frame per key time and one at +infinity), one generic binding per curve, start and stop values and
// times. A float curve of class "Animator" without path whose attribute is a generic human binding name
// ("Spine Front-Back", "RootT.y", ...) drives that humanoid channel: its binding is a muscle binding and
// the muscle constant's index array points the channel at the curve's value.
// Or {"name": "Walk", "generate": {"kind": "walk", "length": 1}}: the curves of the motion generator
// (Generators/MotionGenerator.h).
bool BuildClipObject(const rapidjson::Value& description, DescribedObject& object, std::string& error);

struct GeneratedMotion;
// The clip description of a generated motion.
void MakeMotionClipDescription(const GeneratedMotion& motion, const std::string& name, rapidjson::Document& clip);
