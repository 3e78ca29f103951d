#pragma once

#include <QString>

namespace UuidUtil {
// A random version-4 UUID as 36 lower-case characters with hyphens.
QString createUuid();
} // namespace UuidUtil
