#pragma once

#include "Runtime/Networking/WebRequest/WebRequestProto.h"

// The request the engine makes: its life is registered with the manager.
class PlimoWebRequest : public PlimoWebRequestProtoiPhone
{
public:
    PlimoWebRequest();
    ~PlimoWebRequest() override;
};
