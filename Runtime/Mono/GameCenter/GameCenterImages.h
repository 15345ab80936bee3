#pragma once

#include "Platform/GameKit/GameKit.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Textures for the kit's pictures, as managed Texture2D wrappers (null only when no texture can be made).
enum
{
    kGameCenterPlaceholderSize = 76
};
// 76 x 76 ARGB32, cleared to transparent: a stand-by picture until a photo arrives.
ScriptingObjectPtr CreatePlaceholderUserImage();
ScriptingObjectPtr TextureFromImage(const gamekit::Image& image);
// A photo that came back is used even with an error; without one, the placeholder.
ScriptingObjectPtr TextureFromPhotoResult(const gamekit::Image* photo, const gamekit::Error* error);

// The local player's picture, kept by instance ID across runtime restarts (a destroyed one is gone).
void SetLocalPlayerImage(ScriptingObjectPtr texture);
ScriptingObjectPtr GetLocalPlayerImage();
