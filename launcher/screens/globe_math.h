// The globe's view state and geometry, free of any drawing: how the view turns, spins and is
// dragged from frame to frame, where a point of the Earth lands on the screen, and the read-out of
// the view centre. Angles are radians unless a name says degrees.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ui::globe {

inline constexpr float kPi = 3.14159265358979f;
// A target yaw at or beyond this means "no target"; kNoTarget is the value stored.
inline constexpr float kTargetLimit = 1e8f;
inline constexpr float kNoTarget = 1e9f;
inline constexpr float kPitchLimit = 0.85f;

struct Marker {
  const char* name;
  float latitude;   // degrees
  float longitude;  // degrees, east positive
  const char* status;
};

inline constexpr int kMarkerCount = 5;
// The marker of the headquarters, where the view starts and where LAUNCH GAME turns it.
inline constexpr int kHomeMarker = 4;
extern const std::array<Marker, kMarkerCount> kMarkers;

struct LandPoint {
  float latitude;   // degrees
  float longitude;  // degrees
};
extern const std::array<LandPoint, 166> kLandPoints;

struct ViewState {
  float yaw = -1.25f;  // the longitude at the view centre is -yaw
  float pitch = 0.28f;  // the latitude at the view centre
  float targetYaw = kNoTarget;
  float clock = 0;  // animation time
  int selectedMarker = kHomeMarker;
  bool dragging = false;  // the globe was held by the mouse in the last frame

  bool HasTarget() const { return targetYaw < kTargetLimit; }
};

// One frame of time: the clock runs, and unless the globe is held the view turns towards its
// target (dropping the target once within 0.01 rad) or spins idly.
void Advance(ViewState& view, float frameSeconds);

// The mouse moved by (dx, dy) pixels while holding the globe: the target is dropped, the surface
// follows the mouse, and the tilt stays within the pitch limit.
void Drag(ViewState& view, float dx, float dy);

// Selects a marker (ignoring an index outside the table) and aims the view at its longitude.
void SelectMarker(ViewState& view, int marker);

// The shortest signed turn from one angle to another, in (-pi, pi].
float ShortestTurn(float from, float to);

// The longitude at the view centre in degrees, within [-180, 180).
double CentreLongitudeDegrees(float yaw);

// "LAT 12.3456° N // LON 78.9012° W" for the view centre.
std::string CentreReadOut(float yaw, float pitch);

// The marker's name up to its first " //" (the whole name when it has none).
std::string_view ShortName(std::string_view name);

// The status a marker shows in the target strip: the headquarters wait for the game's files while
// nothing is installed.
const char* MarkerStatus(int marker, bool installed);

struct ScreenPoint {
  float x;
  float y;
  float depth;  // towards the viewer; the point faces the viewer when positive
  bool Faces() const { return depth > 0; }
};

// Orthographic projection of the globe of the given radius centred at (centreX, centreY), seen
// from the view's yaw and pitch.
class Projection {
 public:
  Projection(float centreX, float centreY, float radius, float yaw, float pitch);
  ScreenPoint At(float latitude, float longitude) const;  // radians
  ScreenPoint AtDegrees(float latitude, float longitude) const;

 private:
  float cx_;
  float cy_;
  float r_;
  float yaw_;
  float sinPitch_;
  float cosPitch_;
};

// The globe's place in the main view (x0, y0)-(x1, y1).
struct GlobeFrame {
  float centreX;
  float centreY;
  float radius;
};
GlobeFrame GlobeFrameFor(float x0, float y0, float x1, float y1);

}  // namespace ui::globe
