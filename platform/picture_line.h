// The line that describes a picture once drawn (or while it is drawn, on the
// page): "picture K <parameters> colour=N points=N", as the renderers print
// it and the page shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Picture `number` (from 1), its parameters' part ("A=... B=... C=... mean=...
// zoom=..."), the colour of its first point and the points drawn so far.
std::string PictureLine(std::int64_t number, std::string_view parameters, int startColour,
                        std::int64_t points);
