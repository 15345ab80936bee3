/*
 * Resolves a dotted path of field names to one byte offset inside a script object, and writes
 * float values there. BindScriptFieldPath looks up each segment in the current class, adds the
 * field's offset and goes on in the field's type. WriteScriptFieldValue then works from the
 * finished binding alone, without names or classes.
 */
#include "Runtime/Animation/Playables/ScriptFieldBinding.h"

#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

#include <cstring>

namespace
{
// Taken off each nested offset: a struct field at 24 holding a float reported at 20 gives 24 + (20
// - 16) = 28.
constexpr int32_t kObjectHeaderSize = 16;

struct Segment
{
    // Points into the caller's path and is not terminated at the segment's end, so the length must
    // go with it.
    const char* start;
    size_t length;
};

// The next non-empty segment at or after text; false at the end.
bool NextSegment(const char*& text, Segment& segment)
{
    // Runs of stops count as one, so "a..b" gives "a" and then "b", and "a." ends after "a".
    while (*text == '.')
        ++text;
    if (*text == '\0')
        return false;
    const char* end = std::strchr(text, '.');
    if (end == nullptr)
        end = text + std::strlen(text);
    segment = Segment{text, static_cast<size_t>(end - text)};
    text = end;
    return true;
}

bool IsStopClass(const AnimationScriptingHooks& hooks, void* klass)
{
    return klass == hooks.coreClass(kAnimationCorePlayableBehaviour) ||
           klass == hooks.coreClass(kAnimationCoreScriptableObject);
}

// The first field of that name that klass or a base declares, below the stop classes.
bool FindField(const AnimationScriptingHooks& hooks, void* klass, const Segment& name, AnimationScriptField& found)
{
    for (void* c = klass; c != nullptr && !IsStopClass(hooks, c); c = hooks.parentOf(c))
    {
        AnimationScriptField field;
        for (int32_t i = 0; hooks.declaredField(c, i, field); ++i)
        {
            // The terminator test keeps "pos" from matching "position". It stays within the name,
            // because strncmp has just matched that many characters.
            if (std::strncmp(field.name, name.start, name.length) == 0 && field.name[name.length] == '\0')
            {
                found = field;
                return true;
            }
        }
    }
    return false;
}
} // namespace

bool BindScriptFieldPath(const char* path, void* scriptObject, ScriptFieldBinding& binding)
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    if (path == nullptr || scriptObject == nullptr || hooks.classOf == nullptr || hooks.declaredField == nullptr)
        return false;
    const char* rest = path;
    Segment segment;
    if (!NextSegment(rest, segment))
        return false;
    void* klass = hooks.classOf(scriptObject);
    int32_t offset = 0;
    bool nested = false;
    for (;;)
    {
        // Covers both the object's own class and the type of the field just passed.
        if (klass == nullptr)
            return false;
        AnimationScriptField field;
        if (!FindField(hooks, klass, segment, field))
            return false;
        // A nested value type's fields are reported as if it were boxed.
        offset += field.offset - (nested ? kObjectHeaderSize : 0);
        if (!NextSegment(rest, segment))
        {
            if (field.typeKind != kScriptFieldBoolean && field.typeKind != kScriptFieldFloat &&
                field.typeKind != kScriptFieldDouble)
                return false;
            binding.typeKind = field.typeKind;
            binding.offset = offset;
            return true;
        }
        klass = field.typeClass;
        nested = true;
    }
}

void WriteScriptFieldValue(const ScriptFieldBinding& binding, void* objectAddress, float value)
{
    // The object must have the layout the path was bound on, since the offset is not checked here.
    char* at = static_cast<char*>(objectAddress) + binding.offset;
    switch (binding.typeKind)
    {
    case kScriptFieldFloat:
        // Copying bytes asks nothing of the address's alignment.
        std::memcpy(at, &value, sizeof value);
        break;
    case kScriptFieldDouble:
    {
        const double wide = value;
        std::memcpy(at, &wide, sizeof wide);
        break;
    }
    // Writes a single byte. Exactly 0.001f gives 0, and so does NaN, which fails both comparisons.
    case kScriptFieldBoolean:
        *at = (value > 0.001f || value < -0.001f) ? 1 : 0;
        break;
    default:
        break;
    }
}
