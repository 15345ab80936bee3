#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Metadata of the Brenic managed runtime, which stands in for the managed runtime the engine's scripts
// run on: images, classes, fields, methods and type descriptors. Class records are compiled in; the
// describe block of each class fills its fields and methods when the runtime starts.

namespace System
{
class Object;
}

namespace brenic
{
struct ClassRecord;
struct MethodRecord;
struct AttributeSetup;

// One loaded assembly image, named by its file name ("mscorlib.dll").
struct ImageRecord
{
    const char* name;
};

// Element-type kinds of type descriptors, in the ECMA-335 numbering.
enum TypeKind : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePtr = 0x0f,
    kTypeByRef = 0x10,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeTypedByRef = 0x16,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeFnPtr = 0x1b,
    kTypeObject = 0x1c,
    kTypeSZArray = 0x1d,
    kTypeMVar = 0x1e,
    kTypeCModReqd = 0x1f,
    kTypeCModOpt = 0x20,
};

// Type-definition attribute flags as metadata stores them.
enum TypeAttributes : uint32_t
{
    kTypeAttributePublic = 0x1,
    kTypeAttributeNestedPublic = 0x2,
    kTypeAttributeInterface = 0x20,
    kTypeAttributeAbstract = 0x80,
    kTypeAttributeSealed = 0x100,
    kTypeAttributeSerializable = 0x2000,
};

// Field attribute flags as metadata stores them.
enum FieldAttributes : uint16_t
{
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
};

enum MethodAttributes : uint16_t
{
    kMethodPrivate = 0x1,
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodFinal = 0x20,
    kMethodVirtual = 0x40,
    kMethodAbstract = 0x400,
};

// What sort of class a record describes, beyond its type kind.
enum ClassTraitBits : uint8_t
{
    kClassValueType = 0x1,
    kClassEnum = 0x2,
    kClassGenericDefinition = 0x4,
    kClassGenericInstance = 0x8,
    kClassGenericParameter = 0x10,
    // Instances hold no managed references: the collector does not scan them.
    kClassPointerFree = 0x20,
    kClassArray = 0x40,
};

// A type descriptor: the kind plus the class (for arrays the array class), by reference or not.
struct TypeRecord
{
    ClassRecord* klass;
    uint8_t kind;
    bool byRef;
};

struct FieldRecord
{
    const char* name;
    ClassRecord* parent;
    const TypeRecord* type;
    int32_t offset; // from the object start, header included; -1 for statics
    uint16_t flags;
    void* staticAddress;
    ClassRecord** attributes;
    int32_t attributeCount;
    // One per attribute when any has a set-up; null otherwise.
    AttributeSetup* attributeSetups;
};

typedef System::Object* (*MethodInvoker)(const MethodRecord* method, void* target, void** arguments);

struct MethodRecord
{
    const char* name;
    ClassRecord* declaringClass;
    const TypeRecord* returnType;
    const TypeRecord** parameterTypes;
    int32_t parameterCount;
    uint16_t flags;
    // Produced by instantiating a generic method; searches by name skip these.
    bool genericInstance;
    MethodInvoker invoker;
    // The C++ member or function pointer the invoker calls.
    alignas(16) unsigned char callable[16];
    ClassRecord** attributes;
    int32_t attributeCount;
    // One per attribute when any has a set-up; null otherwise.
    AttributeSetup* attributeSetups;
};

// A typed set-up of an attribute instance, called back through apply with its own type.
struct AttributeSetup
{
    void (*apply)(void (*setup)(), System::Object* attribute);
    void (*setup)();
};

struct InterfaceEntry
{
    ClassRecord* interface;
    int32_t offset; // of the interface's dispatch pointer inside an instance
};

enum ClassInitState : uint8_t
{
    kClassInitNotRun = 0,
    kClassInitRunning = 1,
    kClassInitDone = 2,
    kClassInitFailed = 3,
};

struct ClassRecord
{
    // Compiled in.
    const char* name;
    const char* namespaze;
    const ImageRecord* image;
    ClassRecord* parent;
    uint32_t typeFlags;
    uint8_t kind;
    uint8_t traits;
    int32_t instanceSize; // header included; for a value type the header plus the payload
    int32_t alignment;    // of a value of the class inside an instance or array
    void (*construct)(void* memory);
    void (*describe)(ClassRecord* record);

    // Filled when the runtime starts (describe blocks) or when the class is made at run time.
    ClassRecord* declaringClass = {};
    ClassRecord* elementClass = {};      // arrays: element class; enums: underlying class
    ClassRecord* genericDefinition = {}; // generic instances
    ClassRecord** genericArguments = {};
    int32_t genericArgumentCount = {};
    // Generic definitions: the instance over System.Object whose body serves every reference argument
    // (MakeGenericInstance); null when the definition has none.
    ClassRecord* (*sharedInstance)() = {};
    int32_t elementSize = {}; // arrays: bytes per element
    FieldRecord* fields = {};
    int32_t fieldCount = {};
    MethodRecord** methods = {};
    int32_t methodCount = {};
    InterfaceEntry* interfaces = {};
    int32_t interfaceCount = {};
    ClassRecord** nestedClasses = {};
    int32_t nestedClassCount = {};
    ClassRecord** attributes = {};
    int32_t attributeCount = {};
    // Beside attributes (null when none has one): fills an attribute instance as its constructor
    // arguments and named values would.
    struct AttributeSetup* attributeSetups = {};
    void (*classConstructor)() = nullptr;
    bool hasFinalizer = {};
    TypeRecord ownType{};
    TypeRecord byRefType{};
    std::atomic<ClassRecord*> arrayClass{}; // of rank 1, made on first request
    std::atomic<uint8_t> initState{};
    std::atomic<bool> registered{};
    System::Object* typeObject = {}; // the reflection type object, made on first request
};

// Class records for C++ types: described classes carry their record as a static member; primitives
// and arrays are mapped by specialisations.
ClassRecord* EnsureRegistered(ClassRecord* klass);

template <typename T>
struct ClassTraits
{
    static ClassRecord* Get()
    {
        // Generic instances are not in the program's class list: they join the runtime on first use.
        if constexpr (requires { T::kPlimoGenericInstance; })
            return EnsureRegistered(&T::s_PlimoClass);
        else
            return &T::s_PlimoClass;
    }
};

template <typename T>
inline ClassRecord* ClassOf()
{
    return ClassTraits<T>::Get();
}
} // namespace brenic
