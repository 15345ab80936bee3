#pragma once

class Texture;

// Copies between textures on the device, keeping readable CPU copies in step where both sides have
// them. Every form checks its arguments first, logs the first fault and copies nothing then; true when
// the copy was issued.
bool CopyTexture(Texture* source, Texture* destination);
// One element (array slice or cube face) with all its mips.
bool CopyTexture(Texture* source, int sourceElement, Texture* destination, int destinationElement);
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement,
                 int destinationMip);
bool CopyTexture(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                 Texture* destination, int destinationElement, int destinationMip, int destinationX,
                 int destinationY);

bool CheckCopyTextureArguments(const Texture* source, const Texture* destination);
bool ValidateCopyTextureElement(const Texture* source, int sourceElement, int sourceMip, const Texture* destination,
                                int destinationElement, int destinationMip);
