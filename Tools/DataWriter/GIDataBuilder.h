#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The GI data files of systems and probe sets from their readable description, by name relative to the
// scene's GI data folder (as the runtime reads them):
// {"giData": {
//   "systems": [{"identifier": "<32 hex digits>", "output": [width, height],
//                "charts": [{"x": 0, "y": 0, "width": 4, "height": 4}],
//                "clusters": [{"chart": 0, "albedo": [r, g, b], "emission": [r, g, b]}],
//                "points": [{"position": [x, y, z], "normal": [x, y, z], "cluster": 0, "area": 1,
//                            "uv": [u, v]}]}],
//   "probeSets": [{"identifier": "<32 hex digits>", "systems": ["<system identifier>"],
//                  "positions": [[x, y, z]]}]}}
// Each system gets its "iws", "vis", "rsc", "caw", "rgb" and "ecm" file, each probe set its "rpc" and
// "pos" file. The radiosity core, texture and texel map follow from the charts; the form factors from
// the points, each standing for a square of its area in its plane; the probe weights from the clusters'
// places.
typedef std::map<std::string, std::vector<uint8_t>> GIDataFiles;
bool BuildGIDataFiles(const std::string& json, GIDataFiles& files, std::string& error);
// Whether the description is of GI data.
bool IsGIDataDescription(const std::string& json);
// Writes the files under the folder, making subfolders.
bool WriteGIDataFiles(const GIDataFiles& files, const std::string& folder, std::string& error);
