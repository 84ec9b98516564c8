/*
 * Measures a smooth curve by length and moves a locomotive along it. A Spline samples its segments
 * into a table of distances, through which a progress becomes a segment and a local parameter.
 * PhysicsTick drives by the locomotive's own speed and stations; with RecibirTransmision set, Tick
 * instead measures the speed of the progress given from outside. Both ways move the root through
 * SetProgress, which wraps the value and places it. OnCreate has to build the spline first: while
 * it is empty, neither driving nor Depart does anything.
 */
#include "engine/platform/SplineLocomotive.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace engine {

namespace {

// Serves both as the least distance between neighbouring points and as the length a tangent must
// exceed to give a direction.
constexpr float kSamePlace = 1e-4f;
// Both timed departures share this name, so Depart can cancel whichever is pending.
constexpr const char* kDepartRoutine = "depart";
// Below this speed (metres per second) a followed locomotive counts as standing.
constexpr float kStanding = 0.05f;
// The share of each new measure in the measured speed.
constexpr float kMeasureBlend = 0.3f;
// How near a station (metres) a locomotive stands at it.
constexpr float kAtStation = 0.5f;

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Uniform Catmull-Rom between p1 and p2.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  // Gives p1 at t = 0 and p2 at t = 1, so neighbouring segments meet at their shared control
  // point.
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The derivative of CatmullRom by t, not of unit length: at t = 0 it is half of p2 - p0.
Vec3 CatmullRomTangent(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t;
  return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                 3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t2);
}

}  // namespace

// ---- the path ----

Spline::Spline(std::vector<Vec3> points, bool closed)
    : points_(std::move(points)), closed_(closed) {
  // Comes before any use of Segments(), whose size() - 1 would wrap round for an open path without
  // points.
  if (points_.size() < kMinPoints) {
    throw std::invalid_argument(
        fmt::format("{} control points; a path needs at least {}", points_.size(), kMinPoints));
  }
  // Must precede the distance check: a NaN distance compares false with kSamePlace and would slip
  // through.
  for (size_t i = 0; i < points_.size(); ++i) {
    if (!Finite(points_[i])) throw std::invalid_argument(fmt::format("point {} is not finite", i));
  }
  for (size_t s = 0; s < Segments(); ++s) {
    // On a loop the last segment runs back to the first point, so a closed path that repeats its
    // first point at the end is refused.
    if (glm::length(Point(static_cast<long>(s) + 1) - Point(static_cast<long>(s))) < kSamePlace) {
      throw std::invalid_argument(
          fmt::format("points {} and {} are at the same place", s, (s + 1) % points_.size()));
    }
  }
  table_.reserve(Segments() * kSamples + 1);
  table_.push_back(0);
  for (size_t s = 0; s < Segments(); ++s) {
    Vec3 last = OnSegment(s, 0);
    for (int k = 1; k <= kSamples; ++k) {
      const Vec3 at = OnSegment(s, static_cast<float>(k) / kSamples);
      // Adds up straight chords between samples, so total_ is a close approximation of the curve's
      // length. A loop of 4 points gets 4 * 24 + 1 = 97 table entries.
      total_ += glm::length(at - last);
      table_.push_back(total_);
      last = at;
    }
  }
}

size_t Spline::Segments() const {
  return closed_ ? points_.size() : points_.size() - 1;
}

Vec3 Spline::Point(long index) const {
  const long n = static_cast<long>(points_.size());
  // The second modulo handles negative indices: with 4 points, -1 gives -1, then 3.
  if (closed_) return points_[static_cast<size_t>(((index % n) + n) % n)];
  // An open path repeats its end points as the missing outer neighbours of the first and last
  // segments.
  return points_[static_cast<size_t>(std::clamp(index, 0L, n - 1))];
}

Vec3 Spline::OnSegment(size_t segment, float t) const {
  const long i = static_cast<long>(segment);
  return CatmullRom(Point(i - 1), Point(i), Point(i + 1), Point(i + 2), t);
}

Vec3 Spline::TangentOnSegment(size_t segment, float t) const {
  const long i = static_cast<long>(segment);
  return CatmullRomTangent(Point(i - 1), Point(i), Point(i + 1), Point(i + 2), t);
}

float Spline::Wrap(float progress) const {
  if (!std::isfinite(progress)) return 0;
  if (!closed_) return std::clamp(progress, 0.0f, 1.0f);
  const float wrapped = progress - std::floor(progress);
  // A tiny negative progress can round up to exactly 1 in the line above; as 0 it keeps the result
  // below 1.
  return wrapped >= 1.0f ? 0.0f : wrapped;
}

