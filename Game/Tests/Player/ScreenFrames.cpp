/*
 * Judges a screen drawn over the HUD by the pixels of a captured frame. The HUD is searched for at
 * fixed places, which suppose a frame of 1136 x 640, and each find is a box round the skin's
 * pixels there. Those boxes are held against the screen's own box, then excuse skin seen just
 * outside its edges. Captions are read separately, from crops of the saved picture. Nothing is
 * kept between calls.
 */
#include "Game/Tests/Player/ScreenFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// The HUD's buttons, 150 x 56 pixels from row 568.
constexpr int kButtonTop = 568, kButtonWidth = 150, kButtonHeight = 56;
} // namespace

std::ostream& operator<<(std::ostream& out, const PixelBox& box)
{
    return out << "(" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom << ")";
}

// HUD units count y upwards and pixels downwards, so y is taken from 320: (0, -140, 720, 190)
// gives (208, 365) to (928, 555). The halves are whole numbers, so an odd width or height comes
// out one pixel smaller.
PixelBox HudBox(int x, int y, int width, int height)
{
    return {568 + x - width / 2, 320 - y - height / 2, 568 + x + width / 2, 320 - y + height / 2};
}

bool IsSkin(const uint8_t* p)
{
    // Green and blue are held to ratios of red, not to fixed levels, so shading keeps a tan pixel
    // in: (100, 70, 60) passes, a grey of 100 fails on blue and (100, 40, 30) on green.
    return p[0] >= 80 && p[1] * 100 >= p[0] * 68 && p[2] * 100 <= p[0] * 62;
}

PixelBox SkinWithin(const CapturedFrame& frame, const PixelBox& within)
{
    // Starts inside out, so the first match sets all four sides and no match leaves a box that
    // Empty() reports.
    PixelBox found{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (IsSkin(frame.At(x, y)))
                found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                         std::max(found.bottom, y + 1)};
    return found;
}

void ExpectAWholeFrame(const CapturedFrame& frame, const PixelBox& box, const std::vector<PixelBox>& hud)
{
    constexpr int kBand = 10, kCorner = 28, kTolerance = 12;
    // The bevel shades each edge's band its own colour: each is compared with its middle.
    const auto differs = [&](const uint8_t* band, int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return std::abs(p[0] - band[0]) + std::abs(p[1] - band[1]) + std::abs(p[2] - band[2]) > kTolerance;
    };
    const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    // Right and bottom are excluded, so 9 in from one side and 10 from the other are both the
    // tenth pixel.
    const int top = box.top + kBand - 1, bottom = box.bottom - kBand, left = box.left + kBand - 1,
              right = box.right - kBand;
    int broken = 0;
    for (int x = box.left + kCorner; x < box.right - kCorner; ++x)
        broken += differs(frame.At(middleX, top), x, top) + differs(frame.At(middleX, bottom), x, bottom);
    for (int y = box.top + kCorner; y < box.bottom - kCorner; ++y)
        broken += differs(frame.At(left, middleY), left, y) + differs(frame.At(right, middleY), right, y);
    EXPECT_EQ(broken, 0) << "pixels of the band inside the frame " << box << " that are not its colour";
    // The fourth row beyond each edge; a screen that reaches the picture's own edge has no such
    // row, and it is skipped.
    for (int y : {box.top - 4, box.bottom + 3})
    {
        if (y < 0 || y >= frame.height)
            continue;
        for (int x = box.left; x < box.right; ++x)
        {
            bool underHud = false;
            for (const PixelBox& element : hud)
                underHud = underHud || (x >= element.left && x < element.right && y >= element.top && y < element.bottom);
            if (!underHud && IsSkin(frame.At(x, y)))
            {
                ADD_FAILURE() << "skin at " << x << " " << y << " outside the frame " << box;
                return;
            }
        }
    }
}

std::vector<PixelBox> HudElementsIn(const CapturedFrame& frame)
{
    std::vector<PixelBox> hud;
    // The inventory, map, character and end-turn buttons, looked for a few pixels round their places: a full
    // screen's foot stands 8 above their tops.
    for (int left : {13, 177, 341, 973})
        hud.push_back(SkinWithin(frame, {left - 6, kButtonTop - 6, left + kButtonWidth + 6,
                                         kButtonTop + kButtonHeight + 6}));
    // Stays in the list as an empty box when the row is not shown; it then meets nothing and
    // covers no pixel.
    hud.push_back(SkinWithin(frame, {400, 12, 736, 68}));
    return hud;
}

PixelBox LowerHalf(const PixelBox& slot)
{
    return {slot.left, (slot.top + slot.bottom) / 2 - 4, slot.right, slot.bottom};
}

std::vector<PixelBox> ExpectAScreenClearOfTheHud(const CapturedFrame& frame, const PixelBox& screen)
{
    const std::vector<PixelBox> hud = HudElementsIn(frame);
    for (const PixelBox& element : hud)
        EXPECT_FALSE(element.Meets(screen)) << "the HUD's " << element << " on the screen's " << screen;
    ExpectAWholeFrame(frame, screen, hud);
    return hud;
}

void ExpectLabelsInTheirFrames(const fs::path& png, const std::vector<FramedLabel>& labels)
{
    // Inside the bevels, which are wider at the sides than tesseract's margin for a stroke.
    constexpr int kSide = 12, kEnd = 6;
    // A frame of (508, 415) to (628, 465) leaves a crop of 96 x 38 from (520, 421).
    for (const FramedLabel& label : labels)
        EXPECT_EQ(ReadLineInFrame(png, label.frame.left + kSide, label.frame.top + kEnd,
                                  label.frame.right - label.frame.left - 2 * kSide,
                                  label.frame.bottom - label.frame.top - 2 * kEnd),
                  label.text)
            << "in " << label.frame;
}
