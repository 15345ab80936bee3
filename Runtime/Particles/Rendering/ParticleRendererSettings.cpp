/*
 * Sets the default vertex streams, converts the old stream mask to a list and reports codes
 * dropped while reading.
 */
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"

#include "Runtime/Core/Logging/LogMessage.h"

ParticleRendererSettings::ParticleRendererSettings()
{
    std::memset(m_VertexStreams, kParticleStreamListEnd, sizeof(m_VertexStreams));
    m_VertexStreams[0] = kParticleStreamPosition;
    m_VertexStreams[1] = kParticleStreamNormal;
    m_VertexStreams[2] = kParticleStreamColor;
    m_VertexStreams[3] = kParticleStreamUV0;
}

// Mask 27 has bits 0, 1, 3 and 4, giving codes 0, 1, 3, 4, 5. All 14 bits together give 23 codes.
void ParticleRendererSettings::StreamListFromMask(int32_t mask, uint8_t list[kParticleStreamListRoom])
{
    // Codes appended per bit, in bit order; 0xFF ends a row.
    static constexpr uint8_t kCodes[14][3] = {
        {0, 0xFF, 0xFF}, {1, 0xFF, 0xFF},  {2, 0xFF, 0xFF},  {3, 0xFF, 0xFF}, {4, 5, 0xFF},
        {5, 8, 9},       {10, 11, 0xFF},   {14, 12, 0xFF},   {16, 15, 0xFF},  {19, 31, 0xFF},
        {21, 22, 0xFF},  {34, 0xFF, 0xFF}, {38, 0xFF, 0xFF}, {25, 27, 0xFF},
    };
    // Filling the list with end marks first leaves it terminated after the last code.
    std::memset(list, kParticleStreamListEnd, kParticleStreamListRoom);
    int n = 0;
    for (int bit = 0; bit < 14; ++bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        for (uint8_t code : kCodes[bit])
        {
            if (code != 0xFF)
                list[n++] = code;
        }
    }
}

void ParticleRendererSettings::ReportDroppedStreams(const char* rendererName, int32_t instanceID)
{
    if (m_DroppedStreams == 0)
        return;
    // Codes are dropped only once the list is full, so the sum is the stored count: 50 stored
    // codes give 5 + 45.
    LogReport(
        kLogModeError, instanceID,
        "ParticleSystemRenderer \"%s\": the stored vertex stream list holds %d codes; the %d beyond the "
        "first 45 are dropped.",
        rendererName, m_DroppedStreams + kMaxParticleStreams, m_DroppedStreams);
    // Clearing the count keeps later calls silent until another read drops codes.
    m_DroppedStreams = 0;
}
