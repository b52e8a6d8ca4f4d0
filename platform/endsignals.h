#pragma once
// The system asking a program to end: SIGTERM (shutdown, logout, kill),
// SIGHUP (its terminal closed), SIGINT (Ctrl+C) and the desktop session's
// end.

namespace plat {

// From here on each of them ends the message loop with
// Application::Terminate, as the program's own way out does, so that
// whatever the entry point does after the loop still runs. The signal
// handler only wakes the loop; the handlers stay for the rest of the
// process, and a request once the loop is asked to end changes nothing. A
// signal the program was started with ignored (nohup, a background job)
// stays ignored. The session's end reaches the program as the application's
// quit event, which is taken here instead of letting Qt close every window.
// Needs the application object.
void EndOnSystemRequest();

} // namespace plat
