#pragma once
// The game of `cumbre --clients N` on the in-process service, as the app benchmarks measure it:
// the course raced by bots, started and played until every player has spawned.
#include <cmath>
#include <string>

#include "app/OnlineRun.h"
#include "app/Runner.h"
#include "engine/core/Log.h"

namespace cumbre::bench {

// Quiets the log below errors, registers the game's types and returns the options of the course
// raced by `players` at `fps` frames a second.
inline app::RunOptions CourseRaceOptions(int players, int fps) {
  engine::log::SetLevel(engine::log::Level::Error);
  app::RegisterTypes();
  app::RunOptions options;
  options.baseFolder = CUMBRE_SOURCE_DIR;
  options.scene = std::string(CUMBRE_SOURCE_DIR) + "/scenes/course.json";
  options.clients = players;
  options.fps = fps;
  return options;
}

// Prepares `race` and plays it, at most `seconds`, until every player is playing: nothing, or why
// the race cannot be measured.
inline const char* StartRace(app::OnlineRace& race, int fps, float seconds) {
  if (!race.Prepare()) return "the race cannot start";
  for (long f = 0; f < std::lround(seconds * fps) && !race.EveryonePlaying(); ++f) race.Frame();
  return race.EveryonePlaying() ? nullptr : "not every player spawned";
}

}  // namespace cumbre::bench
