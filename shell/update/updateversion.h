#pragma once

#include <QString>

// Dotted version texts as one comparable number: each part one byte, the
// first part highest (1.0.2.6 is 0x01000206).
//
// Fewer than three parts give 0. Every part goes through QString::toInt (0
// when it is not a number, negatives as their two's complement) and is ORed
// in shifted left by 8 x (its distance from the last part); a shift of 32 or
// more is taken modulo 32, so a part may overlap others. All arithmetic is
// unsigned 32-bit. A three-part 1.0.3 is 0x00010003 (65539).
quint32 versionNumber(const QString &text);

// The running program's own version (applicationVersionText) as versionNumber
// gives it (korvan_update, ownversion.cpp).
quint32 ownVersionNumber();
