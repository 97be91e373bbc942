/*
 * Keeps the settings page's values and translates them to and from the stored "uiSettings" map.
 * One table ties each key to a member of the state, and both directions walk it: _hydrate copies
 * matching stored values in, _collectAll writes the current ones out. The constructor and the
 * member initialisers supply the defaults, and _open then lays the venue's data over them. The
 * free functions beside it convert fee percents to chip labels and back, name new sources and list
 * the searchable sections.
 */
#include "app/screens/settings/settings_state.h"

#include <variant>

namespace {

// The key table and the two walks over it share these constants: both lists carry the same
// ListTag, so only a comparison with kSources tells them apart.
const QString kSources = QStringLiteral("sources");
const QString kPayMethods = QStringLiteral("payMethods");

// Where each key of the map lives in the state; the two lists are handled by name.
struct ListTag {};
using Slot = std::variant<QString SettingsScreenState::*, bool SettingsScreenState::*, ListTag>;
// One row of the key table. The variant's alternative also fixes the type a stored value must
// have: text, boolean or list.
struct KeySlot {
    QString key;
    Slot slot;
};

// The single list of stored keys. A member without a row here is neither loaded nor saved by the
// map functions, which is how the company texts, the fee label and the search text stay out of it.
// Row order becomes the order of uiSettingsKeys().
const QList<KeySlot>& keySlots()
{
    using S = SettingsScreenState;
    static const QList<KeySlot> table = {
        {QStringLiteral("tz"), &S::tz},
        {QStringLiteral("shiftEnd"), &S::shiftEnd},
        {QStringLiteral("lang"), &S::lang},
        {QStringLiteral("hallMap"), &S::hallMap},
        {QStringLiteral("guestsQ"), &S::guestsQ},
        {QStringLiteral("portion"), &S::portion},
        {QStringLiteral("rounding"), &S::rounding},
        {QStringLiteral("techProd"), &S::techProd},
        {QStringLiteral("taxes"), &S::taxes},
        {QStringLiteral("fiscal"), &S::fiscal},
        {QStringLiteral("timeTrack"), &S::timeTrack},
        {QStringLiteral("stockNotify"), &S::stockNotify},
        {QStringLiteral("notifyEmail"), &S::notifyEmail},
        {kSources, ListTag{}},
        {kPayMethods, ListTag{}},
        {QStringLiteral("delivery"), &S::delivery},
        {QStringLiteral("deliveryMode"), &S::deliveryMode},
        {QStringLiteral("preCheckBan"), &S::preCheckBan},
        {QStringLiteral("twoChecks"), &S::twoChecks},
        {QStringLiteral("cardOnly"), &S::cardOnly},
        {QStringLiteral("runners"), &S::runners},
        {QStringLiteral("pwdDelete"), &S::pwdDelete},
        {QStringLiteral("pwdPrecheck"), &S::pwdPrecheck},
        {QStringLiteral("pwdRunners"), &S::pwdRunners},
        {QStringLiteral("rcAuto"), &S::rcAuto},
        {QStringLiteral("rcNo"), &S::rcNo},
        {QStringLiteral("rcComment"), &S::rcComment},
        {QStringLiteral("rcClient"), &S::rcClient},
        {QStringLiteral("rcTaxes"), &S::rcTaxes},
        {QStringLiteral("rcFortune"), &S::rcFortune},
        {QStringLiteral("rcWifi"), &S::rcWifi},
        {QStringLiteral("wifiName"), &S::wifiName},
        {QStringLiteral("wifiPass"), &S::wifiPass},
        {QStringLiteral("rcAddr"), &S::rcAddr},
        {QStringLiteral("rcCity"), &S::rcCity},
        {QStringLiteral("rcZip"), &S::rcZip},
        {QStringLiteral("rcStreet"), &S::rcStreet},
        {QStringLiteral("rcPhone"), &S::rcPhone},
        {QStringLiteral("rcLang"), &S::rcLang},
        {QStringLiteral("rcText"), &S::rcText},
    };
    return table;
}

// The sources held until a stored list replaces them. Each entry uses the "name" and "on" keys
// that are written back unchanged by _collectAll.
QList<QVariantMap> defaultSources()
{
    auto source = [](const QString& name, bool on) {
        return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("on"), on}};
    };
    return {source(QStringLiteral("В заведении"), true), source(QStringLiteral("Навынос"), true),
            source(QStringLiteral("Доставка"), false), source(QStringLiteral("Telegram-бот"), false)};
}

const QStringList kFixedFeeChips = {kNoServiceFee, QStringLiteral("5%"), QStringLiteral("10%"), QStringLiteral("15%")};

}  // namespace

// Derived from the key table once, on the first call, so the two cannot drift apart.
const QStringList& uiSettingsKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const KeySlot& slot : keySlots())
            out.append(slot.key);
        return out;
    }();
    return keys;
}

