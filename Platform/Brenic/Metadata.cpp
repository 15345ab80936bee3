/*
 * Keeps one process-wide registry of class records and answers questions about them by name, shape
 * and relation. RegisterLinkedClasses has to run first, because it creates the registry the other
 * functions work on. A linked record goes through CompleteRecord, its own describe function and
 * FinishDescribed; later ones take the same steps in EnsureRegistered, while array classes and
 * copied generic instances are filled in directly and then added. The registry's mutex guards its
 * lists, and atomic fields on the records let repeated lookups skip it. Classes are compared by
 * record address, so a class must not have two records.
 */
#include "Platform/Brenic/Metadata.h"

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

// Every class record the linker put into the program's class list.
extern ::brenic::ClassRecord* const __start_brenic_classes[];
extern ::brenic::ClassRecord* const __stop_brenic_classes[];

namespace brenic
{
namespace
{
template <typename T>
using MonoVector = std::vector<T, StlLabelAllocator<T, kMemMono>>;

// The mutex guards everything else in here. It is taken again on the same thread when a describe
// function, called under the lock, reaches EnsureRegistered, so it has to allow re-entry.
struct Registry
{
    Mutex mutex;
    MonoVector<ClassRecord*> classes;
    MonoVector<const ImageRecord*> images;
    // The same records as in classes, hashed by address, so that IsKnownClass needs no scan.
    std::unordered_set<const ClassRecord*, std::hash<const ClassRecord*>, std::equal_to<const ClassRecord*>,
                       StlLabelAllocator<const ClassRecord*, kMemMono>>
        known;
    // Keyed by element class and rank, for ranks of 2 and up; the rank 1 array is cached in the
    // element's own arrayClass.
    std::map<std::pair<ClassRecord*, int>, ClassRecord*, std::less<std::pair<ClassRecord*, int>>,
             StlLabelAllocator<std::pair<const std::pair<ClassRecord*, int>, ClassRecord*>, kMemMono>>
        multiDimensionalArrays;
    // While the linked records are being described, a class that a description names (a generic
    // delegate instance, say) joins before its bases have their fields: it is finished after them.
    bool describingLinked = false;
    MonoVector<ClassRecord*> finishedAfterLinked;
};

Registry* s_Registry = nullptr;

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(AllocateWithLabel(length + 1, 1, kMemMono));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Returns raw memory without running constructors, so callers must fill each element themselves. A
// count of zero gives null, which fits the records' pairs of pointer and count.
template <typename T>
T* AllocateArrayOf(size_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(AllocateWithLabel(count * sizeof(T), alignof(T), kMemMono));
}

// Defaults a record cannot state where it is compiled: the root of its kind and its type descriptors.
void CompleteRecord(ClassRecord* klass)
{
    if (klass == ClassOf<System::Object>())
        klass->kind = kTypeObject;
    else if (klass == ClassOf<System::String>())
        klass->kind = kTypeString;
    // Interfaces and System.Object are the two cases that keep a null parent; walks up the parent
    // chain end there.
    const bool interface = (klass->typeFlags & kTypeAttributeInterface) != 0;
    if (klass->parent == nullptr && !interface && klass != ClassOf<System::Object>())
    {
        // Enum is tested before value type, so a record carrying both flags gets System.Enum as
        // its parent.
        if (klass->traits & kClassEnum)
            klass->parent = ClassOf<System::Enum>();
        else if (klass->traits & kClassValueType)
            klass->parent = ClassOf<System::ValueType>();
        else
            klass->parent = ClassOf<System::Object>();
    }
    // Other records point at these two descriptors, and FindOverride compares such pointers, so
    // they live inside the record and are filled in only after kind is settled above.
    klass->ownType = TypeRecord{klass, klass->kind, false};
    klass->byRefType = TypeRecord{klass, klass->kind, true};
}

// The caller holds the mutex and adds a record once: classes takes duplicates without complaint,
// and the registered flag is what keeps them out.
void AddToRegistry(ClassRecord* klass)
{
    s_Registry->classes.push_back(klass);
    s_Registry->known.insert(klass);
    // Images have no list of their own to register from; one becomes known, and visible to
    // FindImage, with the first class that names it.
    bool seen = false;
    for (const ImageRecord* image : s_Registry->images)
        seen |= image == klass->image;
    if (!seen && klass->image != nullptr)
        s_Registry->images.push_back(klass->image);
}

// Whether an instance holds a reference in any field of its own or of its bases. Value type fields
// are searched recursively, so a struct with a string inside a struct still counts. The fields of
// all the types involved must already be described.
bool HasReferences(const ClassRecord* klass)
{
    for (const ClassRecord* c = klass; c != nullptr; c = c->parent)
        for (int32_t i = 0; i < c->fieldCount; ++i)
        {
            const FieldRecord& field = c->fields[i];
            if (field.flags & kFieldStatic)
                continue;
            const ClassRecord* type = field.type->klass;
            // A value type may have an instance field of its own type, as a primitive wrapping
            // itself does; without the comparison with klass the recursion would not end.
            if (!(type->traits & kClassValueType) || (type != klass && HasReferences(type)))
                return true;
        }
    return false;
}

// The second half of registration, run once per record after describe. It walks the whole base
// chain itself instead of relying on the parent's result, so linked records can be finished in any
// order.
void FinishDescribed(ClassRecord* klass)
{
    // System.String is marked pointer-free whatever its fields say; other classes have to pass the
    // field search.
    if (klass == ClassOf<System::String>() || !HasReferences(klass))
        klass->traits |= kClassPointerFree;
    // A class whose base declares a finaliser is finalised too, though it declares none itself; the
    // root's empty one does not count.
    for (ClassRecord* base = klass->parent; base != nullptr && base->parent != nullptr && !klass->hasFinalizer;
         base = base->parent)
        klass->hasFinalizer = base->hasFinalizer;
    // Adds the class to its outer class's list by building an array one longer, so with 2 nested
    // classes already there the new one lands at index 2 of 3. The outer record owns the array,
    // and running this twice for a class would list it twice.
    if (klass->declaringClass != nullptr)
    {
        ClassRecord* outer = klass->declaringClass;
        ClassRecord** nested = AllocateArrayOf<ClassRecord*>(outer->nestedClassCount + 1);
        if (outer->nestedClassCount > 0)
            std::memcpy(nested, outer->nestedClasses, outer->nestedClassCount * sizeof(ClassRecord*));
        nested[outer->nestedClassCount] = klass;
        FreeWithLabel(outer->nestedClasses, kMemMono);
        outer->nestedClasses = nested;
        ++outer->nestedClassCount;
    }
}
} // namespace

void RegisterLinkedClasses()
{
    // A second call changes nothing.
    if (s_Registry != nullptr)
        return;
    s_Registry = PLIMO_NEW(Registry, kMemMono);
    Mutex::AutoLock lock(s_Registry->mutex);
    // Records in definition order within each source; sorted by nothing, so lookups never depend on it.
    for (ClassRecord* const* entry = __start_brenic_classes; entry != __stop_brenic_classes; ++entry)
    {
        // The registered flag also filters a record that appears in the list more than once. All
        // linked records are flagged before any is described, so descriptions may name each other
        // in any order: EnsureRegistered returns at once for them.
        if (*entry == nullptr || (*entry)->registered.load(std::memory_order_relaxed))
            continue;
        CompleteRecord(*entry);
        AddToRegistry(*entry);
        (*entry)->registered.store(true, std::memory_order_relaxed);
    }
    // A describe call may append classes through EnsureRegistered. The count is therefore fixed
    // here, and the loops go by index because growth can move the vector's storage. The appended
    // records were described on joining and must not be described again.
    const size_t linked = s_Registry->classes.size();
    s_Registry->describingLinked = true;
    for (size_t i = 0; i < linked; ++i)
        s_Registry->classes[i]->describe(s_Registry->classes[i]);
    // Cleared before the finishing passes: from here on the fields of all linked records are
    // known, so a class that joins can be finished at once.
    s_Registry->describingLinked = false;
    // The pointer-free and finaliser traits come from the bases' fields and finalisers.
    for (size_t i = 0; i < linked; ++i)
        FinishDescribed(s_Registry->classes[i]);
    for (ClassRecord* klass : s_Registry->finishedAfterLinked)
        FinishDescribed(klass);
    // Assigning a new vector gives the storage back, where clear() would keep the capacity for a
    // list no longer used.
    s_Registry->finishedAfterLinked = MonoVector<ClassRecord*>();
}

ClassRecord* EnsureRegistered(ClassRecord* klass)
{
    // The acquire pairs with the release store at the end, so a thread that sees the flag without
    // locking also sees the completed record.
    if (klass->registered.load(std::memory_order_acquire))
        return klass;
    // Its bases first: a class's own fields are laid out after theirs, and its traits come from their
    // fields, so a base not yet described would leave it looking as if it began after the header.
    if (klass->parent != nullptr)
        EnsureRegistered(klass->parent);
    Mutex::AutoLock lock(s_Registry->mutex);
    // Another thread may have registered the class between the first test and the lock; describing
    // it twice would also list it twice.
    if (klass->registered.load(std::memory_order_relaxed))
        return klass;
    CompleteRecord(klass);
    klass->describe(klass);
    // While linked records are still being described a base may lack its fields, so the finishing
    // step is queued for RegisterLinkedClasses.
    if (s_Registry->describingLinked)
        s_Registry->finishedAfterLinked.push_back(klass);
    else
        FinishDescribed(klass);
    AddToRegistry(klass);
    // Stored last, since other threads use the record without the lock as soon as this is visible.
    klass->registered.store(true, std::memory_order_release);
    return klass;
}

ClassRecord* FindClass(const ImageRecord* image, const char* namespaze, const char* name)
{
    if (s_Registry == nullptr || image == nullptr || namespaze == nullptr || name == nullptr)
        return nullptr;
    Mutex::AutoLock lock(s_Registry->mutex);
    // Arrays, generic instances and nested classes are passed over, because a namespace and simple
    // name do not identify them. A nested class has to be reached through its declaring class.
    for (ClassRecord* klass : s_Registry->classes)
        if (klass->image == image && !(klass->traits & (kClassArray | kClassGenericInstance)) &&
            klass->declaringClass == nullptr && std::strcmp(klass->name, name) == 0 &&
            std::strcmp(klass->namespaze, namespaze) == 0)
            return klass;
    return nullptr;
}

const ImageRecord* FindImage(const char* name)
{
    if (s_Registry == nullptr)
        return nullptr;
    Mutex::AutoLock lock(s_Registry->mutex);
    for (const ImageRecord* image : s_Registry->images)
        if (std::strcmp(image->name, name) == 0)
            return image;
    return nullptr;
}

void ForEachClass(void (*visit)(ClassRecord* klass, void* user), void* user)
{
    // Visits a copy with the lock released, so the callback may take its time or register classes
    // itself. Classes added during the walk are not visited.
    MonoVector<ClassRecord*> copy;
    {
        Mutex::AutoLock lock(s_Registry->mutex);
        copy = s_Registry->classes;
    }
    for (ClassRecord* klass : copy)
        visit(klass, user);
}

bool IsKnownClass(const ClassRecord* klass)
{
    if (s_Registry == nullptr)
        return false;
    Mutex::AutoLock lock(s_Registry->mutex);
    // Only the address is looked up and the pointer is never followed, so a scan may pass any
    // value it finds.
    return s_Registry->known.count(klass) != 0;
}

int32_t GetValueSize(const ClassRecord* klass)
{
    // An enum takes the size of its underlying type, held in elementClass.
    if (klass->traits & kClassEnum)
        return GetValueSize(klass->elementClass);
    // instanceSize counts the object header of the boxed form, which a field or array element does
    // not have: a record of kObjectHeaderSize + 12 bytes gives 12.
    if (klass->traits & kClassValueType)
        return klass->instanceSize - kObjectHeaderSize;
    return static_cast<int32_t>(sizeof(void*));
}

ClassRecord* GetArrayClass(ClassRecord* elementClass, int rank)
{
    if (elementClass == nullptr || rank < 1)
        return nullptr;
    // Must come before the record is built, as the element's size and pointer-free trait are read
    // from it below.
    EnsureRegistered(elementClass);
    if (rank == 1)
    {
        // The usual case, answered without the lock; the acquire pairs with the release store that
        // publishes the array.
        if (ClassRecord* cached = elementClass->arrayClass.load(std::memory_order_acquire))
            return cached;
    }
    Mutex::AutoLock lock(s_Registry->mutex);
    if (rank == 1)
    {
        // Checked again under the lock, so that two threads asking together get one array class
        // and not one each.
        if (ClassRecord* cached = elementClass->arrayClass.load(std::memory_order_relaxed))
            return cached;
    }
    else
    {
        auto found = s_Registry->multiDimensionalArrays.find({elementClass, rank});
        if (found != s_Registry->multiDimensionalArrays.end())
            return found->second;
    }

    ClassRecord* array = PLIMO_NEW(ClassRecord, kMemMono)();
    // One comma fewer than the rank: an element named Foo gives "Foo[]" for rank 1 and "Foo[,,]"
    // for rank 3. AppendTypeName relies on the name starting with the element's name.
    core::string name(elementClass->name, kMemMono);
    name += '[';
    name.append(static_cast<size_t>(rank - 1), ',');
    name += ']';
    array->name = CopyText(name.c_str());
    array->namespaze = elementClass->namespaze;
    array->image = elementClass->image;
    array->parent = ClassOf<System::Array>();
    array->typeFlags = kTypeAttributePublic | kTypeAttributeSealed | kTypeAttributeSerializable;
    array->kind = rank == 1 ? kTypeSZArray : kTypeArray;
    array->elementClass = elementClass;
    array->elementSize = GetValueSize(elementClass);
    // An array of references is never pointer-free, even when the referenced class is: the
    // elements themselves are pointers.
    const bool pointerFree = (elementClass->traits & kClassValueType) && (elementClass->traits & kClassPointerFree);
    array->traits = static_cast<uint8_t>(kClassArray | (pointerFree ? kClassPointerFree : 0));
    array->instanceSize = kArrayElementsOffset;
    array->construct = ClassOf<System::Array>()->construct;
    array->alignment = 8;
    array->declaringClass = nullptr;
    array->ownType = TypeRecord{array, array->kind, false};
    array->byRefType = TypeRecord{array, array->kind, true};
    // The record has no describe function and no class constructor to run, so both states are set
    // to finished and EnsureRegistered and EnsureClassInitialized leave it alone.
    array->registered.store(true, std::memory_order_relaxed);
    array->initState.store(kClassInitDone, std::memory_order_relaxed);
    AddToRegistry(array);
    // Published only now that the record is complete, because the lock-free read above may pick it
    // up at once.
    if (rank == 1)
        elementClass->arrayClass.store(array, std::memory_order_release);
    else
        s_Registry->multiDimensionalArrays[{elementClass, rank}] = array;
    return array;
}

// Gets the rank 1 array class and swaps the construct function taken over from System.Array for
// the caller's typed one. The record stays the same, so the change holds for every later user of
// that array class.
ClassRecord* GetArrayClass(ClassRecord* elementClass, void (*typedConstruct)(void*))
{
    ClassRecord* array = GetArrayClass(elementClass, 1);
    if (array != nullptr && array->construct != typedConstruct)
    {
        Mutex::AutoLock lock(s_Registry->mutex);
        array->construct = typedConstruct;
    }
    return array;
}

bool InheritsFrom(const ClassRecord* klass, const ClassRecord* base)
{
    for (const ClassRecord* c = klass; c != nullptr; c = c->parent)
        if (c == base)
            return true;
    return false;
}

// Tries the base chain first, then the interfaces of the class and its bases. Each interface is
// searched by recursion, so one that is only inherited by another interface is found too.
bool IsSubclassOf(const ClassRecord* klass, const ClassRecord* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    if (InheritsFrom(klass, base))
        return true;
    for (const ClassRecord* c = klass; c != nullptr; c = c->parent)
        for (int32_t i = 0; i < c->interfaceCount; ++i)
            if (IsSubclassOf(c->interfaces[i].interface, base))
                return true;
    return false;
}

bool HasAttribute(ClassRecord* const* attributes, int32_t count, const ClassRecord* attribute)
{
    // An attribute class derived from the one asked for also matches.
    for (int32_t i = 0; i < count; ++i)
        if (InheritsFrom(attributes[i], attribute))
            return true;
    return false;
}

MethodRecord* FindMethod(const ClassRecord* klass, const char* name, int32_t parameterCount, int flags)
{
    // Goes from the class upwards, so a derived method hides one of the same name in a base. The
    // filters add up: asking for instance only and static only together finds nothing.
    for (const ClassRecord* c = klass; c != nullptr; c = c->parent)
    {
        for (int32_t i = 0; i < c->methodCount; ++i)
        {
            MethodRecord* method = c->methods[i];
            // Generic method instances are skipped.
            if (method->genericInstance || std::strcmp(method->name, name) != 0)
                continue;
            if (parameterCount != -1 && method->parameterCount != parameterCount)
                continue;
            const bool isStatic = (method->flags & kMethodStatic) != 0;
            if ((flags & kSearchInstanceOnly) && isStatic)
                continue;
            if ((flags & kSearchStaticOnly) && !isStatic)
                continue;
            if ((flags & kSearchNoParameters) && method->parameterCount != 0)
                continue;
            return method;
        }
        if (flags & kSearchDeclaredOnly)
            break;
    }
    return nullptr;
}

const MethodRecord* FindOverride(const ClassRecord* klass, const MethodRecord* method)
{
    // Static and final methods cannot be overridden, so they are their own answer, as is null.
    if (method == nullptr || (method->flags & (kMethodStatic | kMethodFinal)) != 0)
        return method;
    // Starts at the object's class and stops at the method's declaring class, so the most derived
    // match wins. When nothing below the declaring class matches, the method itself is returned.
    for (const ClassRecord* c = klass; c != nullptr && c != method->declaringClass; c = c->parent)
        for (int32_t i = 0; i < c->methodCount; ++i)
        {
            const MethodRecord* candidate = c->methods[i];
            if (std::strcmp(candidate->name, method->name) != 0 ||
                candidate->parameterCount != method->parameterCount || (candidate->flags & kMethodStatic))
                continue;
            bool same = true;
            // Compares descriptor addresses, which works because a class has one ownType and one
            // byRefType; Substituted hands out those same pointers for copied generic instances.
            for (int32_t p = 0; p < method->parameterCount; ++p)
                same &= candidate->parameterTypes[p] == method->parameterTypes[p];
            if (same)
                return candidate;
        }
    return method;
}

// Searches the class's own fields only; to reach inherited ones the caller walks up the parents.
FieldRecord* FindField(const ClassRecord* klass, const char* name)
{
    for (int32_t i = 0; i < klass->fieldCount; ++i)
        if (std::strcmp(klass->fields[i].name, name) == 0)
            return &klass->fields[i];
    return nullptr;
}

void EnsureClassInitialized(ClassRecord* klass)
{
    if (klass->initState.load(std::memory_order_acquire) == kClassInitDone)
        return;
    // Bases are initialised first, so a class constructor finds the statics of its bases ready.
    if (klass->parent != nullptr)
        EnsureClassInitialized(klass->parent);
    uint8_t expected = kClassInitNotRun;
    // Exactly one thread moves the state from not run to running and goes on to call the
    // constructor. For the others the exchange fails and leaves the current state in expected,
    // which is tested at the end.
    if (klass->initState.compare_exchange_strong(expected, kClassInitRunning, std::memory_order_acq_rel))
    {
        // A record may carry its parent's constructor pointer when it has none of its own; the
        // parent's call above has dealt with it, so calling it here would run it a second time.
        const bool inherited = klass->parent != nullptr && klass->classConstructor == klass->parent->classConstructor;
        if (klass->classConstructor == nullptr || inherited)
        {
            klass->initState.store(kClassInitDone, std::memory_order_release);
            return;
        }
        try
        {
            klass->classConstructor();
        }
        catch (const ManagedException&)
        {
            // The state is stored before raising, so later calls find it and raise again without
            // running the constructor a second time.
            klass->initState.store(kClassInitFailed, std::memory_order_release);
            RaiseNew(ClassOf<System::TypeInitializationException>(), klass->name);
        }
        klass->initState.store(kClassInitDone, std::memory_order_release);
        return;
    }
    // Running on this or another thread: the runner sees its own statics as they are.
    if (expected == kClassInitFailed)
        RaiseNew(ClassOf<System::TypeInitializationException>(), klass->name);
}

System::Object* GetTypeObject(ClassRecord* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Test and store happen under one lock, so a class never gets two type objects and they can be
    // compared by address.
    Mutex::AutoLock lock(s_Registry->mutex);
    if (klass->typeObject == nullptr)
    {
        // Kept by the record, which the collector does not scan: a strong handle pins it.
        System::RuntimeType* type = static_cast<System::RuntimeType*>(AllocateObject(ClassOf<System::RuntimeType>()));
        type->m_Impl = klass;
        NewStrongHandle(type);
        klass->typeObject = type;
    }
    return klass->typeObject;
}

// Null and objects that are not a System.RuntimeType give null, so m_Impl is read only where it
// exists.
ClassRecord* ClassFromTypeObject(System::Object* typeObject)
{
    if (typeObject == nullptr || !IsInstanceOf(typeObject, ClassOf<System::RuntimeType>()))
        return nullptr;
    return static_cast<System::RuntimeType*>(typeObject)->m_Impl;
}

namespace
{
void AppendTypeName(core::string& out, const ClassRecord* klass)
{
    if (klass->traits & kClassArray)
    {
        AppendTypeName(out, klass->elementClass);
        // For other arrays the suffix is cut from the record's name, by skipping the length of the
        // element's name: "Foo[,]" after "Foo" leaves "[,]".
        out += klass->kind == kTypeSZArray ? "[]" : klass->name + std::strlen(klass->elementClass->name);
        return;
    }
    if (klass->declaringClass != nullptr)
    {
        // The outer class writes the namespace, so a nested name does not repeat it:
        // "N.Outer/Inner".
        AppendTypeName(out, klass->declaringClass);
        out += '/';
    }
    else if (klass->namespaze[0] != '\0')
    {
        out += klass->namespaze;
        out += '.';
    }
    out += klass->name;
    if (klass->genericArgumentCount > 0)
    {
        // Arguments go through the same recursion and so carry their own namespaces, separated by
        // commas without blanks.
        out += '<';
        for (int32_t i = 0; i < klass->genericArgumentCount; ++i)
        {
            if (i > 0)
                out += ',';
            AppendTypeName(out, klass->genericArguments[i]);
        }
        out += '>';
    }
}
} // namespace

char* GetTypeName(const TypeRecord* type)
{
    core::string name(kMemMono);
    AppendTypeName(name, type->klass);
    if (type->byRef)
        name += '&';
    char* text = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}
} // namespace brenic

