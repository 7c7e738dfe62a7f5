// One picture: its parameters, the orbit, the colour passes and the keys.
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "viewer/formulas.h"
#include "viewer/viewer.h"

void ChooseParameters() {
    ParamA = build_formulas::Parameter();
    ParamB = build_formulas::Parameter();
    ParamC = build_formulas::Parameter();
    MeanSize = build_formulas::MeanSize(ParamA, ParamB, ParamC);
    Zoom = build_formulas::Zoom(MeanSize);
}

void RunPicture() {
    ChooseParameters();
    DrawPicture(ParamA, ParamB, ParamC, Zoom);
}

void DrawPicture(Real6 a, Real6 b, Real6 c, Real6 zoom) {
    Real6 x = Real6Zero, y = Real6Zero;
    // Summed in 32 bits, the low 16 bits kept.
    PenColor = static_cast<std::int16_t>(build_formulas::StartColour());
    PointsInPass = 0;
    PassesDone = 0;
    LastKey = 'a';
    for (;;) {
        PlotPoint(build_formulas::Scaled(x, zoom), build_formulas::Scaled(y, zoom), PenColor);
        const Real6 newX = build_formulas::NewX(x, y, b, c);
        const Real6 newY = build_formulas::NewY(a, x);
        x = newX;
        y = newY;
        PointsInPass = static_cast<std::int16_t>(PointsInPass + 1);
        if (PointsInPass > 1000) {
            PassesDone = static_cast<std::int16_t>(PassesDone + 1);
            PenColor = static_cast<std::int16_t>(PenColor + 1);
            if (PenColor > 15) PenColor = 9;
            PointsInPass = 0;
        }
        if (KeyPressed()) break;
        if (PassLimit > 0 && PassesDone > PassLimit - 1) break;
    }
    ClearDevice();
    if (KeyPressed()) LastKey = ReadKey();
}
