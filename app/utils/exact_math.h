#pragma once

// Integer arithmetic of figures that must never wrap: sums and products saturate at the 64-bit
// range, and a × b ÷ c is formed in 128 bits before it is rounded.

#include <QtGlobal>

qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSub(qint64 a, qint64 b);
qint64 saturatingMul(qint64 a, qint64 b);

// a × b ÷ c rounded to a whole number, halves away from zero; 0 when c is 0; saturates at the
// 64-bit range. The product is exact, so cost × markup ÷ 100 never overflows.
qint64 mulDivRounded(qint64 a, qint64 b, qint64 c);

// value ÷ divisor with one decimal, rounded halves up (away from zero), written with a decimal
// comma: oneDecimalLabel(1250000, 1000000) is "1,3", oneDecimalLabel(2000000, 1000000) "2,0".
// An empty text when divisor is 0.
QString oneDecimalLabel(qint64 value, qint64 divisor);
