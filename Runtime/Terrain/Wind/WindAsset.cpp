/*
 * Turns stored words and option bytes into the parameters of a wind model and keeps that model
 * known to the tree wind registry. A load, or SetStoredValues, fills the stored arrays; PostLoad
 * must follow, because only it copies them into the model. Registration lasts from the first
 * PostLoad to the destructor.
 */
#include "Runtime/Terrain/Wind/WindAsset.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"
#include "Runtime/Terrain/Wind/WindAssetTransfer.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(WindAsset, 31610);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(WindAsset)

WindAsset::WindAsset(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Words(label), m_Options(label)
{
    m_Model.SetDefaults();
}

WindAsset::~WindAsset()
{
    // The registry was given raw pointers to m_Model and m_NeedsUpdate, so the entry must go
    // before these members do.
    if (m_Registered)
        GetTreeWindRegistry().RemoveGlobalWind(&m_Model);
}

void WindAsset::ApplyStoredValues()
{
    // Defaults go in first: with 5 stored words, words 5 to 336 keep them.
    m_Model.parameters.SetDefaults();
    if (m_Words.size() > size_t(WindParameters::kWordCount) || m_Options.size() > size_t(WindParameters::kOptionCount))
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Wind asset %s holds more than %d words or %d options; the rest are ignored.", GetName(),
                  WindParameters::kWordCount, WindParameters::kOptionCount);
    std::copy_n(m_Words.begin(), std::min(m_Words.size(), size_t(WindParameters::kWordCount)),
                m_Model.parameters.words);
    std::copy_n(m_Options.begin(), std::min(m_Options.size(), size_t(WindParameters::kOptionCount)),
                m_Model.parameters.options);
    m_Model.ResetState();
    // ResetState turns gusts off, so the stored flag is set after it.
    m_Model.gustsEnabled = m_GustsEnabled ? 1 : 0;
}

void WindAsset::SetStoredValues(const float* words, size_t wordCount, const uint8_t* options,
                                size_t optionCount, bool gustsEnabled)
{
    m_Words.assign(words, words + wordCount);
    m_Options.assign(options, options + optionCount);
    m_GustsEnabled = gustsEnabled;
}

void WindAsset::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    ApplyStoredValues();
    // A second PostLoad rebuilds the model but adds no second entry.
    if (!m_Registered)
    {
        GetTreeWindRegistry().AddGlobalWind(&m_Model, &m_NeedsUpdate);
        m_Registered = true;
    }
}
