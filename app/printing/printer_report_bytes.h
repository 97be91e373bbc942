#pragma once

// Fixed-layout ESC/POS documents: reports (X and Z reports, the debtors list) in transliterated
// ASCII, the printer test page, and the cash-drawer pulse.

#include "app/printing/printer_types.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// Title, centred header lines, rows, optional footer; 32 characters a line on 58 mm, else 42.
QByteArray buildReportBytes(const QString& title, const QStringList& lines, const QList<ReportRow>& rows,
                            const QString& footer, int paperMm);

// The same page for every printer and paper width.
QByteArray rawTestBytes();

// ESC @ then ESC p 0 25 250: kick the drawer on pin 2, 50 ms on, 500 ms off.
QByteArray cashDrawerPulse();
