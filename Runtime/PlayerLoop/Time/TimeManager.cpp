/*
 * Advances the game's clocks and lets readers see one of two records through the active copy: the
 * frame record, or the fixed record while a fixed step runs. Update moves frame time on from the
 * platform clock, applying the cap and the scale. StepFixedTime is then called repeatedly, moving
 * fixed time towards frame time one step per call, until it returns false and puts the frame
 * record back. m_ZeroTime links the platform clock to game time, and resets, scene loads and
 * pauses set flags that the next calls use up.
 */
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"

#include <cmath>
#include <cstring>

PLIMO_REGISTER_CLASS(TimeManager, 5);

namespace
{
const float kDefaultFixedTimestep = 0.02f;
const double kMinimumAdvance = 0.00001;

// The slot is looked up on each call, so the reader follows a replaced manager and gives 0 while
// the slot is empty.
double ReadCurrentTime()
{
    const TimeManager* manager = FindTimeManager();
    return manager != nullptr ? manager->GetCurTime() : 0.0;
}

double ReadFixedTime()
{
    const TimeManager* manager = FindTimeManager();
    return manager != nullptr ? manager->GetFixedTime() : 0.0;
}

double ReadFrameTime()
{
    const TimeManager* manager = FindTimeManager();
    return manager != nullptr ? manager->GetFrameTime() : 0.0;
}

int32_t ReadFrameCount()
{
    const TimeManager* manager = FindTimeManager();
    return manager != nullptr ? manager->GetFrameCount() : 0;
}

double ReadTimeSinceLevelLoad()
{
    const TimeManager* manager = FindTimeManager();
    return manager != nullptr ? manager->GetTimeSinceLevelLoad() : 0.0;
}
} // namespace

// Dereferences the slot without a check, so the manager must already exist; FindTimeManager can be
// tested for null.
TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetGameManager(kTimeManager));
}

TimeManager* FindTimeManager()
{
    return static_cast<TimeManager*>(GetGameManager(kTimeManager));
}

TimeManager::TimeManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    std::memset(&m_FixedTime, 0, sizeof(m_FixedTime));
    std::memset(&m_DynamicTime, 0, sizeof(m_DynamicTime));
    std::memset(&m_ActiveTime, 0, sizeof(m_ActiveTime));
    m_SkipNextUpdate = m_ResetSmoothing = m_FirstFixedStep = m_InFixedStep = false;
    m_FrameCount = m_RenderFrameCount = 0;
    m_ZeroTime = m_StartTime = m_LevelLoadOffset = 0.0;
    // Must be set before ResetTime, which divides by it.
    m_FixedTimestep = kDefaultFixedTimestep;
    m_TimeScale = m_MaximumAllowedTimestep = m_MaximumParticleTimestep = 0.0f;
    ResetTime(IsPlayModeActive());

    // The delayed calls schedule against whichever manager holds the slot.
    GameTimeSource source;
    source.currentTime = &ReadCurrentTime;
    source.fixedTime = &ReadFixedTime;
    source.frameTime = &ReadFrameTime;
    source.frameCount = &ReadFrameCount;
    source.timeSinceLevelLoad = &ReadTimeSinceLevelLoad;
    SetGameTimeSource(source);
}

TimeManager::~TimeManager() = default;

void TimeManager::ResetDefaults()
{
    m_FixedTimestep = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = 1.0f / 3.0f;
    m_MaximumParticleTimestep = 0.03f;
}

// ResetTime leaves the fixed record's smoothed delta alone, so it is set here from the loaded
// step; a step of 0.02 gives an inverse of 50.
void TimeManager::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    m_FixedTime.smoothedDelta = m_FixedTimestep;
    m_FixedTime.inverseDelta = 1.0f / m_FixedTimestep;
}

void TimeManager::CheckConsistency()
{
    // Written so that NaN ends inside the range as well.
    if (!(m_FixedTimestep >= 0.0001f))
        m_FixedTimestep = 0.0001f;
    else if (m_FixedTimestep > 10.0f)
        m_FixedTimestep = 10.0f;
    // Compared after the fixed step has been clamped, so a frame's cap is at least one step: a
    // step of 0.5 raises a cap of 0.333 to 0.5.
    if (!(m_MaximumAllowedTimestep >= m_FixedTimestep))
        m_MaximumAllowedTimestep = m_FixedTimestep;
    if (!(m_MaximumParticleTimestep >= m_FixedTimestep))
        m_MaximumParticleTimestep = m_FixedTimestep;
    // The range a script may set. A damaged scale past it would ask a frame for more fixed steps than
    // it can ever run; a scale that is not a number runs at normal speed.
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > 100.0f)
        m_TimeScale = 100.0f;
}

