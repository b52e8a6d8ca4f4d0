#pragma once
// Diagnostics that never reach the user's screen: errors the programs pass
// over on purpose and the modem dialogue, at debug level. Turn them on with
// QT_LOGGING_RULES, e.g. QT_LOGGING_RULES="platform.*.debug=true".
#include <QLoggingCategory>

namespace plat {
Q_DECLARE_LOGGING_CATEGORY(lcRegistry) // platform.registry: the registry store and the autostart mirror
Q_DECLARE_LOGGING_CATEGORY(lcFiles)    // platform.files: files, leftovers, replaced files
Q_DECLARE_LOGGING_CATEGORY(lcSerial)   // platform.serial: serial ports and their lock files
Q_DECLARE_LOGGING_CATEGORY(lcTapi)     // platform.tapi: the telephony layer
Q_DECLARE_LOGGING_CATEGORY(lcIcons)    // platform.icons: icon files read and written
Q_DECLARE_LOGGING_CATEGORY(lcGui)      // platform.gui: the desktop seam, pictures, printing
} // namespace plat
