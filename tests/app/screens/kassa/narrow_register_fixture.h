#pragma once

// The register screen in a window narrower than 920 px, so it shows its narrow layout: the
// register-screen fixture's cashier, halls, tables and products, with two categories (the bread
// has none, so it sits under "Прочее"), three client groups and two clients (one with bonus
// points, one with a debt).

#include "app/screens/kassa/client_tab.h"
#include "app/screens/kassa/compact/kassa_narrow.h"
#include "app/screens/kassa/compact/narrow_catalog.h"
#include "app/screens/kassa/compact/narrow_check_panel.h"
#include "app/screens/kassa/compact/narrow_halls.h"
#include "app/screens/kassa/compact/narrow_view_state.h"
#include "tests/app/screens/kassa/register_screen_fixture.h"

class NarrowRegisterFixture : public RegisterScreenFixture {
public:
    void SetUp() override
    {
        RegisterScreenFixture::SetUp();
        window->resize(800, 1000);
        Category drinks;
        drinks.id = 1;
        drinks.name = QStringLiteral("Горячие напитки");
        Category mains;
        mains.id = 2;
        mains.name = QStringLiteral("Основные блюда");
        state->categories = {drinks, mains};
        tea.categoryId = 1;
        plov.categoryId = 2;
        state->products = {tea, plov, bread};
        state->clientGroups = {{1, QStringLiteral("Новые клиенты"), QStringLiteral("скидочная"), 0},
                               {2, QStringLiteral("Постоянные"), QStringLiteral("скидочная"), 5},
                               {3, QStringLiteral("VIP"), QStringLiteral("скидочная"), 10}};
        Client anna = makeClient(1, QStringLiteral("Анна Каримова"), QStringLiteral("VIP"), 1200);
        anna.phone = QStringLiteral("+998 90 123-45-67");
        Client ivan = makeClient(2, QStringLiteral("Иван"), QStringLiteral("Новые клиенты"));
        ivan.phone = QStringLiteral("+998 91 555-00-11");
        ivan.debt = 30000;
        state->clients = {anna, ivan};
    }

    // Opens the register and unlocks it with the cashier's PIN: the narrow layout in its halls view.
    KassaNarrow* unlockNarrow()
    {
        openRegister();
        unlock();
        EXPECT_EQ(screen->face(), KassaFace::Narrow);
        return screen->narrow();
    }

    KassaNarrow* narrow() const { return screen ? screen->narrow() : nullptr; }
    NarrowViewState& view() const { return screen->narrowState(); }
    NarrowCheckPanel* panel() const { return narrow() ? narrow()->checkPanel() : nullptr; }
    NarrowCatalog* catalog() const { return narrow() ? narrow()->catalog() : nullptr; }
    NarrowHallsView* halls() const { return narrow() ? narrow()->hallsView() : nullptr; }

    // Starts a takeaway check from the halls view: the sale view shows.
    void takeaway()
    {
        ASSERT_TRUE(press(halls(), QStringLiteral("🥡 Навынос (без стола)")));
        ASSERT_FALSE(view().hallMode());
    }

    // The text of the first shown label named `name` under `root`.
    static QString labelText(QWidget* root, const QString& name)
    {
        auto* label = shown<QLabel>(root, name);
        return label ? label->text() : QString();
    }
};
