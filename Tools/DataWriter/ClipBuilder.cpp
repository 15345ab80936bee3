/*
 * Turns a JSON description of an animation clip into the type tree and stored bytes of an
 * AnimationClip. BuildClipObject is the entry point: it reads each curve into a DescribedCurve,
 * copies the curves into the clip's editable curve lists and, unless the clip is legacy, also
 * packs them into a muscle constant whose key stream holds cubic segments. A description with
 * "generate" is first expanded into an ordinary curve description and then takes the same route.
 * Bindings, stream curve indices and value deltas all follow the order of the described curves, so
 * that order has to stay the same throughout. The described object is written only as the last
 * step, so a failure leaves it as it was.
 */
#include "Tools/DataWriter/ClipBuilder.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClipTransfer.h"
#include "Runtime/Animation/Clips/ClipBindingConstant.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/MotionGenerator.h"
#include "Tools/DataWriter/MeasuringAllocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using namespace kinevra;

namespace
{
// Transform attributes of generic bindings.
enum TransformAttribute : uint32_t
{
    // These numbers end up in the attribute field of the written bindings, so changing one changes
    // the stored data. Float curves put the CRC-32 of their attribute name in the same field.
    kBindPosition = 1,
    kBindRotation = 2,
    kBindScale = 3,
    kBindEuler = 4,
};
// The class of a curve that drives one of the four transform attributes; float curves replace it
// with the ID of the class they name.
constexpr int32_t kTransformClassID = 4;

// One key of a single component. A vector or quaternion curve is split into several of these
// sequences, because the stream stores each component as a curve of its own.
struct Key
{
    float time;
    // The slopes are in value units per second, since Segment combines them with time differences
    // in seconds.
    float value, in, out;
};

// One component of a described curve: what the key stream samples.
struct ComponentCurve
{
    std::vector<Key> keys;
};

// A curve as read from the description, already checked by ReadCurve: it has at least one key, its
// times strictly ascend and each key has 1 + 3 * components numbers. AddToClip and BuildMuscleClip
// index into the keys without checking again.
struct DescribedCurve
{
    std::string path;
    std::string attribute;
    // One of the TransformAttribute numbers for a transform curve, otherwise the CRC-32 of the
    // attribute name. AddToClip picks the target list by it.
    uint32_t bindAttribute = 0;
    int32_t classID = kTransformClassID;
    // The custom binding that drives the value, as the engine names it when it makes the binding.
    uint8_t customType = 0;
    // 3 for position, scale and euler curves, 4 for rotation, 1 for float curves.
    int components = 1;
    // keys[k] = time, then components values, in-slopes and out-slopes.
    std::vector<std::vector<float>> keys;
};

// Paths, attributes and human binding names are all hashed through here, so that the IDs compared
// and stored are made the same way.
uint32_t Crc(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Times and coefficients share one array of 32-bit words with counts and indices; the copy keeps
// the float's exact bits rather than converting its value.
uint32_t FloatBits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// By the base chain: the writer registers classes without giving them their run-time type ranges.
bool IsLightClass(const TypeRecord* type)
{
    for (; type != nullptr; type = type->base)
        if (type == Light::GetClassTypeRecord())
            return true;
    return false;
}

// Fills the curve from its description, or returns false with the error set. The caller passes a
// freshly made curve, because keys are appended and the fields not set here rely on their
// defaults.
bool ReadCurve(const rapidjson::Value& node, DescribedCurve& curve, std::string& error)
{
    if (!node.IsObject() || !node.HasMember("attribute") || !node["attribute"].IsString() ||
        !node.HasMember("keys") || !node["keys"].IsArray())
    {
        error = "a clip curve needs its \"attribute\" and \"keys\"";
        return false;
    }
    // A missing path, or one that is not a string, becomes the empty path.
    curve.path = node.HasMember("path") && node["path"].IsString() ? node["path"].GetString() : "";
    curve.attribute = node["attribute"].GetString();
    const struct
    {
        const char* name;
        uint32_t bind;
        int components;
    } kTransform[] = {{"m_LocalPosition", kBindPosition, 3},
                      {"m_LocalRotation", kBindRotation, 4},
                      {"m_LocalScale", kBindScale, 3},
                      {"m_LocalEuler", kBindEuler, 3}};
    bool known = false;
    // The four transform attributes are recognised by name alone, so a "class" given beside one of
    // them is ignored.
    for (const auto& t : kTransform)
        if (curve.attribute == t.name)
        {
            curve.bindAttribute = t.bind;
            curve.components = t.components;
            known = true;
        }
    if (!known)
    {
        if (!node.HasMember("class") || !node["class"].IsString())
        {
            error = "the float curve \"" + curve.attribute + "\" needs the \"class\" that owns it";
            return false;
        }
        // The lookup needs a class known to the type registry, because both the stored class ID
        // and the light check come from its record.
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(node["class"].GetString());
        if (type == nullptr)
        {
            error = std::string("a clip curve names the unknown class \"") + node["class"].GetString() + "\"";
            return false;
        }
        curve.classID = type->persistentTypeID;
        curve.bindAttribute = Crc(curve.attribute);
        // A light's properties live in its shared record, reached only through the light's own binding.
        GenericBinding light;
        // Only whether the attribute matches matters here; the binding that the call fills in is
        // dropped, since BuildMuscleClip makes its own.
        if (IsLightClass(type) &&
            GetLightAnimationBinding().MatchAttribute(core::string(curve.attribute.c_str()), false, light))
            curve.customType = uint8_t(kLightBindingKind);
    }
    // Time, then values, in-slopes and out-slopes: a float key has 1 + 3 * 1 = 4 numbers, a
    // position key 10 and a rotation key 13.
    const size_t width = 1 + 3 * static_cast<size_t>(curve.components);
    // Starting below every finite time lets the first key be at any time, negative ones included.
    float previous = -INFINITY;
    for (const rapidjson::Value& key : node["keys"].GetArray())
    {
        if (!key.IsArray() || key.Size() != width)
        {
            error =
                "a key of the curve \"" + curve.attribute + "\" needs " + std::to_string(width) + " numbers";
            return false;
        }
        std::vector<float> numbers;
        for (const rapidjson::Value& number : key.GetArray())
        {
            if (!number.IsNumber())
            {
                error = "a key of the curve \"" + curve.attribute + "\" holds a value that is not a number";
                return false;
            }
            numbers.push_back(number.GetFloat());
        }
        // Strictly ascending times keep the time difference in Segment above zero. Written as a
        // negated comparison, the test also rejects a time that is NaN, and two keys at the same
        // time are an error.
        if (!(numbers[0] > previous))
        {
            error = "the keys of the curve \"" + curve.attribute + "\" are not in ascending time order";
            return false;
        }
        previous = numbers[0];
        curve.keys.push_back(numbers);
    }
    // BuildMuscleClip takes the first and last key of each component, so a curve without keys must
    // not get past this point.
    if (curve.keys.empty())
    {
        error = "the curve \"" + curve.attribute + "\" has no key";
        return false;
    }
    return true;
}

// Converts the flat keys into engine keyframes; make builds one value from consecutive floats. For
// a position curve the value starts at index 1, the in-slope at 4 and the out-slope at 7. The
// maker has to read no more than curve.components floats, or it would run into the next group.
template <class Curve, class Value>
void FillCurve(Curve& out, const DescribedCurve& curve, Value (*make)(const float*))
{
    for (const std::vector<float>& key : curve.keys)
    {
        Keyframe<Value> frame(key[0], make(&key[1]));
        frame.inSlope = make(&key[1 + curve.components]);
        frame.outSlope = make(&key[1 + 2 * curve.components]);
        out.AddKey(frame);
    }
}

Vector3f MakeVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}
Quaternionf MakeQuaternion(const float* v)
{
    return Quaternionf(v[0], v[1], v[2], v[3]);
}
float MakeFloat(const float* v)
{
    return v[0];
}

// Stores the curve in the clip's list for its kind. Legacy and other clips both get these lists;
// the muscle constant is built separately from the same described curves.
void AddToClip(AnimationClip& clip, const DescribedCurve& curve)
{
    switch (curve.bindAttribute)
    {
    case kBindRotation:
    {
        QuaternionCurve record;
        record.path = curve.path.c_str();
        FillCurve(record.curve, curve, &MakeQuaternion);
        clip.m_RotationCurves.push_back(record);
        return;
    }
    case kBindPosition:
    case kBindScale:
    case kBindEuler:
    {
        Vector3Curve record;
        record.path = curve.path.c_str();
        FillCurve(record.curve, curve, &MakeVector);
        (curve.bindAttribute == kBindPosition ? clip.m_PositionCurves
         : curve.bindAttribute == kBindScale  ? clip.m_ScaleCurves
                                              : clip.m_EulerCurves)
            .push_back(record);
        return;
    }
    default:
    {
        FloatCurve record;
        record.path = curve.path.c_str();
        record.attribute = curve.attribute.c_str();
        // The float curve holds a type record, not a number, so the class ID found by ReadCurve is
        // turned back into one here.
        record.classID = GetTypeRegistry().FindTypeOrPlaceholderByClassID(curve.classID);
        FillCurve(record.curve, curve, &MakeFloat);
        clip.m_FloatCurves.push_back(record);
    }
    }
}

// Copies the values into memory from the given allocator, so that they outlive the vector. The
// copy is bytewise, so T must be trivially copyable; null is returned when the allocation gives
// null.
template <typename T>
T* CopyInto(memory::Allocator& allocator, const std::vector<T>& values)
{
    T* data = NewRecords<T>(allocator, values.size());
    if (data != nullptr)
        std::memcpy(data, values.data(), sizeof(T) * values.size());
    return data;
}

// The Hermite segment from key a to key b as cubic coefficients in seconds after a.
void Segment(const Key& a, const Key& b, float out[4])
{
    // With a at time 0 and value 0, b at time 2 and value 4, and both slopes 0, dt is 2 and slope
    // is 2, giving the coefficients -1, 3, 0, 0. At 2 seconds that is -8 + 12 = 4, the value of b.
    const float dt = b.time - a.time;
    const float slope = (b.value - a.value) / dt;
    out[0] = (a.out + b.in - 2 * slope) / (dt * dt);
    out[1] = (3 * slope - 2 * a.out - b.in) / dt;
    out[2] = a.out;
    out[3] = a.value;
    // A stepped segment (infinite slope) holds its first value.
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2]))
        out[0] = out[1] = out[2] = 0;
}

