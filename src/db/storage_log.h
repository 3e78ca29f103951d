#pragma once

#include <QLoggingCategory>

// The storage layer's log: failed statements, files opened read-only, indexes not made.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
