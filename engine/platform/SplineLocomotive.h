#pragma once
// The spline locomotive kit: a path through control points and a locomotive that runs along it.
//
// A Spline is a smooth curve (Catmull-Rom) through its points, closed into a loop or open, and
// measured by length: progress 0..1 is the share of the whole length, so equal steps of
// progress are equal distances. On a loop any progress is taken modulo 1 (1.02 is 0.02, -0.02
// is 0.98); on an open path it is held within 0..1.
//
// A SplineLocomotive moves its root (its own object unless the scene names another) along its
// spline at each physics step: it speeds up to its maximum speed while running, and halts at
// each station it reaches, firing `Stopped`; it leaves again by Depart() (or by itself after
// the station's wait), firing `Departed`. The root faces the way of travel; whatever is a child
// of the root rides along. With the receive flag (`RecibirTransmision`) set the locomotive does
// not drive itself: its progress is set from outside (another client's locomotive, say) and
// the root follows that.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace engine {

class Spline {
 public:
  // The points a path needs at least.
  static constexpr size_t kMinPoints = 2;

  Spline() = default;
  // Throws std::invalid_argument with fewer than kMinPoints points, a point that is not
  // finite, or two neighbouring points at the same place.
  Spline(std::vector<Vec3> points, bool closed);

  bool closed() const { return closed_; }
  bool empty() const { return points_.empty(); }
  float length() const { return total_; }
  const std::vector<Vec3>& points() const { return points_; }

  // `progress` on this path: modulo 1 on a loop, within 0..1 on an open path; 0 when it is not
  // a finite number.
  float Wrap(float progress) const;
  Vec3 PositionAt(float progress) const;
  // The unit direction of travel at `progress`.
  Vec3 DirectionAt(float progress) const;

 private:
  // Samples per segment of the length table.
  static constexpr int kSamples = 24;

  size_t Segments() const;
  Vec3 Point(long index) const;
  Vec3 OnSegment(size_t segment, float t) const;
  Vec3 TangentOnSegment(size_t segment, float t) const;
  // The segment and its local parameter at a distance along the path.
  void Locate(float distance, size_t& segment, float& t) const;

  std::vector<Vec3> points_;
  bool closed_ = false;
  // Distance from the start at each sample: Segments() * kSamples + 1 entries.
  std::vector<float> table_;
  float total_ = 0;
};

// A place where the locomotive halts: its progress along the spline, and how long it waits
// there before it leaves by itself (0 or less: until Depart()).
struct SplineStation {
  std::string name;
  float progress = 0;
  float waitSeconds = 0;
  static void Describe(StructBuilder<SplineStation>& s);
};

class SplineLocomotive : public Component {
 public:
  // The control points, in travel order, and whether the last joins the first.
  std::vector<Vec3> points;
  bool closed = true;
  // The object that moves; empty: the locomotive's own.
  Ref<Transform> root;
  // Metres per second at full speed, and the speed gained per second while running.
  float maxSpeed = 6;
  float acceleration = 3;
  // Set: the locomotive does not drive itself; its progress comes from outside (see
  // SetRecibirTransmision).
  bool RecibirTransmision = false;
  // Running from the start, without a Depart().
  bool startRunning = false;
  float startProgress = 0;
  std::vector<SplineStation> stations;
  // On the client that drives: the locomotive halted at a station (or by Halt()), and left.
  Event<> Stopped;
  Event<> Departed;

  const Spline& spline() const { return spline_; }
  float progress() const { return progress_; }
  // Moves the locomotive to `progress` at once (wrapped or held as the path says).
  void SetProgress(float progress);
  float speed() const { return speed_; }
  float MaxSpeed() const { return maxSpeed; }
  // A maximum speed that is not a finite number, or is negative, is refused with a warning.
  void SetMaxSpeed(float metresPerSecond);
  bool running() const { return running_; }
  // The index in `stations` of the station it waits at; -1 while it runs or stands between
  // stations.
  int station() const { return station_; }
  // The root that moves and carries the riders.
  Transform& Root() const;
  Vec3 Position() const { return spline_.PositionAt(progress_); }
  Vec3 Direction() const { return spline_.DirectionAt(progress_); }

  // Starts running (firing Departed); nothing while it runs already.
  void Depart();
  // Halts where it is (firing Stopped); nothing while it stands.
  void Halt();
  // Departs when standing, halts when running.
  void Toggle();
  // Sets the receive flag. While it is set the locomotive measures the speed its given progress
  // moves at; taking the driving over (clearing it) goes on at that speed, so the train neither
  // jumps nor stops: running when it was seen moving, else standing (and leaving by itself
  // after the wait of a station it stands at).
  void SetRecibirTransmision(bool receive);

  void OnCreate() override;
  void Tick() override;
  void PhysicsTick() override;

  static void Describe(TypeBuilder<SplineLocomotive>& t);

 private:
  // The first station met moving forwards from `from` by `step` of progress, the one at `from`
  // left out; -1 when none is.
  int StationAhead(float from, float step) const;
  // The progress from `from` forwards to `to` (on a loop, the way round; on an open path,
  // negative when `to` lies behind).
  float Ahead(float from, float to) const;
  void Drive(float dt);
  void ArriveAt(int index);
  void Place();
  void MeasureSpeed(float dt);
  // The station within reach of the locomotive's place, or -1.
  int StationHere() const;

  Spline spline_;
  float progress_ = 0;
  float speed_ = 0;
  bool running_ = false;
  int station_ = -1;
  float measuredFrom_ = 0;
};

}  // namespace engine
