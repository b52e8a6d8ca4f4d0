/*
 * Defines the vardel2.passes category; by default only warnings and above are shown.
 */
#include "vardel2log.h"

Q_LOGGING_CATEGORY(lcVardel2, "vardel2.passes", QtWarningMsg)
