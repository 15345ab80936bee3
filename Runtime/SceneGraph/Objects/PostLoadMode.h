#pragma once

// Why an object gets its post-load step. Classes test some of these as bits (a rect transform stays
// quiet for 1, 4 and 8).
enum PostLoadMode : int
{
    // Attached to an inactive game object, settings re-applied, an object copied over another.
    kPostLoadDefault = 0,
    kPostLoadFromFile = 3,
    // Cloned, or made or added at run time.
    kPostLoadCloned = 4,
    kPostLoadOnActivation = 8,
    // A value written by an animation curve.
    kPostLoadAnimated = 16,
};
