#pragma once

// What the settings page holds while it is open, without any window: the venue's interface
// settings (the 40 keys of the venue document's "uiSettings" map), the company texts, the label of
// the chosen service-fee chip and the search text, with the rules that fill the values from the
// stored map, collect them back, decide which section cards the search shows, name the fee chips
// and the next order source.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The keys of "uiSettings" in the order the page collects them.
const QStringList& uiSettingsKeys();

// One section card of the page: the search title (the card title without its emoji), the
// lower-case keywords the search also looks at, and the card title.
struct SettingsSection {
    QString searchTitle;
    QStringList keywords;
    QString cardTitle;
};
// The seven sections in page order: Компания, Общие, Администрирование, Заказы, Доставка,
// Безопасность, Чек.
const QList<SettingsSection>& settingsSections();

inline const QString kNoServiceFee = QStringLiteral("Не использовать");
// The fee chip of a stored percent: "Не использовать" for 0, else "10%".
QString serviceFeeLabel(qint64 percent);
// The fee chips: "Не использовать", "5%", "10%", "15%", and the selected label after them when
// it is none of these.
QStringList serviceFeeChips(const QString& selected);
// The percent of a chip: 0 for "Не использовать"; otherwise the text without "%" read as a whole
// number, 0 when it does not read as one.
qint64 serviceFeePercentOf(const QString& chip);

// The name of a source added after `count` sources: "Агрегатор №" and count − 3.
QString nextSourceName(qsizetype count);

class SettingsScreenState {
public:
    SettingsScreenState();

    // Fills the page when it opens: the company texts, the fee chip and the stored settings.
    void _open(const QVariantMap& cafeInfo, qint64 serviceFeePct, const QVariantMap& uiSettings);
    // Takes every stored value whose type is the key's own (text or boolean; a list for sources
    // and payMethods); a missing key or a value of another type keeps the current value.
    void _hydrate(const QVariantMap& stored);
    // The 40 keys with the values held now.
    QVariantMap _collectAll() const;
    // Whether a section's card is shown for the search text.
    bool _visible(const QString& title, const QStringList& keywords) const;

    QString _query;
    QString name;     // the company name as typed
    QString address;  // the company address as typed

    QString tz = QStringLiteral("+05:00 Asia/Samarkand");
    QString shiftEnd = QStringLiteral("0:00");
    QString lang = QStringLiteral("Русский");
    bool hallMap = true;
    bool guestsQ = true;
    bool portion = false;
    bool rounding = false;
    QString _serviceFeeLabel = kNoServiceFee;
    bool techProd = true;
    bool taxes = false;
    bool fiscal = false;
    bool timeTrack = false;
    QString stockNotify = QStringLiteral("Раз в день");
    QString notifyEmail;
    QList<QVariantMap> sources;  // {"name": text, "on": boolean}
    QStringList payMethods;
    bool delivery = false;
    QString deliveryMode = QStringLiteral("Вручную с кассы");
    bool preCheckBan = false;
    bool twoChecks = false;
    bool cardOnly = false;
    QString runners = QStringLiteral("Перед оплатой");
    QString pwdDelete = QStringLiteral("Всегда");
    bool pwdPrecheck = false;
    bool pwdRunners = false;
    bool rcAuto = true;
    bool rcNo = true;
    bool rcComment = false;
    bool rcClient = false;
    bool rcTaxes = false;
    bool rcFortune = true;
    bool rcWifi = false;
    QString wifiName;
    QString wifiPass;
    bool rcAddr = false;
    QString rcCity;
    QString rcZip;
    QString rcStreet;
    QString rcPhone;
    QString rcLang = QStringLiteral("Русский");
    QString rcText = QStringLiteral("Спасибо! Рахмат!");
};
