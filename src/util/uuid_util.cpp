/*
 * Asks Qt for a new UUID and formats it without braces.
 */
#include "util/uuid_util.h"

#include <QUuid>

QString UuidUtil::createUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
