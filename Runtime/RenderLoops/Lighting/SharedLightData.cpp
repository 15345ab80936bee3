/*
 * Holds a light's authored parameters and derives from them what rendering and light selection
 * read. CheckConsistency clamps the authored fields into the ranges that Precalc relies on;
 * Precalc then computes the final colour, spot terms and area range and packs them, together with
 * the current transform, into the 16-float shader record. Light records and falloff tables are
 * both reference counted and freed by the release that drops the last reference. The free
 * functions at the end work out a light's bake category, decide whether it can be used and pick
 * the main light.
 */
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Below the threshold intensity an area light reaches nowhere (the root would be of a negative number).
float AreaLightRange(float intensity, const Vector2f& size)
{
    // Intensity 1 on a 1 by 1 light gives sqrt(200 - 1) * 1 * 0.5, about 7.0534, the same value
    // Reset stores. The longer side alone sets the scale.
    return std::sqrt(std::max(intensity / 0.005f - 1.0f, 0.0f)) * std::max(size.x, size.y) * 0.5f;
}

void InitialShaderRecord(LightShaderRecord& record)
{
    // The starting record is black, has zero range and is directional. The last element is
    // overwritten below with the type's bits.
    const float initial[16] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    std::memcpy(record.values, initial, sizeof(initial));
    const int32_t directional = kLightDirectional;
    // The integer's bits are copied, not converted to a float value, so the type must be read back
    // through GetType; as a float, type 1 would look like a tiny denormal.
    std::memcpy(&record.values[15], &directional, sizeof(directional));
}
} // namespace

int32_t LightShaderRecord::GetType() const
{
    int32_t type;
    std::memcpy(&type, &values[15], sizeof(type));
    return type;
}

LightFalloff::Table* LightFalloff::Table::Create(const float (&samples)[kSampleCount])
{
    // The table starts with count 0, so whoever keeps it must take a reference, as SetTable does.
    // The samples are copied, and the caller's array need not outlive the call.
    Table* table = new (AllocateWithLabel(sizeof(Table), alignof(Table), kMemGI)) Table();
    table->m_Kit = new (AllocateWithLabel(sizeof(FalloffKitTable), 16, kMemGI)) FalloffKitTable();
    table->m_Kit->header = 0;
    std::memcpy(table->m_Kit->samples, samples, sizeof(table->m_Kit->samples));
    table->m_Kit->scale = 1.0f;
    return table;
}

void LightFalloff::Table::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. A
    // table that was never held, with count 0, is freed here too.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;
    DeleteWithLabel(m_Kit, kMemGI);
    m_Kit = nullptr;
    // The memory came from AllocateWithLabel through placement new, so the destructor is run by
    // hand and the block goes back under the same label.
    this->~Table();
    FreeWithLabel(this, kMemGI);
}

LightFalloff::LightFalloff(const LightFalloff& other) : m_TableRef(other.m_TableRef)
{
    std::memcpy(m_Table, other.m_Table, sizeof(m_Table));
    // The copied pointer is a second holder of the same table and needs its own reference, which
    // the destructor gives back.
    if (m_TableRef != nullptr)
        m_TableRef->AddRef();
}

LightFalloff& LightFalloff::operator=(const LightFalloff& other)
{
    std::memcpy(m_Table, other.m_Table, sizeof(m_Table));
    // SetTable does the counting; copying the pointer directly would leak the old table and leave
    // the new one uncounted.
    SetTable(other.m_TableRef);
    return *this;
}

LightFalloff::~LightFalloff()
{
    SetTable(nullptr);
}

namespace
{
LightFalloff::DefaultTableQuery s_DefaultTableQuery = nullptr;
}

void LightFalloff::SetDefaultTableQuery(DefaultTableQuery query)
{
    s_DefaultTableQuery = query;
}

