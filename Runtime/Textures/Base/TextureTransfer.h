#pragma once

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Textures/Base/Texture.h"

// The texture base stores only its name; subclasses transfer their own fields after it.
template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
