#pragma once

// A register for the sale screens over a real state: the kassa fixture's embedded store with a
// venue holding two categories and four products, a cashier unlocked on a controller, a shown
// window whose page stack has a register page with the desktop catalogue at its root, toasts
// that stay until replaced, and a receipt printer stand-in listening on 127.0.0.1 behind a
// printer service with its own preferences file.

#include "app/data/serializers.h"
#include "app/screens/kassa/desktop_catalog.h"
#include "app/register/kassa_controller.h"
#include "app/state/app_state.h"
#include "tests/app/screens/kassa/product_tiles_test_support.h"
#include "tests/app/screens/kassa/register_window_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

class SaleFlowFixture : public RegisterWindowFixture {
public:
    static inline const QString kTeaBarcode = QStringLiteral("4780012345678");

    static Product product(qint64 id, const QString& name, qint64 price, qint64 categoryId, const QString& photo)
    {
        Product p = makeProduct(id, name, price, price / 2);
        p.categoryId = categoryId;
        p.photo = photo;
        return p;
    }

    // The venue's menu and cashier in the store, then the state bound to it.
    void bindVenue()
    {
        for (const Account& a : VenueRecords::defaultAccounts())
            put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
        put("cafes/cafeA", {{"name", "Kafe Tolmaro"}, {"code", "123456"}, {"address", "Navoiy 5"}});
        Category mains;
        mains.id = 1;
        mains.name = QStringLiteral("Основные блюда");
        Category drinks;
        drinks.id = 2;
        drinks.name = QStringLiteral("Горячие напитки");
        put("cafes/cafeA/categories/1", categoryToMap(mains));
        put("cafes/cafeA/categories/2", categoryToMap(drinks));
        Product plov = product(1, QStringLiteral("Плов"), 45000, 1, QStringLiteral("🍛"));
        Product tea = product(2, QStringLiteral("Чай с мятой"), 8000, 2, QStringLiteral("🫖"));
        tea.barcode = kTeaBarcode;
        Product lagman = product(3, QStringLiteral("Лагман"), 38000, 1, QStringLiteral("🍜"));
        lagman.modifications = QList<Modification>{{QStringLiteral("Большой")}, {QStringLiteral("Малый")}};
        lagman.barcode = QStringLiteral("222333444");
        Product coffee = product(4, QStringLiteral("Кофе"), 15000, 2, QStringLiteral("☕"));
        for (const Product& p : {plov, tea, lagman, coffee})
            put("cafes/cafeA/products/" + QString::number(p.id), productToMap(p));
        Employee cashier;
        cashier.id = 1;
        cashier.name = QStringLiteral("Dilnoza Karimova");
        cashier.uid = QStringLiteral("u1");
        cashier.setPin(QStringLiteral("1234"));
        put("cafes/cafeA/employees/u1", employeeToMap(cashier));
        bind();
        settle();
        ASSERT_EQ(state->products.size(), 4);
        ASSERT_EQ(state->employees.size(), 1);
    }

    // A controller with the cashier unlocked and a register page with the catalogue, shown in a
    // window of the given size.
    KassaController& openRegister(QSize size = QSize(1280, 820))
    {
        KassaController& kassa = makeController(true);
        if (!state->employees.isEmpty()) {
            EXPECT_TRUE(kassa.tryLogin(QStringLiteral("1234")).has_value());
        }
        registerPage = new QWidget;
        auto* pageLayout = new QVBoxLayout(registerPage);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        catalog = new DesktopCatalog(*state, kassa, registerPage);
        auto flash = std::make_unique<ManualTimer>();
        flashTimer = flash.get();
        catalog->setFlashTimer(std::move(flash));
        pageLayout->addWidget(catalog);
        showRegisterPage(size);
        testsupport::drainEvents();
        return kassa;
    }

    // The bytes the printer stand-in received once the job with that index has closed.
    QByteArray printedBytes(int index = 0)
    {
        const bool closed = testsupport::waitUntil(
            [this, index] { return printer.connections().size() > index && printer.connections().at(index)->closed; },
            10000);
        return closed ? printer.connections().at(index)->bytes : QByteArray();
    }

    // The first shown button under `root` whose accessible name or text is `name`.
    static QAbstractButton* button(QWidget* root, const QString& name)
    {
        if (!root)
            return nullptr;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && b->isVisibleTo(root->window()))
                return b;
        return nullptr;
    }

    // Clicks the button (or the product tile) and lets the follow-ups run; false when there is
    // no such button or tile.
    bool tap(QWidget* root, const QString& name)
    {
        testsupport::drainEvents();
        if (QAbstractButton* b = button(root, name))
            b->click();
        else if (!testsupport::clickProductTile(root, name))
            return false;
        testsupport::drainEvents();
        return true;
    }

    // Every shown label text under `root`.
    static QStringList texts(QWidget* root)
    {
        QStringList out;
        if (root)
            for (QLabel* label : root->findChildren<QLabel*>())
                if (label->isVisibleTo(root->window()))
                    out.append(label->text());
        return out;
    }

    // Saves a picture of the widget under the test output folder.
    static void screenshot(QWidget* widget, const QString& name)
    {
        testsupport::drainEvents();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(widget->grab().save(folder + "/" + name + ".png")) << name.toStdString();
    }

    DesktopCatalog* catalog = nullptr;
    ManualTimer* flashTimer = nullptr;
};