void LightFalloff::ResetToDefault()
{
    if (s_DefaultTableQuery != nullptr)
        if (Table* table = s_DefaultTableQuery())
            SetTable(table);
}

void LightFalloff::SetTable(Table* table)
{
    // Taking the reference first keeps the table alive when it is set again on its only holder:
    // the count goes 1, 2, 1 instead of reaching 0 in between.
    if (table != nullptr)
        table->AddRef();
    Table* old = m_TableRef;
    m_TableRef = table;
    if (old != nullptr)
        old->Release();
}

// The count starts at 1, so the creator already owns a reference and ends it with Release, unlike
// a falloff table, which starts at 0.
SharedLightData::SharedLightData(MemLabelIdentifier label)
    : m_MemLabel(label), m_RefCount(1), m_CommandBuffers(label, kLightEventCount)
{
    InitialShaderRecord(m_ShaderRecord);
    m_LocalToWorld.SetIdentity();
    m_WorldToLocal.SetIdentity();
}

// Copies every field except the count, which starts again at 1 for the new holder. The list is
// written out by hand: a field added to the class but not here would silently take its default in
// each clone. The falloff copy shares the table and adds a reference to it.
SharedLightData::SharedLightData(const SharedLightData& other)
    : m_MemLabel(other.m_MemLabel), m_RefCount(1), m_InstanceID(other.m_InstanceID), m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask), m_Type(other.m_Type), m_Intensity(other.m_Intensity),
      m_Range(other.m_Range), m_AreaSize(other.m_AreaSize), m_SpotAngle(other.m_SpotAngle),
      m_CookieSize(other.m_CookieSize), m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle),
      m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle), m_RenderMode(other.m_RenderMode),
      m_BakingOutput(other.m_BakingOutput), m_Lightmapping(other.m_Lightmapping), m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo), m_Cookie(other.m_Cookie), m_CookieInfo(other.m_CookieInfo),
      m_ColorTemperature(other.m_ColorTemperature), m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows), m_ShaderRecord(other.m_ShaderRecord), m_FinalColor(other.m_FinalColor),
      m_AreaLightRange(other.m_AreaLightRange), m_LocalToWorld(other.m_LocalToWorld),
      m_WorldToLocal(other.m_WorldToLocal), m_BounceIntensity(other.m_BounceIntensity), m_Falloff(other.m_Falloff),
      m_CommandBuffers(other.m_CommandBuffers)
{
}

SharedLightData* SharedLightData::Create(MemLabelIdentifier label)
{
    return new (AllocateWithLabel(sizeof(SharedLightData), 16, label)) SharedLightData(label);
}

SharedLightData* SharedLightData::Clone() const
{
    return new (AllocateWithLabel(sizeof(SharedLightData), 16, m_MemLabel)) SharedLightData(*this);
}

void SharedLightData::Release() const
{
    // A previous count of 1 identifies the last holder, and only that thread goes on to destroy
    // the record.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The label lives inside the record, so it is saved before the destructor runs and then used
    // to free the memory.
    const MemLabelIdentifier label = m_MemLabel;
    SharedLightData* self = const_cast<SharedLightData*>(this);
    self->~SharedLightData();
    FreeWithLabel(self, label);
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBA(1, 1, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1, 1);
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // This and the next value are the cotangent and inverse cosine of 15 degrees, half the default
    // spot angle. They are written as constants because Precalc is not called here; the shader
    // record likewise keeps its old contents until it is filled again.
    m_CotanHalfSpotAngle = 3.7320509f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_HasCookie = 0;
    m_DrawHalo = 0;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = 0;
    m_Shadows = ShadowSettings();
    m_FinalColor = ColorRGBA(1, 1, 1, 1);
    m_AreaLightRange = 7.053368f;
    m_CookieInfo = TextureBindingInfo();
    m_BounceIntensity = 1.0f;
    m_Falloff.ResetToDefault();
}