// The human binding index of an Animator curve named by a generic human binding name, else -1.
int32_t HumanBindingIndex(const DescribedCurve& curve)
{
    // Only a single-valued curve on the Animator of the root itself can be a human curve; the same
    // attribute name on another class or a deeper path stays an ordinary float curve.
    if (curve.components != 1 || !curve.path.empty() ||
        curve.classID != Animator::GetClassTypeRecord()->persistentTypeID)
        return -1;
    // The name table is built on first use, and the lookup below needs it filled.
    if (GetHumanBindingNameCount() == 0)
        BuildHumanBindingNames();
    const uint32_t index = FindHumanBindingIndex(Crc(curve.attribute));
    return index == 0xFFFFFFFFu ? -1 : int32_t(index);
}

// Packs the curves into the clip's muscle constant: first the bindings and per-component keys,
// then the frames by time, then the word stream, and last the records that hold them. Returns
// false when a record cannot be allocated or the finished constant does not validate.
bool BuildMuscleClip(AnimationClip& clip, const std::vector<DescribedCurve>& curves, bool loop, bool bakeIntoPose)
{
    std::vector<ComponentCurve> components;
    // Per human binding index, the clip value that drives it.
    std::vector<std::pair<int32_t, int32_t>> humanCurves;
    for (const DescribedCurve& curve : curves)
    {
        GenericBinding binding;
        binding.path = Crc(curve.path);
        binding.attribute = curve.bindAttribute;
        binding.typeID = curve.classID;
        binding.customType = curve.customType;
        const int32_t humanIndex = HumanBindingIndex(curve);
        if (humanIndex >= 0)
        {
            binding.customType = kHumanMuscleCustomType;
            // The size before this curve's component is added is the index of its value. After one
            // position curve, which takes values 0 to 2, a human curve gets index 3.
            humanCurves.push_back({humanIndex, int32_t(components.size())});
        }
        clip.m_ClipBindingConstant.genericBindings.push_back(binding);
        // Component c of a key lies at 1 + c, its slopes one and two groups further on. For y of a
        // position key these are indices 2, 5 and 8.
        for (int c = 0; c < curve.components; ++c)
        {
            ComponentCurve component;
            for (const std::vector<float>& key : curve.keys)
                component.keys.push_back(
                    {key[0], key[1 + c], key[1 + curve.components + c], key[1 + 2 * curve.components + c]});
            components.push_back(component);
        }
    }

    // Keys of different components at exactly the same time share one frame, and the map keeps the
    // frames in ascending time. Within a frame the entries ascend by curve index, because
    // components are visited in order.
    std::map<float, std::vector<std::pair<uint32_t, std::array<float, 4>>>> frames;
    float start = INFINITY, stop = -INFINITY;
    for (uint32_t i = 0; i < components.size(); ++i)
    {
        const std::vector<Key>& keys = components[i].keys;
        start = std::min(start, keys.front().time);
        stop = std::max(stop, keys.back().time);
        for (size_t k = 0; k < keys.size(); ++k)
        {
            // The last key has no following segment, so its cubic is just the constant value and
            // the curve holds it from there on.
            std::array<float, 4> c{0, 0, 0, keys[k].value};
            if (k + 1 < keys.size())
                Segment(keys[k], keys[k + 1], c.data());
            frames[keys[k].time].push_back({i, c});
        }
    }
    // Without curves the range would remain infinite and inverted, so the clip gets a range of one
    // second and the stream stays empty.
    if (components.empty())
        start = 0, stop = 1;

    std::vector<uint32_t> words;
    for (const auto& [time, keys] : frames)
    {
        // A frame is its time, its entry count, and for each entry a curve index with four
        // coefficients: 2 + 5 * n words. One float curve with two keys makes two frames of 7
        // words, and the closing frame adds 7 more, 21 in all.
        words.push_back(FloatBits(time));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const auto& [curve, c] : keys)
        {
            words.push_back(curve);
            for (float coefficient : c)
                words.push_back(FloatBits(coefficient));
        }
    }
    if (!components.empty())
    {
        // The stream ends with a frame later than any sample time; it repeats curve 0's last value.
        words.push_back(FloatBits(INFINITY));
        words.push_back(1);
        words.push_back(0);
        for (float coefficient : {0.0f, 0.0f, 0.0f, components[0].keys.back().value})
            words.push_back(FloatBits(coefficient));
    }

    // Every record and array of the constant is allocated through this wrapper, because its total
    // is handed to SetMuscleClip as the constant's size. Anything taken from another allocator
    // would be missing from that size.
    MeasuringAllocator measured(clip.GetAllocator());
    ClipMuscleConstant* constant = CreateClipMuscleConstant(measured);
    Clip* data = NewRecords<Clip>(measured, 1);
    ValueArrayConstant* binding = NewRecords<ValueArrayConstant>(measured, 1);
    if (constant == nullptr || data == nullptr || binding == nullptr)
        return false;
    // Counted in 32-bit words, not bytes.
    data->m_StreamedClip.dataSize = static_cast<uint32_t>(words.size());
    data->m_StreamedClip.data.Set(CopyInto(measured, words));
    data->m_StreamedClip.curveCount = static_cast<uint32_t>(components.size());
    data->m_Binding.Set(binding);
    constant->m_Clip.Set(data);
    // The first and last value of each component, in the same order as the stream's curve indices,
    // so entry i belongs to curve i.
    std::vector<ValueDelta> deltas;
    for (const ComponentCurve& component : components)
        deltas.push_back({component.keys.front().value, component.keys.back().value});
    constant->m_ValueArrayCount = static_cast<uint32_t>(deltas.size());
    constant->m_ValueArrayDelta.Set(CopyInto(measured, deltas));
    constant->m_StartTime = start;
    constant->m_StopTime = stop;
    constant->m_LoopTime = loop;
    // The body's height and tilt stay in the pose rather than moving the root: a fall lays the body down.
    constant->m_LoopBlendOrientation = bakeIntoPose;
    constant->m_LoopBlendPositionY = bakeIntoPose;
    // Maps each human binding index to the value that drives it. If two curves name the same human
    // binding, the later one wins.
    for (const auto& [humanIndex, value] : humanCurves)
        constant->m_IndexArray[humanIndex] = value;
    // Has to come after the last allocation, since the measured size is read here.
    clip.SetMuscleClip(constant, static_cast<uint32_t>(measured.Size()));
    return ValidateClipMuscleConstant(*constant);
}

