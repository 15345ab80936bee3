#pragma once

#include <cstdint>

// The bone matrices of one skinned renderer as a back end keeps them for skinning on the GPU.
class GPUSkinPoseBuffer
{
public:
    virtual uint32_t GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};
