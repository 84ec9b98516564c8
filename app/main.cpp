// `cumbre`: loads a scene and runs it headless, as fast as it can, for a span of game time; with
// --clients, several clients race it online in one process; with --window, a person plays it.
#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "app/Runner.h"

// Each option is bound to a field, checked on its own and handed to Run, whose result becomes the
// exit code of the process. No rule here ties one option to another, so combinations reach Run as
// they were typed.
int main(int argc, char** argv) {
  // The parser keeps references to these fields, so the struct must outlive the parse. A field
  // whose option is absent keeps the default that RunOptions gives it.
  cumbre::app::RunOptions options;
  CLI::App cli{"Cumbre: runs a scene headless and prints what happens"};
  // A path that names no existing file is a parse error, so Run is never entered with it.
  cli.add_option("--scene", options.scene,
                 "a scene file to play alone (default: the game from its first loading scene)")
      ->check(CLI::ExistingFile);
  // NonNegativeNumber lets index 0 through and refuses -1.
  cli.add_option("--map", options.map, "build index of a map to start at, single-player")
      ->check(CLI::NonNegativeNumber);
  // The time in the help text is formatted from kSecondsAfterBoard, so changing the constant
  // changes the text with it. PositiveNumber refuses a span of 0.
  cli.add_option("--seconds", options.seconds,
                 fmt::format("the most seconds of game time to run (a race ends the run by itself "
                             "{:.0f} s after every client's scoreboard shows)",
                             cumbre::app::RunFrames::kSecondsAfterBoard))
      ->check(CLI::PositiveNumber);
  // Both ends are allowed: 1 means frames of a whole second, 1000 means frames of 1 ms, and 0 is
  // refused.
  cli.add_option("--fps", options.fps, "frames per second of game time")
      ->check(CLI::Range(1, 1000));
  cli.add_option("--seed", options.seed, "seed of the random source");
  cli.add_option("--prefs", options.prefsFile, "preferences file (kept in memory when absent)");
  // The match is case-sensitive, so "info" is accepted and "Info" is refused.
  cli.add_option("--log", options.logLevel, "log level")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  cli.add_option("--events", options.eventsFile, "write one JSON object per line for each event");
  cli.add_flag("--bot", options.bot, "play the scene's bot route (a route may also ask itself)");
  cli.add_option("--clients", options.clients,
                 "clients racing in one room over the in-process service (1: single-player)");
  cli.add_option("--online", options.online,
                 "HOST:PORT of a cumbre-server: one client through its lobby into the map");
  cli.add_option("--regions", options.regionsFile,
                 "region settings file (region code to host and port): one client through the "
                 "lobby of its region's server");
  cli.add_option("--name", options.name, "the nickname the bot types in the lobby");
  cli.add_option("--region", options.region, "the region the bot chooses: us, eu or asia");
  cli.add_option("--latency", options.latencyMs, "milliseconds of latency on every client's link");
  cli.add_option("--jitter", options.jitterMs, "milliseconds of jitter on every client's link");
  cli.add_option("--loss", options.loss, "chance that a datagram is lost on a client's link");
  cli.add_option("--reorder", options.reorder,
                 "chance that an unreliable datagram arrives after later ones");
  cli.add_flag("--window", options.window,
               "play in a desktop window (mouse and keyboard as the touch screen) until it closes");
  cli.add_option("--width", options.width, "the window's width in pixels");
  cli.add_option("--height", options.height, "the window's height in pixels");
  cli.add_option("--screenshot", options.screenshot,
                 "with --window: write a PNG of the frame at game time --at, then exit");
  cli.add_option("--at", options.at, "seconds of game time of the --screenshot frame")
      ->check(CLI::NonNegativeNumber);
  // On a bad option or --help this macro returns from main itself with the parser's exit code, so
  // the lines below run only after a successful parse.
  CLI11_PARSE(cli, argc, argv);
  // The value alone can't tell a default from the same number typed by the user, so the count is
  // passed on too. It means something only after the parse.
  options.secondsGiven = cli.count("--seconds") > 0;
  return cumbre::app::Run(options);
}