void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime.time = m_DynamicTime.lastTime = m_DynamicTime.realTime = 0.0;
    if (playing)
    {
        m_DynamicTime.delta = 0.02f;
        m_DynamicTime.unscaledDelta = 0.02f;
        m_DynamicTime.inverseDelta = 50.0f;
    }
    else
    {
        m_DynamicTime.delta = 0.0f;
        m_DynamicTime.inverseDelta = 0.0f;
    }
    m_DynamicTime.smoothedDelta = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;

    m_FixedTime.time = m_FixedTime.lastTime = m_FixedTime.realTime = 0.0;
    m_FixedTime.unscaledDelta = m_FixedTimestep;
    m_FixedTime.inverseDelta = 1.0f / m_FixedTimestep;

    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;
    // The next Update only refreshes real time and the counters, the one after advances a nominal
    // 0.02, and the first fixed step runs at time 0.
    m_SkipNextUpdate = m_ResetSmoothing = m_FirstFixedStep = true;
    m_FrameCount = m_RenderFrameCount = 0;
    m_StartTime = m_ZeroTime = SecondsSinceStart();
    m_LevelLoadOffset = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double clock = SecondsSinceStart();
    const double previousRealTime = m_DynamicTime.realTime;
    m_DynamicTime.realTime = clock - m_StartTime;
    m_DynamicTime.unscaledDelta = static_cast<float>(m_DynamicTime.realTime - previousRealTime);

    if (m_SkipNextUpdate)
    {
        m_SkipNextUpdate = false;
        return;
    }

    const double t = m_DynamicTime.time;
    const double scale = m_TimeScale;
    double next;
    if (m_ResetSmoothing)
        next = t + 0.02 * scale;
    else
    {
        // m_ZeroTime was rebased last frame, so this is the real time since then. With time 4,
        // zero 6, clock 10.1 and scale 2, elapsed is 0.1 and next is 4.2. The cap applies before
        // scaling.
        const double elapsed = (clock - m_ZeroTime) - t;
        if (elapsed > m_MaximumAllowedTimestep)
            next = t + static_cast<double>(m_MaximumAllowedTimestep) * scale;
        else if (elapsed < kMinimumAdvance)
            next = t + kMinimumAdvance * scale;
        else if (std::fabs(scale - 1.0) <= 0.000001)
            next = clock - m_ZeroTime;
        else
            next = t + elapsed * scale;
    }

    const float delta = static_cast<float>(next - t);
    // At scale 0 the delta is 0, and the inverse falls back to 1 instead of dividing by zero.
    m_DynamicTime.inverseDelta = delta > kMinimumAdvance ? 1.0f / delta : 1.0f;

    // From 0 the weight goes 0.2, 0.36, 0.488 towards 1, so k goes 1, 0.56, 0.41 towards 0.2. The
    // first delta therefore counts in full instead of being averaged with the initial 0.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothedDelta = delta * k + m_DynamicTime.smoothedDelta * (1.0f - k);

    m_DynamicTime.lastTime = t;
    m_DynamicTime.time = next;
    m_DynamicTime.delta = delta;
    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;

    // A clamped or scaled advance is not caught up later.
    m_ZeroTime = clock - next;

    if (m_ResetSmoothing)
    {
        m_ResetSmoothing = false;
        // Makes k equal 1 on the next frame, so the nominal 0.02 step drops out of the average.
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

// With a step of 0.02 and frame time 0.05, the calls after a reset run steps at 0, 0.02 and 0.04;
// the next would reach 0.06, so it returns false.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.time + static_cast<double>(m_FixedTimestep);
    const double t = m_DynamicTime.time;
    if (m_FirstFixedStep)
        m_FixedTime.lastTime = m_FixedTime.time;
    else
    {
        if (next > t)
        {
            m_ActiveTime = m_DynamicTime;
            m_InFixedStep = false;
            return false;
        }
        m_FixedTime.lastTime = m_FixedTime.time;
        m_FixedTime.time = next;
        // Guards the division below; at scale 0 the real time and unscaled delta keep their
        // values.
        if (m_TimeScale != 0.0f)
        {
            const double previousRealTime = m_FixedTime.realTime;
            // Steps back from the frame's real time by the unscaled gap: frame time 5, real time
            // 8, next 4.9 and scale 0.5 give 7.8.
            m_FixedTime.realTime = m_DynamicTime.realTime + (next - t) / m_TimeScale;
            m_FixedTime.unscaledDelta = static_cast<float>(m_FixedTime.realTime - previousRealTime);
        }
    }
    m_FixedTime.delta = m_FixedTimestep;
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

// Must match the test in StepFixedTime, but changes no state.
bool TimeManager::IsFixedStepDue() const
{
    return m_FirstFixedStep || m_FixedTime.time + static_cast<double>(m_FixedTimestep) <= m_DynamicTime.time;
}

// Time since the load restarts at 0: loading at 12.5 stores -12.5, so 13 reads as 0.5. The flags
// keep the load's duration out of game time.
void TimeManager::DidLoadLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.time;
    m_SkipNextUpdate = true;
    m_ResetSmoothing = true;
}

void TimeManager::SetPaused()
{
    // The next advance is a nominal 0.02 times the scale, not the measured gap, and m_ZeroTime is
    // rebased after it.
    m_ResetSmoothing = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN fails both comparisons, so it is refused too and the current scale stays.
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        LogMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, "", 417,
                   kLogModeError, 0);
}

double TimeManager::GetRealtimeSinceStartup() const
{
    // Reads the platform clock directly, so it moves on within a frame and ignores the time scale.
    return SecondsSinceStart() - m_StartTime;
}

// The loading back ends open the object's "Base" node themselves: the settings are read straight into it.
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
