#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/TypeRecord.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

// The curve lists of an animation clip: each pairs a keyframed curve with the transform path below the
// animated root (and, for properties, the attribute and owning class) that it drives. The hash is the
// legacy binding's cache, never stored.

struct Vector3Curve
{
    DECLARE_SERIALIZE_TYPE("Vector3Curve")
    static constexpr uint64_t kMinStreamedSize = 20;
    explicit Vector3Curve(MemLabelIdentifier label = kMemAnimation) : curve(label), path(label) {}

    AnimationCurveVec3 curve;
    core::string path;
    uint32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

// The class that owns an animated property, stored as its persistent class ID ("Type*"). An ID no class
// of this build has gives a placeholder record, so that it is written back unchanged; -1 gives none.
const TypeRecord* ResolveCurveClassID(int32_t persistentTypeID);

template <class TransferFunction>
void TransferClassID(const TypeRecord*& type, TransferFunction& transfer)
{
    if constexpr (std::is_base_of_v<TypeTreeReadTransfer, TransferFunction>)
    {
        // Data without the field keeps the class the record had.
        if (!transfer.HasStoredField("classID"))
            return;
    }
    int32_t id = type != nullptr ? type->persistentTypeID : -1;
    transfer.TransferWithTypeString(id, "classID", "Type*");
    if (transfer.IsReading())
        type = ResolveCurveClassID(id);
}

struct FloatCurve
{
    DECLARE_SERIALIZE_TYPE("FloatCurve")
    static constexpr uint64_t kMinStreamedSize = 40;
    explicit FloatCurve(MemLabelIdentifier label = kMemAnimation)
        : curve(label), attribute(label), path(label)
    {
    }

    AnimationCurveFloat curve;
    core::string attribute;
    core::string path;
    const TypeRecord* classID = nullptr;
    PPtr<Object> script;
    uint32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TransferClassID(classID, transfer);
        transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>");
    }
};

struct PPtrKeyframe
{
    DECLARE_SERIALIZE_TYPE("PPtrKeyframe")
    static constexpr uint64_t kMinStreamedSize = 16;
    float time = 0;
    PPtr<Object> value;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

struct PPtrCurve
{
    DECLARE_SERIALIZE_TYPE("PPtrCurve")
    static constexpr uint64_t kMinStreamedSize = 28;
    explicit PPtrCurve(MemLabelIdentifier label = kMemAnimation) : curve(label), attribute(label), path(label)
    {
    }

    dynamic_array<PPtrKeyframe> curve;
    core::string attribute;
    core::string path;
    const TypeRecord* classID = nullptr;
    PPtr<Object> script;
    uint32_t hash = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        transfer.Align();
        TRANSFER(attribute);
        TRANSFER(path);
        TransferClassID(classID, transfer);
        transfer.TransferWithTypeString(script, "script", "PPtr<MonoScript>");
    }
};
