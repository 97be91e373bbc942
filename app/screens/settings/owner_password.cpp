#include "app/screens/settings/owner_password.h"

#include "app/screens/settings/password_change_rules.h"
#include "app/services/auth_service.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

// What the sheet holds while it is open; the widgets are rebuilt from it.
struct PasswordForm {
    QString current;
    QString fresh;
    QString repeat;
    // Filled by the local check and later by the service's refusal, each replacing the previous
    // result.
    PasswordChangeErrors errors;
    bool busy = false;
};

// Parameters are taken by value because a coroutine keeps copies of them across the await, where a
// reference could dangle. The app is a plain pointer and must outlive the request.
QCoro::Task<void> sendReset(QPointer<QWidget> context, AppState* app)
{
    const std::optional<AuthUser> user = app->auth().currentUser();
    const QString email = user ? user->email.trimmed() : QString();
    if (email.isEmpty()) {
        showToast(context, QStringLiteral("Письмо не отправлено: войдите по e-mail владельца"), ToastStyle::danger());
        co_return;
    }
    const std::optional<QString> failure = co_await app->resetPassword(email);
    if (!context)
        co_return;
    if (failure)
        showToast(context, QStringLiteral("Письмо не отправлено: ") + *failure, ToastStyle::danger());
    else
        showToast(context, QStringLiteral("Ссылка для смены пароля отправлена на ") + email, ToastStyle::success(Icons::vpnKey));
}

// The content must be non-null on entry, as it is used without a test until the await; the button
// handler checks this before calling.
QCoro::Task<void> submit(QPointer<RedrawingContent> content, QPointer<QWidget> context, AppState* app,
                         std::shared_ptr<PasswordForm> form)
{
    form->errors = checkPasswordChange(form->current, form->fresh, form->repeat);
    // A second press while a request is running stops here, so only one change is in flight per
    // form.
    if (form->errors.any() || form->busy) {
        content->redraw();
        co_return;
    }
    form->busy = true;
    content->redraw();
    const AuthError error = co_await app->auth().changePassword(form->current, form->fresh);
    // Cleared before any redraw, so that the rebuilt button leaves its loading state.
    form->busy = false;
    form->errors = passwordChangeRefusal(error);
    if (error.ok()) {
        // If the user closed the sheet while waiting, there is nothing to close, but the success
        // message still appears on the screen below.
        if (content)
            ModalRoute::closeFrom(content);
        if (context)
            showToast(context, QStringLiteral("Пароль администратора изменён"), ToastStyle::success(Icons::vpnKey));
        co_return;
    }
    if (context && !form->errors.toast.isEmpty())
        showToast(context, form->errors.toast, ToastStyle::danger());
    if (content)
        content->redraw();
}

// Keeps a pointer to value inside the change handler, so the string must outlive the field. Here
// it belongs to the PasswordForm that the sheet's build function holds.
void addPasswordField(QVBoxLayout* column, const QString& caption, QString& value, const QString& error, const QString& name)
{
    auto* field = new LabeledField(caption, LabeledField::Options{.obscure = true});
    field->setObjectName(name);
    // Puts back what was typed before a redraw, which would otherwise empty the field.
    field->setText(value);
    QString* target = &value;
    QObject::connect(field, &LabeledField::textChanged, field, [target](const QString& text) { *target = text; });
    column->addWidget(field);
    if (error.isEmpty())
        return;
    auto* message = new AppLabel(error, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::danger)}));
    // The field "newPassword" gets an error label named "newPasswordError"; it exists only while
    // there is an error.
    message->setObjectName(name + QStringLiteral("Error"));
    message->setWordWrap(true);
    column->addWidget(message);
}

void openSheet(QWidget* context, AppState& app)
{
    auto form = std::make_shared<PasswordForm>();
    QPointer<QWidget> owner(context);
    AppState* state = &app;
    // The content is made by its own build function, so the button finds it through this holder.
    auto holder = std::make_shared<QPointer<RedrawingContent>>();
    auto* content = new RedrawingContent([form, owner, state, holder](QVBoxLayout* column) {
        column->setSpacing(10);
        auto* note = new AppLabel(QStringLiteral("Пароль владельца для входа на этой кассе. Не короче 6 символов."),
                                  AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
        note->setWordWrap(true);
        column->addWidget(note);
        addPasswordField(column, QStringLiteral("Текущий пароль"), form->current, form->errors.current, QStringLiteral("currentPassword"));
        addPasswordField(column, QStringLiteral("Новый пароль"), form->fresh, form->errors.fresh, QStringLiteral("newPassword"));
        addPasswordField(column, QStringLiteral("Новый пароль ещё раз"), form->repeat, form->errors.repeat,
                         QStringLiteral("repeatPassword"));
        auto* change = new PrimaryButton(QStringLiteral("Сменить пароль"), [form, owner, state, holder] {
            // The sheet's content is looked up at the time of the press, when the holder has been
            // filled; a copy taken while building could still be null.
            if (*holder)
                submit(*holder, owner, state, form);
        });
        change->setObjectName(QStringLiteral("changePassword"));
        change->setFullWidth(true);
        // The button is new after each redraw, so its loading state has to be restored from the
        // form.
        change->setLoading(form->busy);
        column->addWidget(change);
    });
    *holder = content;
    showAppSheet(context, QStringLiteral("Пароль администратора"), content);
}

}  // namespace

void changeOwnerPassword(QWidget* context, AppState& app)
{
    const std::optional<AuthUser> user = app.auth().currentUser();
    if (!ownerSignedIn(user ? std::optional<QString>(user->uid) : std::nullopt, app.cafeInfo)) {
        showToast(context, ownerOnlyPasswordText(), ToastStyle::warning());
        return;
    }
    if (app.auth().sendsEmail())
        sendReset(context, &app);
    else
        openSheet(context, app);
}