// Reads one event. Time and function name are required; an optional field that is missing or of
// another type is skipped without an error and keeps the event's own default. An "intParameter"
// written as 2.0 counts as another type.
bool ReadEvent(const rapidjson::Value& node, AnimationEvent& event, std::string& error)
{
    if (!node.IsObject() || !node.HasMember("time") || !node["time"].IsNumber() ||
        !node.HasMember("functionName") || !node["functionName"].IsString())
    {
        error = "a clip event needs its \"time\" and \"functionName\"";
        return false;
    }
    event.time = node["time"].GetFloat();
    event.functionName = node["functionName"].GetString();
    if (node.HasMember("data") && node["data"].IsString())
        event.data = node["data"].GetString();
    if (node.HasMember("floatParameter") && node["floatParameter"].IsNumber())
        event.floatParameter = node["floatParameter"].GetFloat();
    if (node.HasMember("intParameter") && node["intParameter"].IsInt())
        event.intParameter = node["intParameter"].GetInt();
    return true;
}
} // namespace

// Writes a generated motion in the same form that a hand-written clip description has, so that
// ReadCurve checks it like any other. Strings are copied into the document's allocator, which lets
// the document outlive the motion.
void MakeMotionClipDescription(const GeneratedMotion& motion, const std::string& name, rapidjson::Document& clip)
{
    rapidjson::Document::AllocatorType& a = clip.GetAllocator();
    clip.SetObject();
    clip.AddMember("name", rapidjson::Value(name.c_str(), a), a);
    clip.AddMember("wrapMode", motion.loop ? 2 : 1, a);
    clip.AddMember("sampleRate", 30, a);
    clip.AddMember("loop", motion.loop, a);
    clip.AddMember("bakeIntoPose", true, a);
    rapidjson::Value curves(rapidjson::kArrayType);
    for (const MotionCurve& curve : motion.curves)
    {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("path", rapidjson::Value(curve.path.c_str(), a), a);
        // Left out for transform curves; ReadCurve demands a class for each attribute outside its
        // transform table.
        if (!curve.className.empty())
            entry.AddMember("class", rapidjson::Value(curve.className.c_str(), a), a);
        entry.AddMember("attribute", rapidjson::Value(curve.attribute.c_str(), a), a);
        rapidjson::Value keys(rapidjson::kArrayType);
        for (const std::vector<double>& key : curve.keys)
        {
            rapidjson::Value values(rapidjson::kArrayType);
            for (double value : key)
                values.PushBack(value, a);
            keys.PushBack(values, a);
        }
        // AddMember and PushBack move their value, leaving keys and entry null afterwards, so
        // nothing may be added to them after these calls.
        entry.AddMember("keys", keys, a);
        curves.PushBack(entry, a);
    }
    clip.AddMember("curves", curves, a);
}

