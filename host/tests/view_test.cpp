// The view: a real window, the projection to pixels under pan, zoom and a
// UCS, coordinate transformation, and temporary vectors.
#include <windows.h>

#include <cmath>

#include "host/host_test_fixture.h"

namespace host {
namespace {

using ViewTest = HostTest;

// Runs a UCS point through both steps: sds_ucs2rp gives the view-plane point, then
// sds_rp2pix_double gives the fractional pixel. A failed ASSERT_EQ here returns from this helper
// only, so x and y keep their old values.
void to_pixels(const Point& ucs, double& x, double& y) {
    double in[3] = {ucs[0], ucs[1], ucs[2]};
    double rp[3];
    ASSERT_EQ(sds_ucs2rp(in, rp), RTNORM);
    ASSERT_EQ(sds_rp2pix_double(rp, &x, &y), RTNORM);
}

// The window is made at the default setup size, so its client area is 640 by 480; a null
// out-pointer gives RTERROR.
TEST_F(ViewTest, ViewWindowHasAClientAreaAndADeviceContext) {
    HWND window = nullptr;
    ASSERT_EQ(sds_getviewhwnd(&window), RTNORM);
    ASSERT_TRUE(IsWindow(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    HDC dc = GetDC(window);
    EXPECT_NE(dc, nullptr);
    ReleaseDC(window, dc);
    EXPECT_EQ(sds_getviewhwnd(nullptr), RTERROR);
}

TEST_F(ViewTest, ProjectionFollowsPanZoomAndUcs) {
    // Centred on the world origin, so the origin falls on the middle pixel: (640 - 1) / 2 = 319.5
    // and (480 - 1) / 2 = 239.5.
    set_view({{0, 0, 0}, 100.0, 640, 480});
    double x = 0, y = 0;
    to_pixels({0, 0, 0}, x, y);
    EXPECT_DOUBLE_EQ(x, 319.5);
    EXPECT_DOUBLE_EQ(y, 239.5);
    to_pixels({10, 10, 0}, x, y);  // 4.8 pixels a unit; y grows downwards
    // 10 units at 4.8 pixels a unit is 48 pixels off centre on each axis.
    EXPECT_DOUBLE_EQ(x, 319.5 + 48);
    EXPECT_DOUBLE_EQ(y, 239.5 - 48);

    set_view({{10, 10, 0}, 50.0, 640, 480});  // pan to (10, 10), zoom in twice
    to_pixels({10, 10, 0}, x, y);
    EXPECT_DOUBLE_EQ(x, 319.5);
    EXPECT_DOUBLE_EQ(y, 239.5);
    // Half the height doubles the scale to 9.6 pixels a unit, so 10 units right of the centre is
    // 96 pixels.
    to_pixels({20, 10, 0}, x, y);
    EXPECT_DOUBLE_EQ(x, 319.5 + 96);

    set_ucs({{10, 10, 0}, 3.14159265358979323846 / 2});  // UCS X along world Y
    // UCS (10, 0, 0), turned a quarter from origin (10, 10), is world (10, 20): 10 units above the
    // centre. So x stays 319.5 and y is 239.5 - 96 = 143.5; NEAR allows for the cosine of pi/2 not
    // being exactly zero.
    to_pixels({10, 0, 0}, x, y);
    EXPECT_NEAR(x, 319.5, 1e-9);
    EXPECT_NEAR(y, 239.5 - 96, 1e-9);
    int ix = 0, iy = 0;
    double rp[3];
    double in[3] = {10, 0, 0};
    sds_ucs2rp(in, rp);
    EXPECT_EQ(sds_rp2pix(rp, &ix, &iy), RTNORM);
    EXPECT_EQ(iy, 144);  // 143.5 rounded away from zero
}

TEST_F(ViewTest, TransBetweenUcsAndWorld) {
    // Origin at world (5, 0, 0) with UCS X along world Y, so UCS (1, 0, 0) is world (5, 1, 0).
    set_ucs({{5, 0, 0}, 3.14159265358979323846 / 2});
    sds_resbuf from = {nullptr, RTSHORT, {}}, to = {nullptr, RTSHORT, {}};
    from.resval.rint = 1;
    to.resval.rint = 0;
    double point[3] = {1, 0, 0}, out[3];
    ASSERT_EQ(sds_trans(point, &from, &to, 0, out), RTNORM);
    EXPECT_NEAR(out[0], 5, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
    ASSERT_EQ(sds_trans(point, &from, &to, 1, out), RTNORM);  // displacement: no origin shift
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], 1, 1e-12);
    // 9 names no coordinate system, so the call fails.
    to.resval.rint = 9;
    EXPECT_EQ(sds_trans(point, &from, &to, 0, out), RTERROR);
}

TEST_F(ViewTest, GeometryCalls) {
    double a[3] = {1, 1, 0}, b[3] = {1, 3, 0}, out[3];
    // From (1, 1) to (1, 3) runs straight up: distance 2 and angle pi/2. Reversed, the angle comes
    // back as 3pi/2, not -pi/2.
    EXPECT_DOUBLE_EQ(sds_distance(a, b), 2.0);
    EXPECT_DOUBLE_EQ(sds_angle(a, b), 3.14159265358979323846 / 2);
    EXPECT_DOUBLE_EQ(sds_angle(b, a), 3 * 3.14159265358979323846 / 2);
    // Angle 0 and distance 4 from x = 1 give x = 5.
    sds_polar(a, 0, 4, out);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    // Only y is checked: it stays at the given point's 1.
    EXPECT_EQ(sds_osnap(a, "_END ", out), RTNORM);
    EXPECT_DOUBLE_EQ(out[1], 1.0);
}

// The same list drawn twice toggles its segment off: shown goes from one segment to none, while
// the log keeps both calls.
TEST_F(ViewTest, VectorsDrawnTwiceAreRemoved) {
    double p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0};
    sds_resbuf* vectors = sds_buildlist(RTSHORT, 256, RT3DPOINT, p1, RT3DPOINT, p2, 0);
    EXPECT_EQ(sds_grvecs(vectors, nullptr), RTNORM);
    EXPECT_EQ(shown_vectors().size(), 1u);
    EXPECT_EQ(shown_vectors()[0].colour, 256);
    EXPECT_EQ(sds_grvecs(vectors, nullptr), RTNORM);
    EXPECT_TRUE(shown_vectors().empty());
    EXPECT_EQ(vector_log().size(), 2u);
    sds_relrb(vectors);
    // One colour and a single end point leave an unpaired point, which is rejected.
    sds_resbuf* odd = sds_buildlist(RTSHORT, 1, RT3DPOINT, p1, 0);
    EXPECT_EQ(sds_grvecs(odd, nullptr), RTERROR);
    sds_relrb(odd);
}

TEST_F(ViewTest, VectorsAreGivenInTheCurrentUcs) {
    // UCS turned a quarter about Z, its origin at world (10, 0, 0): UCS X
    // runs along world Y.
    set_ucs({{10, 0, 0}, 3.14159265358979323846 / 2});
    double p1[3] = {1, 0, 0}, p2[3] = {2, 0, 0};
    sds_resbuf* vectors = sds_buildlist(RTSHORT, 1, RT3DPOINT, p1, RT3DPOINT, p2, 0);
    ASSERT_EQ(sds_grvecs(vectors, nullptr), RTNORM);
    ASSERT_EQ(shown_vectors().size(), 1u);
    const VectorSegment& shown = shown_vectors()[0];
    // UCS (1, 0, 0) and (2, 0, 0) are world (10, 1, 0) and (10, 2, 0), so shown segments are
    // stored in world coordinates.
    const Point world_from{10, 1, 0}, world_to{10, 2, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(shown.from[i], world_from[i], 1e-12);
        EXPECT_NEAR(shown.to[i], world_to[i], 1e-12);
    }
    // Drawn again in the same UCS, the same segment goes away.
    ASSERT_EQ(sds_grvecs(vectors, nullptr), RTNORM);
    EXPECT_TRUE(shown_vectors().empty());
    sds_relrb(vectors);
}

}  // namespace
}  // namespace host
