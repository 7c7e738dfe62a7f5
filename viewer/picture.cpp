// One picture: its parameters, the orbit, the colour passes and the keys.
#include "platform/graphics/graphics.h"
#include "platform/keyboard/keyboard.h"
#include "viewer/formulas.h"
#include "viewer/viewer.h"

void ChooseParameters() {
    ParamA = build_formulas::Parameter();
    ParamB = build_formulas::Parameter();
    ParamC = build_formulas::Parameter();
    // The order matters: the mean needs all three new parameters, and the zoom needs the new mean.
    MeanSize = build_formulas::MeanSize(ParamA, ParamB, ParamC);
    Zoom = build_formulas::Zoom(MeanSize);
}

std::string PictureParameters() {
    return "A=" + Hex(ParamA) + " B=" + Hex(ParamB) + " C=" + Hex(ParamC) +
           " mean=" + Hex(MeanSize) + " zoom=" + Hex(Zoom);
}

void RunPicture() {
    ChooseParameters();
    DrawPicture(ParamA, ParamB, ParamC, Zoom);
}

void DrawPicture(Real6 a, Real6 b, Real6 c, Real6 zoom) {
    // The orbit held as exact doubles, the formulas in their held forms.
    const Held heldA = HeldOf(a), heldB = HeldOf(b), heldC = HeldOf(c), heldZoom = HeldOf(zoom);
    Held x{0}, y{0};
    // Summed in 32 bits, the low 16 bits kept.
    PenColor = static_cast<std::int16_t>(build_formulas::StartColour());
    PointsInPass = 0;
    PassesDone = 0;
    LastKey = 'a';
    for (;;) {
        PlotPoint(build_formulas::Scaled(x, heldZoom), build_formulas::Scaled(y, heldZoom),
                  PenColor);
        // Both new coordinates come from the old x, so neither x nor y may be assigned until both
        // are computed.
        const Held newX = build_formulas::NewX(x, y, heldB, heldC);
        const Held newY = build_formulas::NewY(heldA, x);
        x = newX;
        y = newY;
        PointsInPass = static_cast<std::int16_t>(PointsInPass + 1);
        // The count passes 1000 at the 1001st point, which ends the pass. Colours climb to 15 and
        // then return to 9, so a picture starting at 14 goes 14, 15, 9, 10.
        if (PointsInPass > 1000) {
            PassesDone = static_cast<std::int16_t>(PassesDone + 1);
            PenColor = static_cast<std::int16_t>(PenColor + 1);
            if (PenColor > 15) PenColor = 9;
            PointsInPass = 0;
        }
        if (KeyPressed()) break;
        // With a limit of 12 the loop ends once PassesDone is 12, after 12012 points. A limit of
        // zero or below leaves only a key to end it.
        if (PassLimit > 0 && PassesDone > PassLimit - 1) break;
    }
    ClearDevice();
    // When the pass limit ended the picture and no key waits, LastKey is still 'a', so the picture
    // loop goes on.
    if (KeyPressed()) LastKey = ReadKey();
}
