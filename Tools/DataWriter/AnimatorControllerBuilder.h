#pragma once

#include <rapidjson/document.h>

#include <string>

struct DescribedObject;

// An animator controller from its layers and parameters:
// {
//   "name": "WalkerController",
//   "parameters": [{"name": "Speed", "type": "float" | "int" | "bool" | "trigger", "default": 0.5}],
//   "layers": [{
//     "name": "Base Layer", "defaultWeight": 1, "blendingMode": 0, "ikPass": false,
//     "defaultState": "Idle",                                the first state when absent
//     "states": [{
//       "name": "Idle", "speed": 1, "speedParameter": "S", "cycleOffset": 0, "loop": false, "tag": "T",
//       "clip": {"fileID": 0, "pathID": 10}, "length": 2,    a clip state; or, without a clip, a timed
//                                                             empty state; or
//       "tree": {"type": "1D" | "simpleDirectional" | "direct", "parameter": "Speed",
//                "parameterY": "Turn", "normalized": false,
//                "children": [{"clip": ..., "length": 1, "threshold": 0 | "position": [x, y] |
//                              "parameter": "W", "tree": {...}}]},
//       "transitions": [{"to": "Wave", "hasExitTime": true, "exitTime": 0.9, "duration": 0,
//                        "offset": 0, "fixedDuration": false, "interruption": 0,
//                        "orderedInterruption": true, "canTransitionToSelf": false,
//                        "conditions": [{"mode": "if" | "ifNot" | "greater" | "less" | "equals" |
//                                        "notEqual", "parameter": "Wave", "threshold": 0}]}],
//       "behaviours": [{"fileID": 0, "pathID": 40}]
//     }],
//     "anyStateTransitions": [...]                         as a state's transitions
//   }]
// }
// Names are hashed with CRC-32: a state's name ID from its name, its path IDs from "<layer>.<state>", a
// layer's binding from its name; the string table maps every hash back. Leaves name clips by their index
// in the controller's clip list, each distinct clip once in order of first use. Written through the
// engine's own controller transfer.
bool BuildAnimatorControllerObject(const rapidjson::Value& description, DescribedObject& object,
                                   std::string& error);
