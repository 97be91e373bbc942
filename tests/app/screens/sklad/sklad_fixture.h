/*
 * Test base for the stock page. SetUp writes the venue's documents first, then binds the state to
 * them and lets it load, and only then builds the page and pushes it, so a test body starts with
 * three ingredients already on screen. The helpers drive that page or the sheet above it: they
 * type into fields found by object name, read labels and save screenshots. Pending events are
 * drained after typing and before reading, so a test sees the result of its last action.
 */
#pragma once

// The stock page over a bound venue on the embedded store: ingredients, an account and a
// supplier seeded as documents, the page pushed over an empty register page in a window.

#include "app/screens/sklad/sklad_screen.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

class SkladFixture : public SheetsFixture {
public:
    void SetUp() override
    {
        SheetsFixture::SetUp();
        const QString venue = "cafes/" + kVenue + "/";
        put(venue + "ingredients/1", {{"id", 1}, {"name", "Рис лазер"}, {"unit", "кг"}, {"stock", 10.0}, {"costPerUnit", 1500}, {"limit", 5.0}});
        put(venue + "ingredients/2", {{"id", 2}, {"name", "Лук репчатый"}, {"unit", "кг"}, {"stock", 2.0}, {"costPerUnit", 4000}, {"limit", 3.0}});
        put(venue + "ingredients/3", {{"id", 3}, {"name", "Говядина"}, {"unit", "кг"}, {"stock", 3.0}, {"costPerUnit", 90000}, {"limit", 1.0}});
        put(venue + "accounts/1", {{"id", 1}, {"name", "Расчётный счёт"}, {"type", "Безналичный счет"}, {"balance", 1000000}});
        put(venue + "suppliers/1", {{"id", 1}, {"name", "Агро Базар"}, {"phone", "+998 90 111 22 33"}, {"suppliesCount", 2},
                                    {"suppliesSum", 300000}, {"debt", 5000}});
        // The seeds must be stored before this, since the page is built from what the state has
        // loaded. The size check below stops the test here if loading fell short.
        bind();
        settle();
        ASSERT_EQ(state->ingredients.size(), 3);
        page = new SkladScreen(*state);
        navigator->push(page);
        testsupport::drainEvents();
    }

    ModalRoute* sheet() const { return topRoute(); }

    // Types into the line edit with that object name inside `root`, as a user would.
    void type(QWidget* root, const QString& objectName, const QString& text)
    {
        // A null root counts as a missing field. A failed ASSERT returns from this helper only, so
        // the calling test still runs its next lines.
        auto* edit = root ? root->findChild<QLineEdit*>(objectName) : nullptr;
        ASSERT_NE(edit, nullptr) << objectName.toStdString();
        edit->setFocus();
        edit->selectAll();
        edit->del();
        edit->insert(text);  // as typed: emits textEdited, and takes any script
        testsupport::drainEvents();
    }

    void typeField(QWidget* root, const QString& objectName, const QString& text)
    {
        auto* field = root ? root->findChild<LabeledField*>(objectName) : nullptr;
        ASSERT_NE(field, nullptr) << objectName.toStdString();
        ASSERT_NE(field->lineEdit(), nullptr);
        // Same steps as type(), but the name belongs to the LabeledField around the line edit.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        field->lineEdit()->del();
        field->lineEdit()->insert(text);
        testsupport::drainEvents();
    }

    QString labelText(QWidget* root, const QString& objectName)
    {
        testsupport::drainEvents();
        auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
        // The placeholder makes a missing label fail the caller's comparison with a readable
        // value, not a crash.
        return label ? label->text() : QStringLiteral("<none>");
    }

    void shot(const QString& name)
    {
        testsupport::drainEvents();
        const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens/sklad");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(window->grab().save(folder + "/" + name + ".png")) << name.toStdString();
    }

    const Ingredient& ingredient(qint64 id) const
    {
        // Returns a reference into the state's list, so don't hold it across a change to the
        // ingredients.
        for (const Ingredient& i : state->ingredients)
            if (i.id == id)
                return i;
        throw std::runtime_error("no ingredient");
    }

    SkladScreen* page = nullptr;
};
