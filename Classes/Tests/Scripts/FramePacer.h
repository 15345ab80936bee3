#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Paces the player for exact frame times: each Update waits until more real time than the time
// manager's maximum step has passed, so every frame advances by exactly that step. It logs
// "FramePacer frame <count> time <Time.time> delta <Time.deltaTime>" and quits at quitAtFrame.
namespace PlimoPlayerTests
{
class FramePacer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FramePacer, PlimoEngine::MonoBehaviour)
public:
    int32_t quitAtFrame;

private:
    void Update();

    int32_t m_Frames;
};
} // namespace PlimoPlayerTests
