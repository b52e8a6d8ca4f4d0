#pragma once
// The value finder's diagnostics (see platform/logging.h), e.g.
// QT_LOGGING_RULES="qvn.*.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcQvnSearch) // qvn.search: the passes and their working files