void SharedLightData::CheckConsistency()
{
    if (Texture* cookie = m_Cookie)
    {
        const bool cube = cookie->Is<Cubemap>();
        // A point light keeps only a cubemap cookie, and other types keep only one that is not a
        // cubemap; a mismatch drops the reference without a message.
        if ((m_Type == kLightPoint) != cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            LogReport(kLogModeError, m_InstanceID, "Spotlight cookies must be square (width and height must be equal)");
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, 0, 3);
    // Only 1, 2 and 4 are accepted, and anything else becomes 4. Area lights are then forced to 2,
    // whatever was authored.
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    if (m_Type == kLightArea)
        m_Lightmapping = 2;
    m_Range = std::max(m_Range, 0.0f);
    m_Intensity = std::max(m_Intensity, 0.0f);
    m_AreaSize.x = std::max(m_AreaSize.x, 0.0f);
    m_AreaSize.y = std::max(m_AreaSize.y, 0.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower bound follows the range, so short lights may use a closer near plane: range 10
    // allows 0.1, range 2 allows 0.02. The range must already be clamped, or a negative one would
    // make this bound negative.
    m_Shadows.m_NearPlane = std::clamp(m_Shadows.m_NearPlane, std::min(m_Range * 0.01f, 0.1f), 10.0f);
    m_BounceIntensity = std::max(m_BounceIntensity, 0.0f);
}

void SharedLightData::Precalc(bool linearIntensity)
{
    // Here the intensity is applied before the conversion to linear, in the other branch after it.
    // With intensity 2 and a channel of 0.5, this branch converts 1.0, while the other converts
    // 0.5 and doubles the result. Colour temperature counts only in the other branch, and alpha is
    // never converted.
    if (!linearIntensity)
    {
        m_FinalColor.r = GammaToLinearSpace(m_Intensity * m_Color.r);
        m_FinalColor.g = GammaToLinearSpace(m_Intensity * m_Color.g);
        m_FinalColor.b = GammaToLinearSpace(m_Intensity * m_Color.b);
        m_FinalColor.a = m_Intensity * m_Color.a;
    }
    else
    {
        const ColorRGBA tint =
            m_UseColorTemperature != 0 ? ColorTemperatureToRGB(m_ColorTemperature) : ColorRGBA(1, 1, 1, 1);
        m_FinalColor.r = tint.r * GammaToLinearSpace(m_Color.r) * m_Intensity;
        m_FinalColor.g = tint.g * GammaToLinearSpace(m_Color.g) * m_Intensity;
        m_FinalColor.b = tint.b * GammaToLinearSpace(m_Color.b) * m_Intensity;
        m_FinalColor.a = tint.a * m_Color.a * m_Intensity;
    }
    const float half = m_SpotAngle * 0.5f * kDegToRad;
    // The spot angle limits of 1 and 179 degrees keep both the sine and the cosine of the half
    // angle above zero, so neither division fails.
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);
    m_AreaLightRange = AreaLightRange(m_Intensity, m_AreaSize);
    // This has to come last, because the record is built from the final colour and the area range
    // computed above.
    FillLightShaderRecord(*this, m_ShaderRecord);
}

void SharedLightData::SetTransform(const Transform& transform)
{
    // Only the matrices change here. The shader record holds a copy of the position and direction,
    // so a moved light shows there only after the record is filled again.
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

void SharedLightData::UpdateCookie()
{
    // CheckConsistency can drop the cookie without touching the binding info, so this must run
    // after it for the info to match.
    FillTextureBindingInfo(m_CookieInfo, static_cast<Texture*>(m_Cookie), true);
}

ColorRGBA GetLightColorInActiveSpace(const SharedLightData& light)
{
    ColorRGBA color = light.m_FinalColor;
    // The stored final colour is linear in either intensity mode, so only a gamma project (0)
    // needs converting back. Alpha passes through unchanged.
    if (GetActiveColorSpace() == 0)
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    return color;
}

void FillLightShaderRecord(const SharedLightData& light, LightShaderRecord& out)
{
    float* v = out.values;
    const ColorRGBA color = GetLightColorInActiveSpace(light);
    v[8] = color.r;
    v[9] = color.g;
    v[10] = color.b;
    v[11] = color.a;
    v[12] = light.GetEffectiveRange();
    std::memcpy(&v[15], &light.m_Type, sizeof(int32_t));
    const Vector3f position = light.GetPosition();
    const Vector3f forward = light.GetForward();
    // Range 10 gives 25 / 100 = 0.25. A zero range gives 0 instead of a division by zero.
    const float inverseRangeSquared = v[12] != 0.0f ? 25.0f / (v[12] * v[12]) : 0.0f;
    switch (light.m_Type)
    {
    case kLightSpot:
    case kLightPoint:
    {
        const float point[8] = {position.x, position.y, position.z, 1, forward.x, forward.y, forward.z, 0};
        std::memcpy(v, point, sizeof(point));
        if (light.m_Type == kLightPoint)
        {
            // A point light has no direction, so the forward vector written just above is replaced
            // by the same fixed values that a directional light gets.
            const float unit[4] = {1, 0, 0, 0};
            std::memcpy(&v[4], unit, sizeof(unit));
        }
        v[13] = inverseRangeSquared;
        v[14] = light.m_Type == kLightSpot ? light.m_SpotAngle : -1.0f;
        break;
    }
    case kLightDirectional:
    {
        // The fourth element is 0 for a direction and 1 for a position, which tells the two apart
        // in the first four floats.
        const float directional[8] = {forward.x, forward.y, forward.z, 0, 1, 0, 0, 0};
        std::memcpy(v, directional, sizeof(directional));
        v[13] = 0.0f;
        v[14] = -1.0f;
        break;
    }
    // Area lights get only colour, range and type; elements 0 to 7, 13 and 14 keep what the record
    // held before.
    case kLightArea:
        break;
    default:
        LogReport(kLogModeError, light.m_InstanceID, "Unsupported light type");
        break;
    }
}

int32_t GetLightmappingMask(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 0x20002;
    return light.m_BakingOutput.lightmappingMask != 0 ? light.m_BakingOutput.lightmappingMask : 0x10001;
}

int32_t GetLightBakeCategory(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    const int32_t mask = GetLightmappingMask(light);
    // The lowest bit wins when several are set: the default 0x10001 gives 0 and a mask of 6 gives
    // 2. A mask with none of the three bits also counts as 0.
    if ((mask & 1) != 0)
        return 0;
    if ((mask & 2) != 0)
        return 2;
    return (mask & 4) != 0 ? 1 : 0;
}

int32_t GetLightBakeType(const SharedLightData& light)
{
    return GetLightBakeCategory(light);
}

bool IsLightUsable(const SharedLightData& light, uint32_t layerMask)
{
    // Category 2 is rejected first, which rules out every area light, so the range and angle tests
    // below concern only point and spot lights.
    if (GetLightBakeCategory(light) == 2 || (light.m_CullingMask & layerMask) == 0 || light.m_Intensity < 0.001f)
        return false;
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return !(light.m_Range < 0.001f || light.m_SpotAngle < 0.001f);
    return true;
}

int SelectMainLight(const SharedLightData* const* lights, int count)
{
    // Starting below zero lets a black light, with score 0, still be chosen when nothing scores
    // higher.
    float best = -1.0f;
    int chosen = -1;
    for (int i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == 2)
            continue;
        float score = light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
        // Shadows outweigh brightness: a white shadowed light of intensity 0.1 scores 1.6 and
        // beats an unshadowed white one of intensity 1, which scores 1.
        if (light.m_Shadows.m_Type != 0)
            score *= 16.0f;
        // The strict comparison keeps the earlier light on a tie, so the order of the list
        // matters.
        if (score > best)
        {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}
