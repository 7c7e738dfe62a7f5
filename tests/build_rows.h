// The computations of the viewer, written once as the viewer writes them,
// against the names of one build. Included once per build by builds_test.cpp
// with BUILD_ROWS_BUILD naming the build's namespace and BUILD_ROWS_NAME the
// namespace that receives these functions; no include guard on purpose.
namespace BUILD_ROWS_NAME {

using namespace BUILD_ROWS_BUILD;

inline std::int32_t Center(std::int16_t maxCoordinate) {
    return NearestInt32(IntReal(maxCoordinate) / Const(2));
}
inline Real6 Parameter() {
    return ToReal6(NextUnitReal() * Const(100) - Const(50));
}
inline Real6 MeanSize(Real6 a, Real6 b, Real6 c) {
    return ToReal6((Abs(a) + Abs(b) + Abs(c)) / Const(3));
}
inline Real6 Zoom(Real6 meanSize) {
    return ToReal6(Const(6) - Abs(meanSize / Const(10)));
}
inline std::int32_t StartColour() {
    return NearestInt32(WholePart(NextUnitReal() * Const(7))) + 9;
}
inline Real6 Scaled(Real6 v, Real6 zoom) {
    return v * zoom;
}
inline std::int32_t Pixel(Real6 offset) {
    return NearestInt32(offset);
}
inline Real6 NewX(Real6 x, Real6 y, Real6 b, Real6 c) {
    return ToReal6(y - IntReal(Sgn(x)) * SquareRoot(Abs(b * x - c)));
}
inline Real6 NewY(Real6 a, Real6 x) {
    return a - x;
}
inline Real6 OneThird() {
    return ToReal6(Const(1) / Const(3));
}

} // namespace BUILD_ROWS_NAME
