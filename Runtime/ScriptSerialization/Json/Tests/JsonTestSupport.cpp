/*
 * Builds the filled record that the JSON tests write out. The constructor settles the matrix, and
 * the factory then sets member after member on a default sample and returns it by value. The
 * numbers sit near the ends of their ranges, and neighbouring values differ, so a narrowed,
 * swapped or dropped value shows up in the result.
 */
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"

JsonSample::JsonSample()
{
    // The class declares the matrix without an initialiser, so its sixteen floats get their start
    // value here.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = 0.0f;
}

JsonSample MakeJsonSample()
{
    JsonSample s;
    s.flag = true;
    // Kept to 0 or 1, because the check-box form carries only true or false and could not give
    // back another number.
    s.checkBox = 1;
    s.byte = 200;
    s.signedByte = -100;
    s.shortValue = -30000;
    s.unsignedShort = 60000;
    s.intValue = -2000000000;
    // Above the signed 32-bit maximum of 2147483647, so a detour through int32_t would turn it
    // negative.
    s.unsignedInt = 4000000000u;
    s.longValue = -9000000000000000000ll;
    s.unsignedLong = 18446744073709551615ull;
    // Equals 0x0102030405060708: eight different bytes, so a wrong byte order is visible.
    s.hexLong = 72623859790382856ll;
    s.hexUnsignedLong = 0x8000000000000001ull;
    s.floatValue = 0.1f;
    s.doubleValue = 1e30;
    s.text = "tab\tquote\"slash/\xC3\xA9";
    s.vector2 = Vector2f(1.5f, -2.5f);
    s.vector3 = Vector3f(1, 2, 3);
    s.vector4 = Vector4f(4, 5, 6, 7);
    s.rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    s.color = ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f);
    s.color32 = ColorRGBA8(10, 20, 30, 40);
    s.rect = Rectf(1, 2, 30, 40);
    s.bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
    // Gives 1 to 16, all different, so a transposed matrix cannot pass for the right one.
    for (int i = 0; i < 16; ++i)
        s.matrix.m_Data[i] = static_cast<float>(i + 1);
    s.mask = BitField(0x20u);
    Keyframe<float> first(0.0f, 1.0f);
    Keyframe<float> second(2.0f, 3.0f);
    second.inSlope = 0.5f;
    second.outSlope = -0.5f;
    s.curve.AddKey(first);
    s.curve.AddKey(second);
    s.curve.SetPreInfinity(kCurveLoop);
    s.curve.SetPostInfinity(kCurvePingPong);
    s.curve.SetRotationOrder(1);
    const Gradient::ColorKey colours[3] = {{ColorRGBA(1, 0, 0, 1), 0.0f},
                                           {ColorRGBA(0, 1, 0, 1), 0.5f},
                                           {ColorRGBA(0, 0, 1, 1), 1.0f}};
    const Gradient::AlphaKey alphas[3] = {{1.0f, 0.0f}, {0.5f, 0.25f}, {0.0f, 1.0f}};
    s.gradient.SetColorKeys(colours, 3);
    s.gradient.SetAlphaKeys(alphas, 3);
    s.gradient.m_Mode = 1;
    s.offset = RectOffset{1, 2, 3, 4};
    s.style.m_Name = "button";
    s.style.m_Hover.m_Background = 77;
    s.style.m_OnFocused.m_TextColor = ColorRGBA(0.5f, 0.25f, 0.125f, 1.0f);
    s.style.m_Padding = RectOffset{5, 6, 7, 8};
    s.style.m_Font = 12;
    s.style.m_FontSize = 14;
    s.style.m_Alignment = 4;
    s.style.m_WordWrap = true;
    s.style.m_RichText = false;
    s.style.m_ContentOffset = Vector2f(1, -1);
    s.style.m_FixedHeight = 20.0f;
    s.style.m_StretchWidth = false;
    s.style.m_StretchHeight = true;
    s.reference = 42;
    s.child.id = 9;
    s.child.name = "child";
    for (int32_t n : {3, -1, 4})
        s.numbers.push_back(n);
    for (uint8_t b : {1, 0, 1})
        s.checkBoxes.push_back(b);
    s.points.push_back(Vector3f(1, 0, 0));
    s.points.push_back(Vector3f(0, 1, 0));
    s.names.push_back(core::string("first"));
    // An empty string must still count as an element.
    s.names.push_back(core::string(""));
    s.children.resize(2);
    // Each child sets one member and leaves the other at its default.
    s.children[0].id = 1;
    s.children[1].name = "second";
    s.gradients.resize(1);
    s.gradients[0].m_Mode = 1;
    return s;
}