bool BuildClipObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (description.IsObject() && description.HasMember("generate"))
    {
        // Only "name" may stand beside "generate". Other members are refused rather than silently
        // lost, because the expanded description replaces this one entirely.
        for (const auto& member : description.GetObject())
            if (std::strcmp(member.name.GetString(), "generate") != 0 && std::strcmp(member.name.GetString(), "name") != 0)
            {
                error = std::string("\"clip.") + member.name.GetString() +
                        "\" does not go with \"generate\", which makes the curves";
                return false;
            }
        GeneratedMotion motion;
        if (!GenerateMotion(description["generate"], "clip.generate", motion, error))
            return false;
        rapidjson::Document clip;
        MakeMotionClipDescription(motion,
                                  description.HasMember("name") && description["name"].IsString()
                                      ? description["name"].GetString()
                                      : "",
                                  clip);
        // The expanded description has no "generate" member, so this recursion goes one level
        // deep.
        return BuildClipObject(clip, object, error);
    }
    if (!description.IsObject())
    {
        error = "a clip is described by an object";
        return false;
    }
    std::vector<DescribedCurve> curves;
    if (description.HasMember("curves"))
    {
        if (!description["curves"].IsArray())
        {
            error = "a clip's \"curves\" is a list";
            return false;
        }
        for (const rapidjson::Value& node : description["curves"].GetArray())
        {
            // The curve is added before it is read, so that ReadCurve fills it in place; on
            // failure the whole list is discarded.
            curves.emplace_back();
            if (!ReadCurve(node, curves.back(), error))
                return false;
        }
    }

    // Made off the registry: only its stored fields are used.
    AnimationClip clip(kMemAnimation, kCreateObjectFromNonMainThread);
    clip.SetName(description.HasMember("name") && description["name"].IsString()
                     ? description["name"].GetString()
                     : "");
    clip.m_Legacy =
        description.HasMember("legacy") && description["legacy"].IsBool() && description["legacy"].GetBool();
    // From here on, a setting that is absent or of the wrong type is passed over and the clip
    // keeps its default, whereas a malformed curve or event fails the build.
    if (description.HasMember("wrapMode") && description["wrapMode"].IsInt())
        clip.m_WrapMode = description["wrapMode"].GetInt();
    if (description.HasMember("sampleRate") && description["sampleRate"].IsNumber())
        clip.m_SampleRate = description["sampleRate"].GetFloat();
    const bool loop =
        description.HasMember("loop") && description["loop"].IsBool() && description["loop"].GetBool();
    for (const DescribedCurve& curve : curves)
        AddToClip(clip, curve);
    if (description.HasMember("events") && description["events"].IsArray())
    {
        for (const rapidjson::Value& node : description["events"].GetArray())
        {
            AnimationEvent event;
            if (!ReadEvent(node, event, error))
                return false;
            clip.m_Events.push_back(event);
        }
        // Events may be described in any order and are stored by time; the stable sort keeps
        // events at the same time in the order they were listed.
        std::stable_sort(clip.m_Events.begin(), clip.m_Events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    const bool bakeIntoPose = description.HasMember("bakeIntoPose") && description["bakeIntoPose"].IsBool() &&
                              description["bakeIntoPose"].GetBool();
    // A legacy clip skips this step and keeps only the curve lists, so "loop" and "bakeIntoPose"
    // have no effect on it.
    if (!clip.m_Legacy && !BuildMuscleClip(clip, curves, loop, bakeIntoPose))
    {
        error = "out of memory for the clip's muscle constant";
        return false;
    }
    // Comes last because it serialises the clip as it stands; a field set after this call would
    // not reach the stored bytes.
    StoreBuiltObject(object, clip, "AnimationClip");
    return true;
}
