#pragma once

// The register's service sheets over a real state: the register window fixture with an empty
// register page in a 1000 x 800 window.

#include "app/register/kassa_controller.h"
#include "app/state/app_state.h"
#include "app/widgets/ui.h"
#include "tests/app/screens/kassa/register_window_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class SheetsFixture : public RegisterWindowFixture {
public:
    void SetUp() override
    {
        RegisterWindowFixture::SetUp();
        registerPage = new QWidget;
        showRegisterPage(QSize(1000, 800));
    }

    // The bytes the printer stand-in received once a job has closed its connection.
    QByteArray printedBytes()
    {
        const bool closed = testsupport::waitUntil(
            [this] { return !printer.connections().isEmpty() && printer.connections().last()->closed; }, 10000);
        return closed ? printer.connections().last()->bytes : QByteArray();
    }

    int openRoutes() const
    {
        int open = 0;
        for (ModalRoute* route : ModalRoute::openRoutes(window.get()))
            open += route->isClosing() ? 0 : 1;
        return open;
    }

    // The first visible button under `root` whose accessible name or text is `name` (content
    // replaced by a redraw is hidden until it is deleted, so its buttons are not visible).
    static QAbstractButton* button(QWidget* root, const QString& name)
    {
        if (!root)
            return nullptr;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && b->isVisibleTo(root))
                return b;
        return nullptr;
    }

    // Clicks the button and lets the follow-ups run; false when there is no such button.
    bool tap(QWidget* root, const QString& name)
    {
        testsupport::drainEvents();  // rebuilt widgets show from the event loop
        QAbstractButton* b = button(root, name);
        if (!b)
            return false;
        b->click();
        testsupport::drainEvents();
        return true;
    }

    // Every label text under `root`, in creation order.
    static QStringList texts(QWidget* root)
    {
        testsupport::drainEvents();  // rebuilt widgets show from the event loop
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (label->isVisibleTo(root))
                    out.append(label->text());
        return out;
    }

    // The value shown by the key-value line with that label.
    static QString valueOf(QWidget* root, const QString& label)
    {
        if (!root)
            return {};
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->accessibleName() == label)
                if (auto* value = w->findChild<QLabel*>(QStringLiteral("value")))
                    return value->text();
        return {};
    }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    Employee employee(qint64 id, const QString& name, const QString& role, const QString& pin = QStringLiteral("1111"))
    {
        Employee e;
        e.id = id;
        e.name = name;
        e.role = role;
        e.setPin(pin);
        return e;
    }

    // A controller whose cashier (and the signed-in user) has the role.
    KassaController& registerWith(const QString& role)
    {
        state->employees = {employee(1, QStringLiteral("Кассир"), role)};
        KassaController& kassa = makeController(true);
        EXPECT_TRUE(kassa.tryLogin(QStringLiteral("1111")).has_value());
        return kassa;
    }

    Account* cashBox()
    {
        for (Account& a : state->accounts)
            if (a.name == QStringLiteral("Денежный ящик"))
                return &a;
        return nullptr;
    }

};
