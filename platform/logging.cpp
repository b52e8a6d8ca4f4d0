/*
 * Defines the logging categories declared in logging.h. Each shows warnings and above by default,
 * and shows debug output only when logging rules turn it on.
 */
#include "logging.h"

namespace plat {
Q_LOGGING_CATEGORY(lcRegistry, "platform.registry", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "platform.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSerial, "platform.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTapi, "platform.tapi", QtWarningMsg)
Q_LOGGING_CATEGORY(lcIcons, "platform.icons", QtWarningMsg)
Q_LOGGING_CATEGORY(lcGui, "platform.gui", QtWarningMsg)
} // namespace plat
