/*
 * Builds the sample receipt from the page's state and a given day, top to bottom in printing
 * order: title, rule, rows, total, then the optional notes and the closing text. The day is a
 * parameter, so equal input gives equal lines.
 */
#include "app/screens/settings/receipt_preview_lines.h"

#include "app/screens/settings/settings_state.h"

QString receiptPreviewDate(const QDate& today)
{
    return today.toString(QStringLiteral("dd.MM.yyyy"));
}

QList<ReceiptPreviewLine> receiptPreviewLines(const SettingsScreenState& state, const QDate& today)
{
    using Kind = ReceiptPreviewLine::Kind;
    QList<ReceiptPreviewLine> lines{{Kind::Title, state.name}, {Kind::Rule}};
    if (state.rcNo)
        lines.append({Kind::Row, QStringLiteral("Чек №42"), receiptPreviewDate(today)});
    lines.append({Kind::Row, QStringLiteral("Плов чайханский ×1"), QStringLiteral("35 000")});
    lines.append({Kind::Row, QStringLiteral("Чай чёрный ×2"), QStringLiteral("10 000")});
    if (state.rcComment)
        lines.append({Kind::Note, QStringLiteral("💬 Подать всё вместе")});
    // The tax is information only and isn't added to the total: 35 000 + 10 000 = 45 000, and 12%
    // of that is 5 400.
    if (state.rcTaxes)
        lines.append({Kind::Row, QStringLiteral("НДС 12%"), QStringLiteral("5 400")});
    lines.append({Kind::Total, QStringLiteral("ИТОГО"), QStringLiteral("45 000")});
    if (state.rcClient)
        lines.append({Kind::Note, QStringLiteral("Азиз Каримов · +998 90 123-45-67")});
    // An empty network name shows as a dash, while an empty password drops out together with its
    // separator.
    if (state.rcWifi) {
        QString wifi = QStringLiteral("📶 Wi-Fi: ") + (state.wifiName.isEmpty() ? QStringLiteral("—") : state.wifiName);
        if (!state.wifiPass.isEmpty())
            wifi += QStringLiteral(" · ") + state.wifiPass;
        lines.append({Kind::Note, wifi});
    }
    if (state.rcAddr)  // the postal code is kept but not printed
        lines.append({Kind::Note, state.rcCity + QStringLiteral(", ") + state.rcStreet + QStringLiteral(" · ") + state.rcPhone});
    if (!state.rcText.isEmpty())
        lines.append({Kind::Closing, state.rcText});
    if (state.rcFortune)
        lines.append({Kind::Note, QStringLiteral("🥠 Вас ждёт удачная неделя!")});
    return lines;
}
