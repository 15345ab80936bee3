#pragma once

class RenderTexture;

// "Camera DepthNormals" combined from the bound camera depth and normals textures, published as the
// camera's depth-normals texture; null without the combining shader. Shared by both deferred loops.
RenderTexture* RenderDeferredDepthNormals();
