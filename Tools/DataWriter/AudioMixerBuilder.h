#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

struct DescribedObject;

// An audio mixer with its group and snapshot assets, from its structure:
// {
//   "name": "Mix",
//   "groups": [{"name": "Master", "localIdentifier": 701, "volume": 0, "pitch": 1,
//               "mute": false, "solo": false, "bypassEffects": false, "guid": [a, b, c, d]},
//              {"name": "Music", "parent": "Master", "localIdentifier": 702, "volume": -6}, ...],
//   "effects": [{"name": "Duck", "group": "Music", "kind": "duckVolume", "wet": 0, "bypass": false,
//                "parameters": [{"name": "Threshold", "value": -20}, ...]},
//               {"name": "ToDuck", "group": "Voice", "kind": "send", "sendTarget": "Duck", "wet": -3},
//               {"group": "Music", "plugin": "Echo"}, {"group": "Music", "kind": 2}, ...],
//   "snapshots": [{"name": "Normal", "localIdentifier": 710},
//                 {"name": "Quiet", "localIdentifier": 711, "values": {"Music/volume": -20},
//                  "transitions": {"Music/volume": 1}}],
//   "startSnapshot": "Normal", "exposed": [{"name": "MusicVolume", "parameter": "Music/volume"}],
//   "outputGroup": {"fileID": 0, "pathID": 802}, "suspendThreshold": -80, "enableSuspend": true,
//   "updateMode": 0
// }
// The first group is the master (no parent); every other names a parent listed before it. An effect's
// kind is "duckVolume", "receive", "send", "fader", "mixer" or a kit unit type (1 to 999); "plugin" names
// a plug-in instead. Every value the mixer blends has a name: "<group>/volume", "<group>/pitch",
// "<effect>/wet" (a send's level) and "<effect>/<parameter>"; an effect without a name is "effect<n>" by
// its place in the list. Volumes and wet levels are in decibels, pitch a factor (default 0 dB and 1).
// Every snapshot starts from the described values and sets the ones it lists; "transitions" gives a
// parameter's curve (0 to 5) into that snapshot. GUIDs not given come from the mixer's and the asset's
// names, so the same description always writes the same file. The mixer is the entry's object; its groups
// and snapshots are added to `assets`.
bool BuildAudioMixerObjects(const rapidjson::Value& description, DescribedObject& mixer,
                            std::vector<DescribedObject>& assets, std::string& error);
