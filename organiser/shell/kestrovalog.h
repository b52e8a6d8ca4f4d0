#pragma once
// The organiser's diagnostics (see platform/logging.h): debug level, off
// unless QT_LOGGING_RULES turns them on, e.g. "kestrova.*.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKestrovaData)  // kestrova.data: data, notes and settings files
Q_DECLARE_LOGGING_CATEGORY(lcKestrovaUi)    // kestrova.ui: the windows
Q_DECLARE_LOGGING_CATEGORY(lcKestrovaModem) // kestrova.modem: the modem dialogue and the line's states
