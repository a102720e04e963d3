// The globe's motion and geometry, stepped frame by frame as the launcher steps it.
#include "screens/globe_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ui::globe {
namespace {

constexpr float kDegree = kPi / 180.0f;

TEST(GlobeReadOut, ShowsTheViewCentreWithHemispheres) {
  struct Case {
    float yaw;
    float pitch;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, 0.0f, "LAT 0.0000\xC2\xB0 N // LON 0.0000\xC2\xB0 E"},
      {0.0f, 0.85f, "LAT 48.7014\xC2\xB0 N // LON 0.0000\xC2\xB0 E"},
      {-1.25f, 0.28f, "LAT 16.0428\xC2\xB0 N // LON 71.6197\xC2\xB0 E"},
      {1.0f, -0.5f, "LAT 28.6479\xC2\xB0 S // LON 57.2958\xC2\xB0 W"},
      {2.5f, -0.85f, "LAT 48.7014\xC2\xB0 S // LON 143.2394\xC2\xB0 W"},
      // Beyond half a turn the longitude comes round from the other side.
      {-4.0f, 0.0f, "LAT 0.0000\xC2\xB0 N // LON 130.8169\xC2\xB0 W"},
      {7.0f, 0.0f, "LAT 0.0000\xC2\xB0 N // LON 41.0705\xC2\xB0 W"},
      {-7.0f, 0.0f, "LAT 0.0000\xC2\xB0 N // LON 41.0705\xC2\xB0 E"},
      {-0.0f, -0.0f, "LAT 0.0000\xC2\xB0 N // LON 0.0000\xC2\xB0 E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreReadOut(c.yaw, c.pitch), c.text) << "yaw " << c.yaw << " pitch " << c.pitch;
  }
}

// Steps the view with a fixed frame time until the target is reached, checking every frame that
// it turns in one direction only; returns the seconds taken.
float TurnUntilArrived(ViewState& view, float dt, float direction) {
  float seconds = 0;
  for (int frame = 0; frame < 10000 && view.HasTarget(); ++frame) {
    const float before = view.yaw;
    Advance(view, dt);
    seconds += dt;
    EXPECT_GE(ShortestTurn(before, view.yaw) * direction, 0.0f) << "frame " << frame;
    EXPECT_GT(view.yaw, -kPi - 1e-6f);
    EXPECT_LE(view.yaw, kPi + 1e-6f);
  }
  EXPECT_FALSE(view.HasTarget());
  return seconds;
}

TEST(GlobeTurn, ReachesTheHeadquartersTheShorterWayAtAnyFrameRate) {
  // From the start view (71.6 E) the way to 77.0 W over Greenwich is 148.6 degrees, shorter than
  // the 211.4 degrees across the date line; from 114.6 W the way is east, 37.6 degrees.
  struct Case {
    float startYaw;
    float dt;
    float direction;
  };
  const Case cases[] = {
      {-1.25f, 1 / 60.0f, +1}, {-1.25f, 1 / 30.0f, +1}, {-1.25f, 1 / 144.0f, +1},
      {2.0f, 1 / 60.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startYaw << " dt " << c.dt);
    ViewState view;
    view.yaw = c.startYaw;
    SelectMarker(view, kHomeMarker);
    EXPECT_EQ(view.selectedMarker, kHomeMarker);
    const float start = view.yaw;
    const float seconds = TurnUntilArrived(view, c.dt, c.direction);
    EXPECT_LT(std::fabs(CentreLongitudeDegrees(view.yaw) - -77.0365), 0.01 / kDegree);
    EXPECT_LT(std::fabs(ShortestTurn(start, view.yaw)), kPi);
    // The turn eases out over about a second whatever the frame rate.
    if (c.startYaw == -1.25f) {
      EXPECT_GT(seconds, 0.9f);
      EXPECT_LT(seconds, 1.4f);
    }
    // The headquarters face the viewer, near enough for their label.
    const Projection projection(0, 0, 100, view.yaw, view.pitch);
    const Marker& hq = kMarkers[kHomeMarker];
    EXPECT_GT(projection.AtDegrees(hq.latitude, hq.longitude).depth, 10.0f);
    // Then the idle spin takes over.
    const float arrived = view.yaw;
    Advance(view, 0.5f);
    EXPECT_NEAR(view.yaw - arrived, 0.096f, 1e-5f);
  }
}

TEST(GlobeTurn, CrossesTheDateLineWhenThatIsShorter) {
  ViewState view;
  view.yaw = 3.0f;
  view.targetYaw = -3.0f;  // 0.28 rad away across +pi, 5.9 rad the other way
  float turned = 0;
  for (int frame = 0; frame < 1000 && view.HasTarget(); ++frame) {
    const float before = view.yaw;
    Advance(view, 1 / 60.0f);
    const float step = ShortestTurn(before, view.yaw);
    EXPECT_GE(step, 0.0f) << "frame " << frame;
    turned += step;
  }
  EXPECT_FALSE(view.HasTarget());
  EXPECT_NEAR(turned, 2 * kPi - 6.0f, 0.01f);
  EXPECT_LT(std::fabs(ShortestTurn(view.yaw, -3.0f)), 0.01f);
}

TEST(GlobeTurn, AVeryLongFrameLandsOnTheTargetAtOnce) {
  ViewState view;
  SelectMarker(view, 1);  // London, 0.1278 W
  Advance(view, 0.5f);
  EXPECT_NEAR(view.yaw, 0.1278f * kDegree, 1e-5f);
  Advance(view, 0.5f);
  EXPECT_FALSE(view.HasTarget());
}

TEST(GlobeTurn, AMarkerOutsideTheTableChangesNothing) {
  for (int marker : {-1, kMarkerCount}) {
    ViewState view;
    SelectMarker(view, marker);
    EXPECT_EQ(view.selectedMarker, kHomeMarker);
    EXPECT_FALSE(view.HasTarget());
  }
}

TEST(GlobeSpin, TurnsSteadilyEastwardAndStopsWhileHeld) {
  ViewState view;
  for (int frame = 0; frame < 4; ++frame) Advance(view, 0.25f);
  EXPECT_NEAR(view.yaw, -1.25f + 0.192f, 1e-5f);
  EXPECT_NEAR(view.clock, 2.7f, 1e-5f);

  view.dragging = true;
  view.targetYaw = 0.5f;
  Advance(view, 1.0f);
  EXPECT_NEAR(view.yaw, -1.25f + 0.192f, 1e-5f) << "a held globe neither spins nor turns";
  EXPECT_NEAR(view.clock, 5.4f, 1e-5f) << "the markers keep pulsing";
}

TEST(GlobeSpin, StaysSmoothOverAWeekOfFrames) {
  // A week of idle spin at 60 frames per second, fast-forwarded to its last second.
  ViewState view;
  Advance(view, 7 * 24 * 3600.0f);
  for (int frame = 0; frame < 60; ++frame) {
    const float before = view.yaw;
    Advance(view, 1 / 60.0f);
    EXPECT_NEAR(ShortestTurn(before, view.yaw), 0.192f / 60, 1e-5f) << "frame " << frame;
  }
}

TEST(GlobeDrag, FollowsTheMouseAndKeepsTheTiltWithinLimits) {
  struct Case {
    float dx;
    float dy;
    float yaw;
    float pitch;
  };
  const Case cases[] = {
      {100, 10, -1.25f + 0.75f, 0.28f + 0.06f},
      {0, 1000, -1.25f, 0.85f},
      {0, -1000, -1.25f, -0.85f},
      {-100, -10, -1.25f - 0.75f, 0.28f - 0.06f},
  };
  for (const Case& c : cases) {
    ViewState view;
    SelectMarker(view, 2);
    Drag(view, c.dx, c.dy);
    EXPECT_NEAR(view.yaw, c.yaw, 1e-5f) << c.dx << "," << c.dy;
    EXPECT_NEAR(view.pitch, c.pitch, 1e-5f) << c.dx << "," << c.dy;
    EXPECT_FALSE(view.HasTarget()) << "dragging drops the target";
  }
  ViewState view;
  for (int frame = 0; frame < 500; ++frame) Drag(view, 0, 7);
  EXPECT_EQ(CentreReadOut(view.yaw, view.pitch).substr(0, 15), "LAT 48.7014\xC2\xB0 N");
}

TEST(GlobeProjection, PlacesPointsAndHidesTheFarSide) {
  struct Case {
    float yaw;
    float pitch;
    float latitude;  // degrees
    float longitude;
    float x;
    float y;
    float depth;
  };
  // Globe of radius 50 centred at (100, 100).
  const Case cases[] = {
      {0, 0, 0, 0, 100, 100, 50},      // the centre of the view
      {0, 0, 0, 180, 100, 100, -50},   // straight behind it
      {0, 0, 0, 90, 150, 100, 0},      // on the right-hand limb
      {0, 0, 90, 0, 100, 50, 0},       // the north pole on the upper limb
      {0, 0.5f, 90, 0, 100, 100 - 50 * std::cos(0.5f), 50 * std::sin(0.5f)},  // tilted toward us
      {0.1f, 0, 0, 0, 100 + 50 * std::sin(0.1f), 100, 50 * std::cos(0.1f)},  // turned right
      {-1.25f, 0.28f, 0.28f / kDegree, 1.25f / kDegree, 100, 100, 50},
      {2.0f, -0.6f, -0.6f / kDegree, -2.0f / kDegree, 100, 100, 50},
  };
  for (const Case& c : cases) {
    const Projection projection(100, 100, 50, c.yaw, c.pitch);
    const ScreenPoint p = projection.AtDegrees(c.latitude, c.longitude);
    SCOPED_TRACE(testing::Message() << "(" << c.latitude << ", " << c.longitude << ") yaw "
                                    << c.yaw << " pitch " << c.pitch);
    EXPECT_NEAR(p.x, c.x, 1e-3f);
    EXPECT_NEAR(p.y, c.y, 1e-3f);
    EXPECT_NEAR(p.depth, c.depth, 1e-3f);
  }
  const Projection straight(100, 100, 50, 0, 0);
  EXPECT_TRUE(straight.AtDegrees(10, 10).Faces());
  EXPECT_FALSE(straight.AtDegrees(10, 100).Faces());
  EXPECT_FALSE(straight.AtDegrees(-10, -170).Faces());
}

TEST(GlobeMarkers, NamesAndStatusesInTheStrip) {
  EXPECT_EQ(ShortName(kMarkers[kHomeMarker].name), "CALDERINE");
  EXPECT_EQ(ShortName("GRID NODE"), "GRID NODE");
  EXPECT_EQ(ShortName("A // B // C"), "A");
  EXPECT_STREQ(MarkerStatus(kHomeMarker, false), "AWAITING GAME FILES");
  EXPECT_STREQ(MarkerStatus(kHomeMarker, true), "PRIMARY DIRECTIVE ONLINE");
  EXPECT_STREQ(MarkerStatus(0, false), "DISC EXTRACTION READY");
}

}  // namespace
}  // namespace ui::globe
