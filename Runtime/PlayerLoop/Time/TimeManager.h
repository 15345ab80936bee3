#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The state of one clock.
struct TimeRecord
{
    double time;
    double lastTime;
    // Unscaled seconds since the time base at which this record's time was reached.
    double realTime;
    float delta;
    float unscaledDelta;
    float smoothedDelta;
    // Bias correction of the smoothing, 0..1.
    float smoothingWeight;
    float inverseDelta;
};

// The game's clocks: frame time, the fixed-timestep clock, the time scale, real time since start-up and
// the frame counters. Readers read the active record, which is the fixed record while a fixed step runs
// and the frame record otherwise. Main thread only.
class TimeManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
public:
    DECLARE_SERIALIZE_TYPE("TimeManager")

    TimeManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TimeManager() override;

    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    PLIMO_DECLARE_OBJECT_SERIALIZE();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The player loop's first stage.
    virtual void Update();
    // The fixed-timestep loop's condition: true when one more fixed step runs now.
    bool StepFixedTime();
    bool IsFixedStepDue() const;
    void ResetTime(bool playing);
    void DidLoadLevel();
    void SetPaused();
    // 0..100; anything else is refused with a message.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    double GetCurTime() const { return m_ActiveTime.time; }
    float GetDeltaTime() const { return m_ActiveTime.delta; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.unscaledDelta; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothedDelta; }
    float GetInvDeltaTime() const { return m_ActiveTime.inverseDelta; }
    double GetRealtime() const { return m_ActiveTime.realTime; }
    double GetFixedTime() const { return m_FixedTime.time; }
    double GetFrameTime() const { return m_DynamicTime.time; }
    float GetFixedDeltaTime() const { return m_FixedTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumAllowedTimestep; }
    float GetMaximumParticleTimestep() const { return m_MaximumParticleTimestep; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.time + m_LevelLoadOffset; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }

    // The whole records, for tests and for copies handed to jobs.
    const TimeRecord& GetFixedRecord() const { return m_FixedTime; }
    const TimeRecord& GetDynamicRecord() const { return m_DynamicTime; }
    const TimeRecord& GetActiveRecord() const { return m_ActiveTime; }

    void SetFixedDeltaTime(float step) { m_FixedTimestep = step; }
    void SetMaximumDeltaTime(float maximum) { m_MaximumAllowedTimestep = maximum; }
    void SetMaximumParticleTimestep(float maximum) { m_MaximumParticleTimestep = maximum; }

private:
    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_SkipNextUpdate;
    bool m_ResetSmoothing;
    bool m_FirstFixedStep;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    // Platform clock seconds minus game time.
    double m_ZeroTime;
    // Platform clock seconds at the last reset.
    double m_StartTime;
    // Minus the game time at the last scene load.
    double m_LevelLoadOffset;
    bool m_InFixedStep;

    float m_FixedTimestep;
    float m_TimeScale;
    float m_MaximumAllowedTimestep;
    float m_MaximumParticleTimestep;
};

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep");
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep");
    TRANSFER(m_TimeScale);
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

// The manager in its slot; only valid once one is loaded or created.
TimeManager& GetTimeManager();
// The manager in its slot, or null.
TimeManager* FindTimeManager();
