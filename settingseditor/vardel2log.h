#pragma once
// vardel2's diagnostics (see platform/logging.h), e.g.
// QT_LOGGING_RULES="vardel2.*.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVardel2) // vardel2.passes: the read and apply passes, system icons
