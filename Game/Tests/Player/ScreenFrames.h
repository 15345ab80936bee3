#pragma once

#include "Game/Tests/Player/GameTestScenes.h"

#include <cstdint>
#include <ostream>
#include <vector>

// Screens as drawn over the HUD in a 1136 x 640 frame: their frames and the HUD's elements found by the
// skin's colours, and their captions read inside their frames.

// A box of pixels, right and bottom excluded.
struct PixelBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Meets(const PixelBox& other) const
    {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const PixelBox& box);

// A box of the HUD in its units, centred at (x, y) with the view's centre at (568, 320).
PixelBox HudBox(int x, int y, int width, int height);
// The lower half of a slot, where its name stands under its count.
PixelBox LowerHalf(const PixelBox& slot);

// The skin's frames read tan in their bevels and bands, unlike the world's grey floors and red walls.
bool IsSkin(const uint8_t* p);
// The box the skin's pixels take within the given one (empty when there are none).
PixelBox SkinWithin(const CapturedFrame& frame, const PixelBox& within);

// The HUD as it stands in a frame: its bottom row of buttons and, when shown, the row of action points
// across its top, each the box its skin takes.
std::vector<PixelBox> HudElementsIn(const CapturedFrame& frame);
// A screen's frame stands whole where its layout puts it: the flat band inside each of its edges is one
// colour from end to end, so nothing of the HUD is drawn over it and none of the screen's own buttons lies on
// it, and just outside its top and bottom edges no skin shows where the HUD has nothing, so none sticks out.
void ExpectAWholeFrame(const CapturedFrame& frame, const PixelBox& box, const std::vector<PixelBox>& hud);
// No HUD element meets the screen's frame, which stands whole; returns the HUD's elements as found.
std::vector<PixelBox> ExpectAScreenClearOfTheHud(const CapturedFrame& frame, const PixelBox& screen);

struct FramedLabel
{
    PixelBox frame;
    const char* text;
};

// Each label read whole by tesseract from a crop of its frame's inside alone.
void ExpectLabelsInTheirFrames(const fs::path& png, const std::vector<FramedLabel>& labels);
