#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// Sounds made from a few lines: an audio clip description's "synth" object (SoundBuilder.h).
// {"seconds": 0.5, "rate": 44100, "channels": 1, "level": 0.9, "seed": 1,
//  "preset": "shot" | "impact" | "explosion" | "footstep" | "click" | "chime",   voices of its own, or
//  "voices": [{"wave": "sine" | "square" | "saw" | "triangle" | "noise", "frequency": 440, "sweepTo": 110,
//              "start": 0, "seconds": 0.3, "gain": 1, "pan": 0, "lowPass": 2000, "highPass": 100,
//              "envelope": {"attack": 0.005, "decay": 0.1, "sustain": 0.6, "release": 0.1}}, ...],  or
//  "music": {"tempo": 100, "bars": 4, "beatsPerBar": 4, "chords": ["Am", "F", "C", "G"], "bass": true,
//            "drums": true, "pad": true}}
// Voices are mixed from their start: a pitch sweeps exponentially from "frequency" to "sweepTo" over the
// voice, the envelope rises in "attack", falls to "sustain" in "decay" and ends in "release" at the voice's
// end; filters are two-pole low and high passes at their cut-off. Music is one chord a bar ("C", "F#m",
// "Bb7", ...) over a bass, a kick, snare and hats; the clip is exactly its bars long and the tails of its
// last notes wrap to its start, so it loops without a seam. The mix is scaled so its peak is "level".
// Noise comes from the seed: the same description gives the same samples everywhere.
struct GeneratedSound
{
    int rate = 44100, channels = 1;
    // Interleaved, from -1 to 1.
    std::vector<float> samples;

    size_t Frames() const { return samples.size() / size_t(channels); }
};

// path names the object in messages ("sound.synth").
bool GenerateSound(const rapidjson::Value& description, const std::string& path, GeneratedSound& sound,
                   std::string& error);