// Keywords must be written in lower case, since _visible lowers the query and the title but not
// the keywords. A word may serve several sections: "налог" brings up both Администрирование and
// Чек.
const QList<SettingsSection>& settingsSections()
{
    static const QList<SettingsSection> sections = {
        {QStringLiteral("Компания"), {QStringLiteral("название"), QStringLiteral("адрес"), QStringLiteral("логотип")},
         QStringLiteral("🏠 Компания")},
        {QStringLiteral("Общие"),
         {QStringLiteral("часовой"), QStringLiteral("валюта"), QStringLiteral("язык"), QStringLiteral("смена"),
          QStringLiteral("округление"), QStringLiteral("обслуживание"), QStringLiteral("гости")},
         QStringLiteral("🕐 Общие")},
        {QStringLiteral("Администрирование"),
         {QStringLiteral("тех"), QStringLiteral("смены"), QStringLiteral("налог"), QStringLiteral("фискал"),
          QStringLiteral("остатк"), QStringLiteral("рабочего")},
         QStringLiteral("🗂 Администрирование")},
        {QStringLiteral("Заказы"),
         {QStringLiteral("источник"), QStringLiteral("оплат"), QStringLiteral("доставка"), QStringLiteral("telegram")},
         QStringLiteral("🧾 Заказы")},
        {QStringLiteral("Доставка"), {QStringLiteral("доставка"), QStringLiteral("курьер")}, QStringLiteral("🛵 Доставка")},
        {QStringLiteral("Безопасность"),
         {QStringLiteral("пароль"), QStringLiteral("пречек"), QStringLiteral("бегунк"), QStringLiteral("удалени")},
         QStringLiteral("🔒 Безопасность")},
        {QStringLiteral("Чек"),
         {QStringLiteral("чек"), QStringLiteral("печать"), QStringLiteral("wi-fi"), QStringLiteral("предсказ"),
          QStringLiteral("налог")},
         QStringLiteral("🧾 Чек")},
    };
    return sections;
}

QString serviceFeeLabel(qint64 percent)
{
    return percent == 0 ? kNoServiceFee : QStringLiteral("%1%").arg(percent);
}

// A stored percent outside the fixed set still gets a chip to show as selected: "7%" gives five
// chips with "7%" last, while "10%" gives just the four.
QStringList serviceFeeChips(const QString& selected)
{
    QStringList chips = kFixedFeeChips;
    if (!chips.contains(selected))
        chips.append(selected);
    return chips;
}

// The inverse of serviceFeeLabel: "15%" loses its sign and reads as 15. "2.5%" is not a whole
// number, so it gives 0, the same as no fee.
qint64 serviceFeePercentOf(const QString& chip)
{
    if (chip == kNoServiceFee)
        return 0;
    QString digits = chip;
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    const qint64 percent = digits.toLongLong(&ok);
    return ok ? percent : 0;
}

// With the four default sources in place, the first added one is "Агрегатор №1" and the next,
// counted from five, "Агрегатор №2".
QString nextSourceName(qsizetype count)
{
    return QStringLiteral("Агрегатор №") + QString::number(count - 3);
}

SettingsScreenState::SettingsScreenState()
    : sources(defaultSources()), payMethods({QStringLiteral("Наличными"), QStringLiteral("Карточкой")})
{
}

// Company texts missing from the map become empty, whereas settings missing from uiSettings keep
// what the object already holds. Those are the defaults only on a freshly constructed state.
void SettingsScreenState::_open(const QVariantMap& cafeInfo, qint64 serviceFeePct, const QVariantMap& uiSettings)
{
    name = cafeInfo.value(QStringLiteral("name")).toString();
    address = cafeInfo.value(QStringLiteral("address")).toString();
    _serviceFeeLabel = serviceFeeLabel(serviceFeePct);
    _hydrate(uiSettings);
}

// Walks the table rather than the stored map, so unknown stored keys are ignored and do not come
// back from _collectAll.
void SettingsScreenState::_hydrate(const QVariantMap& stored)
{
    for (const KeySlot& slot : keySlots()) {
        const auto found = stored.constFind(slot.key);
        if (found == stored.constEnd())
            continue;
        const QVariant& value = *found;
        if (const auto* text = std::get_if<QString SettingsScreenState::*>(&slot.slot)) {
            // The type is compared exactly, with no conversion: a number stored under a text key,
            // or the text "true" under a boolean one, leaves the member alone.
            if (value.typeId() == QMetaType::QString)
                this->*(*text) = value.toString();
        } else if (const auto* flag = std::get_if<bool SettingsScreenState::*>(&slot.slot)) {
            if (value.typeId() == QMetaType::Bool)
                this->*(*flag) = value.toBool();
        } else if (value.typeId() == QMetaType::QVariantList) {
            // A stored list replaces the current one whole, so an empty list leaves no sources or
            // methods rather than restoring the defaults. Entries are not type-checked one by one:
            // a source that is not a map is added as an empty map.
            const QVariantList list = value.toList();
            if (slot.key == kSources) {
                sources.clear();
                for (const QVariant& entry : list)
                    sources.append(entry.toMap());
            } else {
                payMethods.clear();
                for (const QVariant& method : list)
                    payMethods.append(method.toString());
            }
        }
    }
}

// Produces the types _hydrate accepts, so a collected map loads back to the same values. Both
// lists therefore go out as QVariantList; a QStringList put in directly would have another type id
// and be skipped on loading.
QVariantMap SettingsScreenState::_collectAll() const
{
    QVariantMap out;
    for (const KeySlot& slot : keySlots()) {
        if (const auto* text = std::get_if<QString SettingsScreenState::*>(&slot.slot))
            out.insert(slot.key, this->*(*text));
        else if (const auto* flag = std::get_if<bool SettingsScreenState::*>(&slot.slot))
            out.insert(slot.key, this->*(*flag));
        else if (slot.key == kSources)
            out.insert(slot.key, QVariantList(sources.cbegin(), sources.cend()));
        else
            out.insert(slot.key, QVariant(payMethods).toList());
    }
    return out;
}

bool SettingsScreenState::_visible(const QString& title, const QStringList& keywords) const
{
    // Trimming makes a query of spaces count as empty, which shows every section.
    const QString q = _query.trimmed().toLower();
    if (q.isEmpty() || title.toLower().contains(q))
        return true;
    // The query has to be part of a keyword, not the reverse: "дост" finds "доставка" and so shows
    // both Заказы and Доставка.
    for (const QString& keyword : keywords)
        if (keyword.contains(q))
            return true;
    return false;
}
