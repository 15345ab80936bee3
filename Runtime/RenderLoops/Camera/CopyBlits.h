#pragma once

class Camera;
class Material;
class RenderTexture;
class Texture;
struct CameraStackState;

// The cached material of "Hidden/BlitCopy"; null while the shader cannot be found (looked up again on
// the next call), and the copies are skipped.
Material* GetBlitCopyMaterial();
// Copies the source (null: the current target, read back from the device) into the destination (null:
// the back buffer) over its whole size.
void BlitOrCopy(Texture* source, RenderTexture* destination);
// A stack's first camera that keeps what is there (depth-only or no clear) starts from the pixels of
// the stack's final target.
void CopyTargetIntoIntermediate(Camera& camera, CameraStackState& state);

// For the blit units: a hidden built-in material of the named shader found through the shader name
// map; null without it (reported as "Unable to use Blit. Shader is not yet initialized!" when asked to).
Material* CreateHiddenBuiltinMaterial(const char* shaderName, bool reportMissing);
// Runtime clean-up forgets (without destroying) the cached materials.
void ForgetCopyBlitMaterials();
