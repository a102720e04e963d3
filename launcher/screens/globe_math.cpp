#include "screens/globe_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui::globe {
namespace {

constexpr float kTurnRate = 4.8f;     // share of the remaining turn per second
constexpr float kIdleSpin = 0.192f;   // radians per second
constexpr float kClockRate = 2.7f;
constexpr float kArrived = 0.01f;     // a target closer than this is reached
constexpr float kDragYaw = 0.0075f;   // radians per pixel
constexpr float kDragPitch = 0.006f;
// The markers pulse with sin(clock) and the satellite runs at 0.45 clock, so the whole animation
// repeats after 40 pi of clock (20 pulses, 9 orbits).
constexpr float kClockPeriod = 40 * kPi;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Yaw and clock are folded back into one period: a float that grew for days would lose the
// precision that a frame's small step needs, and the spin would stutter and then stop.
float WrapAngle(float angle) {
  const float wrapped = std::remainder(angle, 2 * kPi);
  return wrapped <= -kPi ? wrapped + 2 * kPi : wrapped;
}

}  // namespace

float ShortestTurn(float from, float to) {
  const float d = to - from;
  const float turn = std::atan2(std::sin(d), std::cos(d));
  return turn <= -kPi ? turn + 2 * kPi : turn;
}

void Advance(ViewState& view, float frameSeconds) {
  view.clock = std::fmod(view.clock + kClockRate * frameSeconds, kClockPeriod);
  if (view.dragging) return;
  if (view.HasTarget()) {
    const float d = ShortestTurn(view.yaw, view.targetYaw);
    view.yaw += std::min(kTurnRate * frameSeconds, 1.0f) * d;
    if (std::fabs(d) < kArrived) view.targetYaw = kNoTarget;
  } else {
    view.yaw += kIdleSpin * frameSeconds;
  }
  view.yaw = WrapAngle(view.yaw);
}

void Drag(ViewState& view, float dx, float dy) {
  view.targetYaw = kNoTarget;
  view.yaw = WrapAngle(view.yaw + dx * kDragYaw);
  view.pitch = std::clamp(view.pitch + dy * kDragPitch, -kPitchLimit, kPitchLimit);
}

void SelectMarker(ViewState& view, int marker) {
  if (marker < 0 || marker >= kMarkerCount) return;
  view.selectedMarker = marker;
  view.targetYaw = -kMarkers[static_cast<size_t>(marker)].longitude * kPi / 180.0f;
}

double CentreLongitudeDegrees(float yaw) {
  const double degrees = -static_cast<double>(yaw) * kDegreesPerRadian;
  return std::fmod(std::fmod(degrees, 360.0) + 540.0, 360.0) - 180.0;
}

std::string CentreReadOut(float yaw, float pitch) {
  const double latitude = static_cast<double>(pitch) * kDegreesPerRadian;
  const double longitude = CentreLongitudeDegrees(yaw);
  char text[64];
  std::snprintf(text, sizeof text, "LAT %.4f\xC2\xB0 %c // LON %.4f\xC2\xB0 %c",
                std::fabs(latitude), pitch >= 0 ? 'N' : 'S', std::fabs(longitude),
                longitude >= 0 ? 'E' : 'W');
  return text;
}

std::string_view ShortName(std::string_view name) {
  return name.substr(0, name.find(" //"));
}

const char* MarkerStatus(int marker, bool installed) {
  if (marker < 0 || marker >= kMarkerCount) return "";
  if (marker == kHomeMarker && !installed) return "AWAITING GAME FILES";
  return kMarkers[static_cast<size_t>(marker)].status;
}

Projection::Projection(float centreX, float centreY, float radius, float yaw, float pitch)
    : cx_(centreX),
      cy_(centreY),
      r_(radius),
      yaw_(yaw),
      sinPitch_(std::sin(pitch)),
      cosPitch_(std::cos(pitch)) {}

ScreenPoint Projection::At(float latitude, float longitude) const {
  const float cosLat = std::cos(latitude);
  const float sinLat = std::sin(latitude);
  const float turned = longitude + yaw_;
  const float toward = r_ * cosLat * std::cos(turned);
  return {cx_ + r_ * cosLat * std::sin(turned),
          cy_ - r_ * sinLat * cosPitch_ + toward * sinPitch_,
          r_ * sinLat * sinPitch_ + toward * cosPitch_};
}

ScreenPoint Projection::AtDegrees(float latitude, float longitude) const {
  return At(latitude * kPi / 180.0f, longitude * kPi / 180.0f);
}

GlobeFrame GlobeFrameFor(float x0, float y0, float x1, float y1) {
  return {(x0 + x1) / 2, y0 + 0.48f * (y1 - y0), 0.37f * std::min(y1 - y0, x1 - x0)};
}

}  // namespace ui::globe
