/*
 * Fills an array with one curve value per particle. The curve's variant is chosen once, before the
 * loop, and then run over whole groups of four.
 */
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

void EvaluateMinMaxCurveByAge(const MinMaxCurve& curve, const float* percentAge, const uint32_t* seeds,
                              uint32_t salt, float* out, size_t count)
{
    DispatchMinMaxCurve(curve,
                        [&](const auto& variant)
                        {
                            // Groups are not cut short: a count of 5 reads eight ages and seeds
                            // and writes eight values.
                            for (size_t i = 0; i < count; i += 4)
                            {
                                float times[4], randoms[4];
                                for (int k = 0; k < 4; ++k)
                                {
                                    times[k] = percentAge[i + k] * 0.01f;
                                    randoms[k] = ModuleRandom01(seeds[i + k], salt);
                                }
                                variant.Evaluate4(times, randoms, out + i);
                            }
                        });
}