void Spline::Locate(float distance, size_t& segment, float& t) const {
  // Leaving the first and last entries out of the search keeps k within 1 and the last index, so
  // both k - 1 and k are valid even at distance 0 or at the full length.
  const auto it = std::upper_bound(table_.begin() + 1, table_.end() - 1, distance);
  const size_t k = static_cast<size_t>(it - table_.begin());  // sample k-1 .. k holds distance
  const float from = table_[k - 1];
  const float span = table_[k] - from;
  const float within = span > 0 ? std::clamp((distance - from) / span, 0.0f, 1.0f) : 0.0f;
  // With 24 samples per segment, k = 30 means the interval starting at sample 29: segment 1, and t
  // = (5 + within) / 24.
  segment = (k - 1) / kSamples;
  t = (static_cast<float>((k - 1) % kSamples) + within) / kSamples;
}

Vec3 Spline::PositionAt(float progress) const {
  if (empty()) return Vec3{0};
  size_t segment = 0;
  float t = 0;
  Locate(Wrap(progress) * total_, segment, t);
  return OnSegment(segment, t);
}

Vec3 Spline::DirectionAt(float progress) const {
  if (empty()) return kForward;
  size_t segment = 0;
  float t = 0;
  Locate(Wrap(progress) * total_, segment, t);
  const Vec3 tangent = TangentOnSegment(segment, t);
  if (glm::length(tangent) > kSamePlace) return glm::normalize(tangent);
  // Where the curve's tangent nearly vanishes, the segment's chord gives the direction; the
  // constructor made sure its ends lie apart.
  return glm::normalize(OnSegment(segment, 1) - OnSegment(segment, 0));
}

// ---- the locomotive ----

void SplineStation::Describe(StructBuilder<SplineStation>& s) {
  s.Field("name", &SplineStation::name)
      .Field("progress", &SplineStation::progress)
      .Field("waitSeconds", &SplineStation::waitSeconds);
}

Transform& SplineLocomotive::Root() const {
  return root ? *root : transform();
}

void SplineLocomotive::OnCreate() {
  try {
    // If the constructor throws, the assignment never happens and spline_ stays empty.
    spline_ = Spline(points, closed);
  } catch (const std::invalid_argument& e) {
    log::Error("'{}': the locomotive's path ({}): {}; the locomotive stays where it is",
               object().name(), "points", e.what());
    return;
  }
  // Set directly and not through Depart, so starting this way fires no Departed.
  running_ = startRunning;
  SetProgress(startProgress);
}

void SplineLocomotive::SetProgress(float value) {
  if (!std::isfinite(value)) {
    log::Warn("'{}': progress {} is not a number; the locomotive stays at {}", object().name(),
              value, progress_);
    return;
  }
  progress_ = spline_.Wrap(value);
  Place();
}

void SplineLocomotive::SetMaxSpeed(float metresPerSecond) {
  if (!std::isfinite(metresPerSecond) || metresPerSecond < 0) {
    log::Warn("'{}': maximum speed {} refused; it stays {}", object().name(), metresPerSecond,
              maxSpeed);
    return;
  }
  maxSpeed = metresPerSecond;
  // A lower maximum takes effect at once, without braking.
  speed_ = std::min(speed_, maxSpeed);
}

void SplineLocomotive::Depart() {
  if (running_ || spline_.empty()) return;
  // Drops a pending station wait. Otherwise, after an early Depart and a later Halt, the old timer
  // would start the locomotive again.
  StopRoutine(kDepartRoutine);
  running_ = true;
  station_ = -1;
  // Fired last, so a listener sees the running state and may call Halt itself.
  Departed.Invoke();
}

void SplineLocomotive::Halt() {
  if (!running_) return;
  running_ = false;
  speed_ = 0;
  Stopped.Invoke();
}

void SplineLocomotive::Toggle() {
  if (running_) {
    Halt();
  } else {
    Depart();
  }
}

void SplineLocomotive::SetRecibirTransmision(bool receive) {
  // True only when the flag goes from set to clear; clearing it twice does not disturb the speed
  // or the waiting.
  const bool takeOver = RecibirTransmision && !receive;
  RecibirTransmision = receive;
  // Measuring starts afresh from here, so movement made before the switch does not count as speed.
  measuredFrom_ = progress_;
  if (!takeOver) return;
  // The measured speed came from outside and may exceed this locomotive's own maximum.
  speed_ = std::min(speed_, maxSpeed);
  // Changes the state without firing Departed or Stopped: the takeover continues a movement and
  // starts none.
  running_ = speed_ > kStanding;
  if (running_) return;
  speed_ = 0;
  station_ = StationHere();
  if (station_ < 0) return;
  const float wait = stations[static_cast<size_t>(station_)].waitSeconds;
  if (wait > 0) CallLater(kDepartRoutine, wait, [this] { Depart(); });
}

