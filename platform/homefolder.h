#pragma once
// The user's home for the files the program keeps there (the settings
// store, the autostart entry, the desktop's icons, the one-instance lock).
#include <QString>

namespace plat {

// The home the user database gives for the effective user, found by the
// user id alone. Empty where that is no folder of the user's own, or is the
// root of the file system (the home of system accounts).
QString UserDatabaseHome();

// $HOME where it is a folder of the user's own other than the root of the
// file system, else the user database's home, else what Qt takes ($HOME or
// "/"): a start without HOME, or with HOME=/, keeps its files in the user's
// real home, not at the root.
QString HomeFolder();

} // namespace plat
