#include "app/screens/shared/client_form.h"

#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kPhonePrefix = QStringLiteral("+998 ");
constexpr Icons::Icon kExpandIcon = 0xe5cf;

QString groupItemText(const ClientGroup& group)
{
    return group.percent >= 1 ? group.name + QStringLiteral(" · %1%").arg(group.percent) : group.name;
}

QComboBox* groupChooser(const QList<ClientGroup>& groups, const QString& chosen, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("clientGroup"));
    combo->setFont(AppTheme::sansFont(14));
    combo->setMinimumHeight(44);
    combo->setStyleSheet(QStringLiteral("QComboBox { background: #FFFFFF; color: #141413; border: 1px solid #D1CEC2;"
                                        " border-radius: 12px; padding: 0px 13px; }"
                                        "QComboBox:focus { border: 2px solid #D97757; padding: 0px 12px; }"
                                        "QComboBox::drop-down { border: none; width: 32px; }"
                                        "QComboBox::down-arrow { image: none; }"));
    // The style sheet drops the native arrow; the icon font draws one that fits the rounded box.
    auto* arrowRow = new QHBoxLayout(combo);
    arrowRow->setContentsMargins(0, 0, 10, 0);
    arrowRow->addStretch(1);
    auto* arrow = new IconLabel(kExpandIcon, 22, AppTheme::color(AppTheme::muted), combo);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowRow->addWidget(arrow);
    for (const ClientGroup& group : groups)
        combo->addItem(groupItemText(group), group.name);
    // A group that no longer exists shows the first one; saving without a choice keeps the old text.
    const int index = combo->findData(chosen);
    combo->setCurrentIndex(index >= 0 ? index : 0);
    return combo;
}

}  // namespace

QString clientPhoneFromField(const QString& text)
{
    const QString trimmed = text.trimmed();
    return kPhonePrefix + (trimmed.isEmpty() ? QStringLiteral("—") : trimmed);
}

QString clientPhoneForField(const QString& phone)
{
    return QString(phone).remove(kPhonePrefix);
}

QString defaultClientGroup(const QList<ClientGroup>& groups)
{
    for (const ClientGroup& group : groups)
        if (group.percent == 5)
            return group.name;
    return groups.isEmpty() ? QString() : groups.first().name;
}

void showClientForm(QWidget* context, AppState& app, std::function<void(const Client&)> onSaved,
                    std::optional<Client> existing)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("clientForm"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* name = new LabeledField(QStringLiteral("Имя *"), LabeledFieldOptions{.hint = QStringLiteral("Имя и фамилия"),
                                                                               .keyboard = LabeledFieldKeyboard::Text},
                                  content);
    name->setObjectName(QStringLiteral("clientName"));
    column->addWidget(name);
    auto* phone = new LabeledField(QStringLiteral("Телефон · +998"),
                                   LabeledFieldOptions{.hint = QStringLiteral("90 123-45-67"),
                                                       .keyboard = LabeledFieldKeyboard::Phone},
                                   content);
    phone->setObjectName(QStringLiteral("clientPhone"));
    column->addWidget(phone);
    // Captioned like the fields above it.
    auto* groupCaption = new AppLabel(QStringLiteral("Группа"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                                      content);
    column->addWidget(groupCaption);
    const QString startGroup = existing ? existing->group : defaultClientGroup(app.clientGroups);
    QComboBox* group = groupChooser(app.clientGroups, startGroup, content);
    column->addWidget(group);
    if (existing) {
        name->setText(existing->name);
        phone->setText(clientPhoneForField(existing->phone));
    }
    column->addSpacing(6);

    auto picked = std::make_shared<bool>(false);
    QObject::connect(group, &QComboBox::activated, group, [picked] { *picked = true; });

    QPointer<QWidget> screen(context);
    AppState* state = &app;
    auto* save = new PrimaryButton(existing ? QStringLiteral("Сохранить") : QStringLiteral("Добавить клиента"), {}, content);
    save->setObjectName(QStringLiteral("clientSave"));
    save->setFullWidth(true);
    save->setOnTap([screen, state, content, name, phone, group, picked, startGroup, existing, onSaved] {
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(content, QStringLiteral("Введите имя"), ToastStyle::danger());
            return;
        }
        // Untouched, the chooser keeps the group text the client had, even one that no longer exists.
        const QString chosenGroup = *picked ? group->currentData().toString() : startGroup;
        Client saved;
        if (existing) {
            saved = *existing;
            saved.name = trimmed;
            if (!phone->text().trimmed().isEmpty() || saved.phone.isEmpty())
                saved.phone = clientPhoneFromField(phone->text());
            saved.group = chosenGroup;
            state->saveClientProfile(saved);
        } else {
            saved.id = state->newClientId();
            saved.name = trimmed;
            saved.phone = clientPhoneFromField(phone->text());
            saved.group = chosenGroup;
            saved.card = QString::number(saved.id + 1000);
            state->addClient(saved);
            // The record as the state keeps it: the welcome bonus may have been added.
            for (auto it = state->clients.crbegin(); it != state->clients.crend(); ++it)
                if (it->id == saved.id) {
                    saved = *it;
                    break;
                }
        }
        ModalRoute::closeFrom(content);
        if (screen)
            showToast(screen, existing ? QStringLiteral("Клиент сохранён") : QStringLiteral("Клиент добавлен: ") + trimmed);
        if (onSaved)
            onSaved(saved);
    });
    column->addWidget(save);
    QObject::connect(name, &LabeledField::submitted, save, &QAbstractButton::click);

    showAppSheet(context, existing ? QStringLiteral("Клиент") : QStringLiteral("Новый клиент"), content);
    QTimer::singleShot(0, name, [name] { name->setFocusToField(); });
}
