// The pixels of an orbit computed step by step with the operations that each
// build's rules name for every computation, without the viewer's expression
// types: the software build all Real6 operations, the coprocessor build with
// the extended steps spelled out.
#pragma once

#include <cstdint>
#include <vector>

#include "arith/real6.h"

// MeanSize and Zoom of the parameters (a, b, c) as each build computes them.
struct MeanAndZoom {
    Real6 mean, zoom;
};
MeanAndZoom SoftwareMeanAndZoom(Real6 a, Real6 b, Real6 c);
MeanAndZoom CoprocessorMeanAndZoom(Real6 a, Real6 b, Real6 c);

struct OrbitPixel {
    std::int16_t x, y;
    friend bool operator==(const OrbitPixel&, const OrbitPixel&) = default;
};

// The first `count` pixels of the orbit of (a, b, c) scaled by `zoom` around
// the centre (centreX, centreY).
std::vector<OrbitPixel> SoftwareOrbit(Real6 a, Real6 b, Real6 c, Real6 zoom, std::int16_t centreX,
                                      std::int16_t centreY, int count);
std::vector<OrbitPixel> CoprocessorOrbit(Real6 a, Real6 b, Real6 c, Real6 zoom,
                                         std::int16_t centreX, std::int16_t centreY, int count);
