/*
 * Defines the asset class shared by the fuzzer and its seed writer, together with the registration
 * both run at startup. Sharing one Transfer keeps the seeds in the layout that the fuzzer reads
 * back.
 */
#pragma once

#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The class the serialized-file fuzz inputs hold: fields of every kind the readers size from data.
class FuzzAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(FuzzAsset, EditorExtension)
public:
    FuzzAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The calls below fix the order of the stored fields, so a change to them also changes
        // what existing seeds mean.
        transfer.SetVersion(2);
        TRANSFER(m_Flag);
        // The bool takes a single byte, so the stream is aligned before the wider value that
        // follows.
        transfer.Align();
        TRANSFER(m_Value);
        TRANSFER(m_Name);
        TRANSFER(m_Other);
        TRANSFER(m_Position);
        TRANSFER(m_List);
        TRANSFER(m_Names);
        TRANSFER(m_References);
    }

    bool m_Flag = false;
    int64_t m_Value = 0;
    core::string m_Name;
    PPtr<Object> m_Other;
    Vector3f m_Position{0, 0, 0};
    dynamic_array<float> m_List;
    dynamic_array<core::string> m_Names;
    dynamic_array<PPtr<Object>> m_References;
};

enum : int32_t
{
    kFuzzAssetClassID = 31201,
};

inline void RegisterFuzzClasses()
{
    // Runs once per process, before the first CreateObjectOfType. Type indices are assigned last,
    // when the built-in and static classes are all registered.
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
}
