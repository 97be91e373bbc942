/*
 * Builds complete print jobs as byte arrays: a report from caller-supplied rows, a fixed test page
 * and a drawer pulse. Nothing is sent from here. Each job starts with ESC @, so it does not depend
 * on modes left by the job before, and modes switched on along the way are switched off again
 * before the end.
 */
#include "app/printing/printer_report_bytes.h"

#include "app/printing/escpos_text.h"

namespace {

constexpr int ESC = 27;
constexpr int GS = 29;

}  // namespace

QByteArray buildReportBytes(const QString& title, const QStringList& lines, const QList<ReportRow>& rows,
                            const QString& footer, int paperMm)
{
    const int width = paperMm == 58 ? 32 : 42;
    QByteArray out;
    auto line = [&](const QString& text) {
        out.append(escpos::translit(text).toLatin1());
        out.append('\n');
    };
    auto rule = [&](char ch) {
        out.append(QByteArray(width, ch));
        out.append('\n');
    };

    out.append(escpos::cmd({ESC, '@'}));
    out.append(escpos::cmd({ESC, 'a', 1, ESC, 'E', 1}));
    line(title);
    out.append(escpos::cmd({ESC, 'E', 0}));
    for (const QString& header : lines)
        line(header);
    out.append(escpos::cmd({ESC, 'a', 0}));
    rule('-');
    for (const ReportRow& row : rows) {
        // The row's content picks its form, and the dash is tested first: {"-", "100"} draws a
        // rule and drops the 100. With text on the right the row has two columns; with none, the
        // left text becomes a bold heading.
        if (row.l == QLatin1String("-")) {
            rule('-');
        } else if (!row.r.isEmpty()) {
            escpos::row2(out, row.l, row.r, width);
        } else {
            out.append(escpos::cmd({ESC, 'E', 1}));
            line(row.l);
            out.append(escpos::cmd({ESC, 'E', 0}));
        }
    }
    rule('=');
    if (!footer.isEmpty()) {
        out.append('\n');
        out.append(escpos::cmd({ESC, 'a', 1}));
        line(footer);
        out.append(escpos::cmd({ESC, 'a', 0}));
    }
    out.append(escpos::cmd({ESC, 'd', 3}));
    out.append(escpos::cmd({GS, 'V', 0}));
    return out;
}

QByteArray rawTestBytes()
{
    // Sample lines are 24 characters: the name, then the amount flush right.
    auto sample = [](const char* name, const char* amount) {
        QByteArray text(name);
        const QByteArray right(amount);
        // The padding fills up to 24: "Plov" and "35 000" take 4 + 6, leaving 14 spaces. Name and
        // amount must fit in 24 together.
        text.append(QByteArray(24 - text.size() - right.size(), ' '));
        text.append(right);
        text.append('\n');
        return text;
    };
    QByteArray out = escpos::cmd({ESC, '@', ESC, 'a', 1});
    out.append("Tolmaro\n");
    out.append("TEST / TEKSHIRUV\n");
    out.append(escpos::cmd({ESC, 'a', 0}));
    // 30 dashes fit the narrower 32-character line, so the page does not wrap on 58 mm paper.
    out.append(QByteArray(30, '-') + '\n');
    out.append(sample("Plov", "35 000"));
    out.append(sample("Choy", "5 000"));
    out.append(sample("Lepyoshka", "4 000"));
    out.append(QByteArray(30, '-') + '\n');
    out.append(escpos::cmd({ESC, 'E', 1}));
    out.append(sample("JAMI", "44 000"));
    out.append(escpos::cmd({ESC, 'E', 0}));
    out.append("\nRahmat! Thank you!\n");
    out.append(escpos::cmd({ESC, 'd', 4}));
    out.append(escpos::cmd({GS, 'V', 0}));
    return out;
}

QByteArray cashDrawerPulse()
{
    // The two pulse times count in steps of 2 ms: 25 gives 50 ms and 250 gives 500 ms.
    return escpos::cmd({27, 64, 27, 112, 0, 25, 250});
}
