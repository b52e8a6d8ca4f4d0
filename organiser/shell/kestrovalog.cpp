/*
 * Defines the three logging categories, each enabled from warnings upward by default.
 */
#include "kestrovalog.h"

Q_LOGGING_CATEGORY(lcKestrovaData, "kestrova.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKestrovaUi, "kestrova.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKestrovaModem, "kestrova.modem", QtWarningMsg)
