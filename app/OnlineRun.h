#pragma once
// An online race in one process: `--clients N` clients, each its own context with its own bot,
// in one room of the in-process room service (the server core on the in-process network, with
// the run's link faults on every client's link). Each client goes through the game's online
// start-up (connect, join the room or create it, follow the level the first client loads for
// the room, spawn its character through the game manager), then its bot plays the course
// through the client's input while a RemoteWatch reports what the client sees of the others.
// Every journal record says which client wrote it; the run replays exactly from its seed.
namespace cumbre::app {

class EventsFile;
struct RunOptions;

// Returns the process exit code: 0 when every client got its character, 2 when the scene lies
// outside the base folder or a client never got its character. `events` may be null.
int RunOnline(const RunOptions& options, EventsFile* events);

}  // namespace cumbre::app
