#pragma once

// The sample receipt of the settings page's receipt card, as lines the card draws, worked out
// from the page's values without any window. The sample is fixed data: the switches and fields
// only add or remove lines, the amounts never change.

#include <QDate>
#include <QList>
#include <QString>

class SettingsScreenState;

struct ReceiptPreviewLine {
    enum class Kind {
        Title,    // the venue name, centred, bold
        Rule,     // a grey rule across the paper
        Row,      // `text` at the left, `amount` at the right
        Note,     // a small grey line
        Total,    // a bold row under a rule
        Closing,  // the receipt text, centred, bold
    };
    Kind kind;
    QString text{};
    QString amount{};
    friend bool operator==(const ReceiptPreviewLine&, const ReceiptPreviewLine&) = default;
};

// "05.03.2026": the day the preview shows on its receipt-number row.
QString receiptPreviewDate(const QDate& today);

QList<ReceiptPreviewLine> receiptPreviewLines(const SettingsScreenState& state, const QDate& today);
