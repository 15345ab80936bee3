/*
 * Resolves names such as "Space.Outer+Inner, Assembly, Version=1.0" to type objects and writes the
 * short form back. GetType cuts the text at its commas, picks the image from the assembly part and
 * passes the type part to FindInImage, which looks up the outer class and then walks down the
 * nested ones. A name that resolves to nothing gives null; only a null name raises.
 * get_AssemblyQualifiedName produces "Name, Assembly", which GetType can read.
 */
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstring>

// Types by assembly-qualified name. Only compiled-in images are searched: a name from data never makes
// the runtime load anything.

using brenic::ClassRecord;
using brenic::Ref;

namespace
{
// Strips spaces only, not tabs or other white space. Blank text becomes empty, which the lookups
// treat as not found.
core::string Trimmed(const core::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return core::string(text.c_str() + begin, end - begin, kMemMono);
}

// "Outer+Inner" names a nested class: found among the outer class's nested ones.
ClassRecord* FindNested(ClassRecord* outer, const char* name)
{
    for (int32_t i = 0; outer != nullptr && i < outer->nestedClassCount; ++i)
        if (std::strcmp(outer->nestedClasses[i]->name, name) == 0)
            return outer->nestedClasses[i];
    return nullptr;
}

// For "A.B.Outer+Inner" the plus is at 9, so outerName is "A.B.Outer"; its last dot, at 3, splits
// it into namespace "A.B" and class "Outer", and Inner is then sought among the nested classes of
// Outer.
ClassRecord* FindInImage(const brenic::ImageRecord* image, const core::string& fullName)
{
    if (image == nullptr || fullName.empty())
        return nullptr;
    core::string outerName(kMemMono);
    size_t plus = fullName.find('+');
    outerName = plus == core::string::npos ? fullName : core::string(fullName.c_str(), plus, kMemMono);
    const size_t dot = outerName.rfind('.');
    const core::string namespaze =
        dot == core::string::npos ? core::string(kMemMono) : core::string(outerName.c_str(), dot, kMemMono);
    // Points into outerName, which must stay unchanged until FindClass is done.
    const char* simple = outerName.c_str() + (dot == core::string::npos ? 0 : dot + 1);
    ClassRecord* klass = brenic::FindClass(image, namespaze.c_str(), simple);
    // One nesting level each turn. The part runs to the next plus or to the end of the name, and a
    // level that is not found ends the walk with null.
    while (klass != nullptr && plus != core::string::npos)
    {
        const size_t next = fullName.find('+', plus + 1);
        const core::string part(fullName.c_str() + plus + 1,
                                (next == core::string::npos ? fullName.size() : next) - plus - 1, kMemMono);
        klass = FindNested(klass, part.c_str());
        plus = next;
    }
    return klass;
}
} // namespace

Ref<System::Type> brenic::GetTypeOf(Ref<System::Object> object)
{
    if (!object)
        RaiseNullReferenceException();
    return TypeObjectOf(object->GetClass());
}

Ref<System::Type> System::Type::GetType(Ref<String> typeName)
{
    if (!typeName)
        brenic::RaiseNew(brenic::ClassOf<ArgumentNullException>(), "typeName");
    const core::string text = brenic::Strings::ToUtf8(typeName);
    const size_t comma = text.find(',');
    const core::string fullName =
        Trimmed(comma == core::string::npos ? text : core::string(text.c_str(), comma, kMemMono));
    // With no assembly given only the core library image is searched, so a type from another image
    // needs its assembly named.
    if (comma == core::string::npos)
    {
        ClassRecord* klass = FindInImage(&brenic::kCorlibImage, fullName);
        return klass != nullptr ? brenic::TypeObjectOf(klass) : nullptr;
    }
    // The assembly part ends at its version, culture or key part.
    const size_t assemblyEnd = text.find(',', comma + 1);
    // In "Game.Player, Game, Version=1.0" the commas are at 11 and 17, so the five characters
    // between them, " Game", are taken and trimmed to "Game".
    core::string assembly = Trimmed(
        core::string(text.c_str() + comma + 1,
                     (assemblyEnd == core::string::npos ? text.size() : assemblyEnd) - comma - 1, kMemMono));
    // A comma with nothing behind it gives null; there is no falling back to the core library.
    if (assembly.empty())
        return nullptr;
    assembly += ".dll";
    // An unknown assembly may come through as a null image, which FindInImage answers with null.
    ClassRecord* klass = FindInImage(brenic::FindImage(assembly.c_str()), fullName);
    return klass != nullptr ? brenic::TypeObjectOf(klass) : nullptr;
}

Ref<System::String> System::Type::get_AssemblyQualifiedName()
{
    const ClassRecord* klass = GetRecord();
    core::string name(brenic::Strings::ToUtf8(get_FullName()).c_str(), kMemMono);
    if (klass->image != nullptr)
    {
        core::string image(klass->image->name, kMemMono);
        // The reverse of the ".dll" that GetType adds: "Game.dll" becomes "Game". A name that is
        // nothing but the extension stays whole.
        if (image.size() > 4 && std::strcmp(image.c_str() + image.size() - 4, ".dll") == 0)
            image.resize(image.size() - 4);
        name += ", ";
        name += image;
    }
    return brenic::Strings::FromUtf8(name.c_str());
}
