// The viewer's global state, in one place (see viewer/state.h).
#include "viewer/state.h"

std::int16_t PassLimit = 0;
std::int16_t MaxX = 0, MaxY = 0;
std::int16_t CenterX = 0, CenterY = 0;

Real6 ParamA{}, ParamB{}, ParamC{};
Real6 MeanSize{};
Real6 Zoom{};

std::int16_t PenColor = 0;
std::int16_t PointsInPass = 0;
std::int16_t PassesDone = 0;
std::uint8_t LastKey = 0;
