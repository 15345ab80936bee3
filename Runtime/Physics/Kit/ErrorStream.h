#pragma once

#include "Platform/PhysicsKit/PxFoundation.h"

// The kit's messages in the engine log, prefixed "[Physics.PhysX] ". Debug and performance warnings are
// dropped, and so is every message once physics runs while the physics manager says not to report them.
class ErrorStream : public physx::PxErrorCallback
{
public:
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

ErrorStream& GetErrorStream();