int SplineLocomotive::StationHere() const {
  // Turns metres into a share of the path: 0.5 m on a 100 m path is 0.005.
  const float reach = spline_.length() > 0 ? kAtStation / spline_.length() : 0;
  for (size_t i = 0; i < stations.size(); ++i) {
    const float p = spline_.Wrap(stations[i].progress);
    // On a loop the shorter way round counts: a station at 0.99 and a progress of 0.01 are 0.02
    // apart, not 0.98.
    const float gap = spline_.closed() ? std::min(Ahead(p, progress_), Ahead(progress_, p))
                                       : std::abs(p - progress_);
    if (gap <= reach) return static_cast<int>(i);
  }
  return -1;
}

void SplineLocomotive::Tick() {
  if (RecibirTransmision && !spline_.empty()) MeasureSpeed(clock().deltaTime());
}

// Forward motion only: a step back (or more than half the loop) measures as standing.
void SplineLocomotive::MeasureSpeed(float dt) {
  // Without elapsed time the division below has no meaning; measuredFrom_ stays, so the movement
  // counts in the next measure.
  if (dt <= 0) return;
  float moved = Ahead(measuredFrom_, progress_);
  // On a loop a step back from 0.20 to 0.19 appears as 0.99 ahead, hence the upper limit.
  if (moved < 0 || moved > 0.5f) moved = 0;
  const float now = moved * spline_.length() / dt;
  // Smooths out uneven updates: from standing, a steady 10 m/s measures as 3, then 5.1, then 6.57.
  speed_ += (now - speed_) * kMeasureBlend;
  measuredFrom_ = progress_;
}

void SplineLocomotive::PhysicsTick() {
  if (spline_.empty() || RecibirTransmision) return;
  Drive(clock().fixedDeltaTime());
}

void SplineLocomotive::Drive(float dt) {
  if (!running_) return;
  speed_ = std::min(maxSpeed, speed_ + acceleration * dt);
  // Metres become progress: 6 m/s for 0.02 s on a 120 m path is a step of 0.001.
  const float step = spline_.length() > 0 ? speed_ * dt / spline_.length() : 0;
  // Stations are looked for before the end of the path, so one at progress 1 is arrived at as a
  // station.
  const int ahead = StationAhead(progress_, step);
  if (ahead >= 0) return ArriveAt(ahead);
  if (!spline_.closed() && progress_ + step >= 1) {
    // Lands exactly on the end instead of overshooting. After a Depart from here, the next driven
    // step halts again.
    SetProgress(1);
    return Halt();
  }
  SetProgress(progress_ + step);
}

float SplineLocomotive::Ahead(float from, float to) const {
  // From 0.9 to 0.1 is 0.2 on a loop, but -0.8 on an open path.
  return spline_.closed() ? spline_.Wrap(to - from) : to - from;
}

int SplineLocomotive::StationAhead(float from, float step) const {
  int best = -1;
  // Starting from the step itself rules out stations beyond it.
  float nearest = step;
  for (size_t i = 0; i < stations.size(); ++i) {
    const float d = Ahead(from, spline_.Wrap(stations[i].progress));
    // A distance of 0 is the station being left; counting it would stop every departure on the
    // spot. Of two stations at the same place, the later in the list wins.
    if (d > 0 && d <= nearest) {
      nearest = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void SplineLocomotive::ArriveAt(int index) {
  const SplineStation& at = stations[static_cast<size_t>(index)];
  // Moves onto the station before halting, so listeners of Stopped find the locomotive there.
  SetProgress(at.progress);
  Halt();
  station_ = index;
  if (at.waitSeconds > 0) CallLater(kDepartRoutine, at.waitSeconds, [this] { Depart(); });
}

void SplineLocomotive::Place() {
  if (spline_.empty()) return;
  Root().SetPositionAndRotation(Position(), LookRotation(Direction()));
}

void SplineLocomotive::Describe(TypeBuilder<SplineLocomotive>& t) {
  t.Field("points", &SplineLocomotive::points)
      .Field("closed", &SplineLocomotive::closed)
      .Field("root", &SplineLocomotive::root)
      .Field("maxSpeed", &SplineLocomotive::maxSpeed)
      .Field("acceleration", &SplineLocomotive::acceleration)
      .Field("RecibirTransmision", &SplineLocomotive::RecibirTransmision)
      .Field("startRunning", &SplineLocomotive::startRunning)
      .Field("startProgress", &SplineLocomotive::startProgress)
      .Field("stations", &SplineLocomotive::stations)
      .Field("Stopped", &SplineLocomotive::Stopped)
      .Field("Departed", &SplineLocomotive::Departed);
  t.Method("Depart", &SplineLocomotive::Depart)
      .Method("Halt", &SplineLocomotive::Halt)
      .Method("Toggle", &SplineLocomotive::Toggle)
      .Method("SetMaxSpeed", &SplineLocomotive::SetMaxSpeed);
}

}  // namespace engine
