/*
 * Defines the search logging category, which shows only warnings and above by default.
 */
#include "qvnlog.h"

Q_LOGGING_CATEGORY(lcQvnSearch, "qvn.search", QtWarningMsg)
