/*
 * Ties one social leaderboard to one native score request. The native side gets this object with
 * the request and can then pass title, range limit, local score and score list to the setters,
 * which convert the records and forward them to the wrapped leaderboard. Without a wrapped
 * leaderboard the setters do nothing. Loading and Dispose go straight to the native side, and the
 * finaliser disposes the request when nobody else has done so.
 */
#include "Managed/PlimoEngine/Social/GcLeaderboard.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace PlimoEngine::SocialPlatforms::GameCenter
{
// Leaves m_NativeHandle alone; that field belongs to the native side.
void GcLeaderboard::Ctor(Ref<SocialLeaderboard> board)
{
    m_GenericLeaderboard = board;
}

Ref<GcLeaderboard> GcLeaderboard::New(Ref<SocialLeaderboard> board)
{
    Ref<GcLeaderboard> wrapper = brenic::New<GcLeaderboard>();
    wrapper->Ctor(board);
    return wrapper;
}

void GcLeaderboard::Finalize()
{
    // Does the work of a finally block: the base finaliser runs after a normal Dispose and also
    // after a managed exception, and the bare throw then raises that same exception again.
    try
    {
        Dispose();
    }
    catch (const brenic::ManagedException&)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

bool GcLeaderboard::Wraps(Ref<SocialLeaderboard> board)
{
    // Compares references, not identifiers: two leaderboards with the same ID do not match. A null
    // argument matches a wrapper that holds no leaderboard.
    return board == m_GenericLeaderboard;
}

void GcLeaderboard::SetScores(Ref<brenic::Array<GcScoreData>> scoreDatas)
{
    // Checked first, so without a leaderboard the incoming array is not even read.
    if (!m_GenericLeaderboard)
        return;
    const int32_t count = scoreDatas->GetLength();
    // A new array takes the leaderboard's old one's place, in the order delivered; zero records
    // give an empty array, not null.
    Ref<Scores> scores = brenic::NewArrayOf<Ref<SocialScore>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*scores)[i] = (*scoreDatas)[i].ToScore();
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Ref<System::String> title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Internal_LoadScores(Ref<System::String> category, int32_t from, int32_t count,
                                        Ref<Identifiers> userIDs, int32_t playerScope, int32_t timeScope,
                                        Ref<System::Object> callback)
{
    // The name lists the managed parameters, while the function type begins with the object itself
    // as an extra first argument. The two must change together, as the call goes through a cast
    // that the compiler cannot check against the native function.
    PLIMO_ICALL("PlimoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,"
                "System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)",
                void (*)(System::Object*, System::String*, int32_t, int32_t, System::Array*, int32_t, int32_t,
                         System::Object*))
    (this, category.Get(), from, count, static_cast<System::Array*>(userIDs.GetObject()), playerScope,
     timeScope, callback.GetObject());
}

// Asks the native side each time; the m_Loading field of the social leaderboard is not consulted.
bool GcLeaderboard::Loading()
{
    return PLIMO_ICALL("PlimoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                       bool (*)(System::Object*))(this);
}

// Nothing on this side records that it ran, so an explicit call followed by the finaliser reaches
// the native side twice.
void GcLeaderboard::Dispose()
{
    PLIMO_ICALL("PlimoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()", void (*)(System::Object*))
    (this);
}
} // namespace PlimoEngine::SocialPlatforms::GameCenter

using PlimoEngine::SocialPlatforms::GameCenter::GcLeaderboard;

PLIMO_DESCRIBE(GcLeaderboard, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter", "GcLeaderboard")
{
    d.Field("m_NativeHandle", &GcLeaderboard::m_NativeHandle);
    d.Field("m_GenericLeaderboard", &GcLeaderboard::m_GenericLeaderboard);
    d.Method(".ctor", &GcLeaderboard::Ctor);
    d.Method("Wraps", &GcLeaderboard::Wraps);
    d.Method("SetScores", &GcLeaderboard::SetScores);
    d.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
    d.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
    d.Method("SetTitle", &GcLeaderboard::SetTitle);
    d.Method("Internal_LoadScores", &GcLeaderboard::Internal_LoadScores);
    d.Method("Loading", &GcLeaderboard::Loading);
    d.Method("Dispose", &GcLeaderboard::Dispose);
}
