// One picture: its parameters, the orbit, the colour passes and the keys.
#include "arith/build.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "viewer/viewer.h"

using namespace build;

Real6 ParamA{}, ParamB{}, ParamC{};
Real6 MeanSize{};
std::int16_t PenColor = 0;
std::int16_t PointsInPass = 0;
std::int16_t PassesDone = 0;

Real6 ChooseParameters() {
    ParamA = ToReal6(NextUnitReal() * Const(100) - Const(50));
    ParamB = ToReal6(NextUnitReal() * Const(100) - Const(50));
    ParamC = ToReal6(NextUnitReal() * Const(100) - Const(50));
    MeanSize = ToReal6((Abs(ParamA) + Abs(ParamB) + Abs(ParamC)) / Const(3));
    return ToReal6(Const(6) - Abs(MeanSize / Const(10)));
}

void DrawPicture(Real6 a, Real6 b, Real6 c, Real6 zoom) {
    Real6 x = Real6Zero, y = Real6Zero;
    // 9 plus the whole part of 7r, summed in 32 bits, the low 16 bits kept.
    PenColor = static_cast<std::int16_t>(NearestInt32(WholePart(NextUnitReal() * Const(7))) + 9);
    PointsInPass = 0;
    PassesDone = 0;
    LastKey = 'a';
    for (;;) {
        PlotPoint(x * zoom, y * zoom, PenColor);
        // x' = y - Sgn(x) * sqrt(|b*x - c|): b*x and the subtraction of c are
        // Real6 operations in both builds; the root path is the build's Real.
        const Real root = SquareRoot(Abs(b * x - c));
        const Real6 newX = ToReal6(y - IntReal(Sgn(x)) * root);
        const Real6 newY = a - x;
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
