#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

class Camera;
class Material;
class RenderTexture;
class Texture;
struct CameraStackState;
struct ShaderPassContext;

// The cached material of "Hidden/BlitCopy" (or, for sources that are texture arrays, of
// "Hidden/VR/BlitCopyFromTexArray"); null with an error while the shader cannot be found, looked up again
// on the next call, and the copies are skipped.
Material* GetBlitCopyMaterial(bool fromTextureArray = false);
// The material blit with a copy material: the source becomes its "_MainTex" unless flag bit 1 is set already.
void BlitWithCopyMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                          Material& material, int pass, uint64_t flags, int slice, const Vector2f& scale,
                          const Vector2f& offset);
// Copies the source (null: the current target, read back from the device) into the destination (null:
// the back buffer) over its whole size.
void BlitOrCopy(Texture* source, RenderTexture* destination);
// A stack's first camera that keeps what is there (depth-only or no clear) starts from the pixels of
// the stack's final target.
void CopyTargetIntoIntermediate(Camera& camera, CameraStackState& state);

class Shader;
// The hidden built-in shader of that name, through the shader name map; null without it.
Shader* FindHiddenBuiltinShader(const char* shaderName);
// For the blit units: a hidden built-in material of the named shader found through the shader name
// map; null without it (reported as "Unable to use Blit. Shader is not yet initialized!" when asked to).
Material* CreateHiddenBuiltinMaterial(const char* shaderName, bool reportMissing);
// Runtime clean-up forgets (without destroying) the cached materials.
void ForgetCopyBlitMaterials();