namespace brenic
{
namespace
{
bool SameArguments(const ClassRecord* klass, const ClassRecord* definition, ClassRecord* const* arguments,
                   int32_t count)
{
    if (klass->genericDefinition != definition || klass->genericArgumentCount != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (klass->genericArguments[i] != arguments[i])
            return false;
    return true;
}

// Scans all classes, linked instances included, so an instance the program made is found before a
// copy is considered. The caller holds the mutex.
ClassRecord* FindInstance(ClassRecord* definition, ClassRecord* const* arguments, int32_t count)
{
    for (ClassRecord* klass : s_Registry->classes)
        if ((klass->traits & kClassGenericInstance) && SameArguments(klass, definition, arguments, count))
            return klass;
    return nullptr;
}

// In a shared body System.Object stands for the one argument of every reference instance.
const TypeRecord* Substituted(const TypeRecord* type, ClassRecord* argument)
{
    if (type->klass != ClassOf<System::Object>())
        return type;
    return type->byRef ? &argument->byRefType : &argument->ownType;
}

// Builds a record for one reference argument that runs the shared instance's code. Traits and
// hasFinalizer are taken from the finished shared record, so FinishDescribed is not needed.
// arrayClass and typeObject are left out on purpose: with them, GetArrayClass and GetTypeObject
// would answer for the shared class.
ClassRecord* CopySharedBody(ClassRecord* shared, ClassRecord* parent, ClassRecord* definition,
                            ClassRecord* const* arguments, int32_t count)
{
    ClassRecord* copy = PLIMO_NEW(ClassRecord, kMemMono)();
    copy->name = shared->name;
    copy->namespaze = shared->namespaze;
    copy->image = shared->image;
    copy->parent = parent;
    copy->typeFlags = shared->typeFlags;
    copy->kind = shared->kind;
    copy->traits = shared->traits;
    copy->instanceSize = shared->instanceSize;
    copy->alignment = shared->alignment;
    copy->construct = shared->construct;
    copy->describe = shared->describe;
    copy->declaringClass = shared->declaringClass;
    copy->genericDefinition = definition;
    copy->genericArguments = AllocateArrayOf<ClassRecord*>(static_cast<size_t>(count));
    std::memcpy(copy->genericArguments, arguments, static_cast<size_t>(count) * sizeof(ClassRecord*));
    copy->genericArgumentCount = count;
    copy->fields = AllocateArrayOf<FieldRecord>(static_cast<size_t>(shared->fieldCount));
    copy->fieldCount = shared->fieldCount;
    for (int32_t i = 0; i < shared->fieldCount; ++i)
    {
        copy->fields[i] = shared->fields[i];
        // The copied field must name its new owner, not the shared record.
        copy->fields[i].parent = copy;
    }
    copy->methods = AllocateArrayOf<MethodRecord*>(static_cast<size_t>(shared->methodCount));
    copy->methodCount = shared->methodCount;
    for (int32_t i = 0; i < shared->methodCount; ++i)
    {
        const MethodRecord* source = shared->methods[i];
        // Copies the whole method record, so it keeps calling the shared code; only the owner and
        // the types in the signature change. A System.Object parameter becomes the argument's
        // ownType, and one by reference its byRefType.
        MethodRecord* method = PLIMO_NEW(MethodRecord, kMemMono)(*source);
        method->declaringClass = copy;
        method->returnType = Substituted(source->returnType, arguments[0]);
        const TypeRecord** parameters =
            AllocateArrayOf<const TypeRecord*>(static_cast<size_t>(source->parameterCount));
        for (int32_t p = 0; p < source->parameterCount; ++p)
            parameters[p] = Substituted(source->parameterTypes[p], arguments[0]);
        method->parameterTypes = parameters;
        copy->methods[i] = method;
    }
    // These arrays are used by both records and not copied, so they must not be freed or changed
    // through either.
    copy->interfaces = shared->interfaces;
    copy->interfaceCount = shared->interfaceCount;
    copy->attributes = shared->attributes;
    copy->attributeCount = shared->attributeCount;
    copy->attributeSetups = shared->attributeSetups;
    copy->hasFinalizer = shared->hasFinalizer;
    copy->ownType = TypeRecord{copy, copy->kind, false};
    copy->byRefType = TypeRecord{copy, copy->kind, true};
    // The body's statics are the shared instance's: its class constructor has run for both.
    copy->initState.store(kClassInitDone, std::memory_order_relaxed);
    copy->registered.store(true, std::memory_order_relaxed);
    return copy;
}
} // namespace

ClassRecord* MakeGenericInstance(ClassRecord* definition, ClassRecord* const* arguments, int32_t count)
{
    if (definition == nullptr || !(definition->traits & kClassGenericDefinition) || count < 1)
        return nullptr;
    {
        // The lock covers only this first lookup and is given up before the class constructor
        // below can run. As the lookup comes before the argument checks, an existing instance over
        // a value type is still returned.
        Mutex::AutoLock lock(s_Registry->mutex);
        if (ClassRecord* found = FindInstance(definition, arguments, count))
            return found;
    }
    if (definition->sharedInstance == nullptr)
        return nullptr;
    // A shared body treats its argument as a reference, which a value type is not, and a bare
    // definition is not a usable class.
    for (int32_t i = 0; i < count; ++i)
        if (arguments[i] == nullptr || (arguments[i]->traits & (kClassValueType | kClassGenericDefinition)))
            return nullptr;
    ClassRecord* shared = EnsureRegistered(definition->sharedInstance());
    // Only single-argument bodies share: their System.Object parameters are the one argument.
    if (count != 1 || shared->genericArgumentCount != 1)
        return nullptr;
    // CopySharedBody marks the copy as initialised, which holds only if the shared statics have
    // been set up by now.
    EnsureClassInitialized(shared);
    ClassRecord* parent = shared->parent != nullptr ? EnsureRegistered(shared->parent) : nullptr;
    // A base that is itself an instance over System.Object follows the argument: if the shared
    // body is D<Object> deriving from B<Object>, the copy for String derives from B<String>.
    // Without this, InheritsFrom would deny that relation. No such base means no instance either.
    if (parent != nullptr && (parent->traits & kClassGenericInstance) && parent->genericArgumentCount == 1 &&
        parent->genericArguments[0] == ClassOf<System::Object>())
    {
        parent = MakeGenericInstance(parent->genericDefinition, arguments, count);
        if (parent == nullptr)
            return nullptr;
    }
    Mutex::AutoLock lock(s_Registry->mutex);
    // Another thread may have added the same instance since the first lookup; a second record
    // would break comparison by address.
    if (ClassRecord* found = FindInstance(definition, arguments, count))
        return found;
    ClassRecord* copy = CopySharedBody(shared, parent, definition, arguments, count);
    AddToRegistry(copy);
    return copy;
}
} // namespace brenic
