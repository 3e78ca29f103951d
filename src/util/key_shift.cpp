/*
 * Turns a key shift into text, adding the plus that QString::number leaves out.
 */
#include "util/key_shift.h"

QString KeyShift::signedShift(int keyShift) {
    if (keyShift == 0)
        return {};
    return (keyShift > 0 ? QStringLiteral("+") : QString()) + QString::number(keyShift);
}
