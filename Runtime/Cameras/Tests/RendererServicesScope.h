#pragma once

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

// The job queue and the transform change dispatch that bounds updates need. The program's start-up or
// other cases' fixtures may already hold them for the program's life, with jobs' fences still out: a
// case makes only what is missing and destroys only what it made.
class RendererServicesScope
{
public:
    RendererServicesScope()
        : m_OwnsJobQueue(GetJobQueue() == nullptr),
          m_OwnsChangeDispatch(TransformChangeDispatch::Get() == nullptr)
    {
        if (m_OwnsJobQueue)
            CreateJobSystemQueue();
        if (m_OwnsChangeDispatch)
            TransformChangeDispatch::CreateInstance();
    }
    ~RendererServicesScope()
    {
        if (m_OwnsChangeDispatch)
            TransformChangeDispatch::DestroyInstance();
        if (m_OwnsJobQueue)
            DestroyJobSystemQueue();
    }
    RendererServicesScope(const RendererServicesScope&) = delete;
    RendererServicesScope& operator=(const RendererServicesScope&) = delete;

private:
    bool m_OwnsJobQueue;
    bool m_OwnsChangeDispatch;
};
