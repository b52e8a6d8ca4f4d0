#pragma once
// The system asking a program to end: SIGTERM (shutdown, logout, kill),
// SIGHUP (its terminal closed), SIGINT (Ctrl+C) and the desktop session's
// end.

namespace plat {

// From the entry point's first line: a request to end is held, not taken
// by the system's default of killing the program, until the loop takes it
// (EndOnSystemRequest). A start that hangs before any loop turns (a display
// that never answers) does not keep it: 1.5 s after the first request the
// process ends with status 0, nothing written. Needs no application object
// and starts no thread.
void HoldEndRequests();

// From here on each of them ends the message loop with
// Application::TerminateBySystem, as the program's own way out does, so that
// whatever the entry point does after the loop still runs; one held since
// HoldEndRequests is taken at the first turn of a loop. The signal
// handler only wakes the loop; the handlers stay for the rest of the
// process, and a request once the loop is asked to end changes nothing. A
// signal the program was started with ignored (nohup, a background job)
// stays ignored. The session's end reaches the program as the application's
// quit event, which is taken here instead of letting Qt close every window.
// Needs the application object.
void EndOnSystemRequest();

} // namespace plat
