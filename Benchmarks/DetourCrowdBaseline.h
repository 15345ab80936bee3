#pragma once

// DetourCrowd on the polygons of the navigation benchmark's crowd, its baseline: kept in a unit of its
// own, as its names meet the engine's.

constexpr int kCrowdAgents = 200;
constexpr int kCrowdCells = 32;

// Agent i's start (x, z) and the x it walks to along its row.
inline void CrowdStartAndGoal(int i, float& x, float& z, float& toX)
{
    const int row = i / 10, column = i % 10;
    x = row % 2 == 0 ? 1.0f + 1.4f * float(column) : 31.0f - 1.4f * float(column);
    z = 1.0f + 1.5f * float(row);
    toX = 32.0f - x;
}

class DetourCrowdBaseline
{
public:
    DetourCrowdBaseline();
    ~DetourCrowdBaseline();
    DetourCrowdBaseline(const DetourCrowdBaseline&) = delete;
    DetourCrowdBaseline& operator=(const DetourCrowdBaseline&) = delete;

    // Every agent back at its start, sent to its goal.
    void Restart();
    void Update(float deltaTime);

private:
    struct Scene;
    Scene* m_Scene;
};
