#pragma once

#include <cstdint>

class Playable;

// One evaluation walks, for every output, the tree of playables that feeds it from the output's source
// towards the leaves, carrying the weight, speed and play state each playable has through its parents.
// The same walk delivers the graph-start, graph-stop and play-state notifications.

enum EvaluationType : int32_t
{
    kEvaluationNormal = 0,
    kEvaluationGraphStart = 1,
    kEvaluationGraphStop = 2,
    kEvaluationManual = 3,
    kEvaluationGraphDestroy = 4,
};

struct PlayableFrameInfo
{
    uint64_t frameNumber;
    double deltaTime;
    double rootTime;
    uint64_t audioClock;
    uint32_t sampleRate;
    void* playerData; // the script output's user data while ProcessFrame is delivered
    float effectiveWeight;
    float inputWeight;
    float effectiveSpeed;
    int32_t effectivePlayState;
    EvaluationType evaluationType;
};

struct GraphTraversalState
{
    PlayableFrameInfo* frame; // shared by every node of one output's walk
    Playable* playable;
    Playable* parent;
    float weight;
    bool subtreeChanged;
};

struct PlayableVisitor
{
    // Whether to go on into the inputs.
    bool (*visit)(GraphTraversalState& state);
    bool allMultithreaded;
};

void TraversePlayables(PlayableVisitor& visitor, GraphTraversalState& state);
// Advances and prepares each playable once per evaluation; the play-state notifications for the others.
bool PrepareFrameVisitor(GraphTraversalState& state);
