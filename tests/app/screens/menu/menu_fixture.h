/*
 * Drives the menu page the way a user does: controls are found by accessible name, hint or
 * caption, then edited or clicked. Field and button lookups go to the sheet on top when there is
 * one and to the whole window otherwise, so the same calls serve both. Events are drained before a
 * lookup and after an action, because the page and its sheets are rebuilt through the event loop.
 * Tests usually fill the state first, then call openMenu(), act, and read the stored documents
 * back.
 */
#pragma once

// The menu page over a bound venue in a shown window, with helpers to find and fill the fields
// of its sheets and a file dialog that answers with a prepared path.

#include "app/screens/menu/menu_screen.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "platform/file_dialog.h"
#include "tests/app/screens/kassa/register_window_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>

// Answers at once without showing a window. The answer is empty until a test sets it, and the name
// filters are kept so that a test can check what the page asked for.
class AnsweringFileDialog : public FileDialog {
public:
    QString openFile(const QString&, const QStringList& nameFilters) override
    {
        filters = nameFilters;
        return answer;
    }
    QString answer;
    QStringList filters;
};

class MenuFixture : public RegisterWindowFixture {
public:
    void SetUp() override
    {
        RegisterWindowFixture::SetUp();
        bind();
    }

    void openMenu()
    {
        // The page is built on the current state object, so a test that replaces the state does it
        // before this call.
        menu = new MenuScreen(*state);
        registerPage = menu;
        showRegisterPage(QSize(1000, 900));
        testsupport::drainEvents();
    }

    // The content of the sheet on top.
    QWidget* sheet() const { return topRoute(); }

    // Returns the first visible match, or null. The visibility check passes over fields of hidden
    // tabs and sections that carry the same name.
    QLineEdit* field(const QString& nameOrHint) const
    {
        testsupport::drainEvents();
        QWidget* root = sheet() ? sheet() : window.get();
        for (QLineEdit* e : root->findChildren<QLineEdit*>())
            if ((e->accessibleName() == nameOrHint || e->placeholderText() == nameOrHint) && e->isVisible())
                return e;
        return nullptr;
    }

    void type(const QString& nameOrHint, const QString& text)
    {
        QLineEdit* e = field(nameOrHint);
        // A failed assertion leaves this helper only; the test itself goes on with the field
        // untouched.
        ASSERT_TRUE(e) << nameOrHint.toStdString();
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        e->insert(text);  // as typed: emits textEdited, and takes any script
        testsupport::drainEvents();
    }

    // False means that no visible button has this name. A disabled button still gives true,
    // because click() does nothing on it, so check the effect as well.
    bool tap(const QString& name)
    {
        testsupport::drainEvents();
        QWidget* root = sheet() ? sheet() : window.get();
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if ((b->accessibleName() == name || b->text() == name) && b->isVisible()) {
                b->click();
                testsupport::drainEvents();
                return true;
            }
        return false;
    }

    // Needs an open sheet. False means either that the dropdown was not found or that it refused
    // the text.
    bool pick(const QString& dropdown, const QString& text)
    {
        testsupport::drainEvents();
        for (Dropdown* d : sheet()->findChildren<Dropdown*>())
            if (d->accessibleName() == dropdown && d->isVisible()) {
                const bool picked = d->pick(text);
                testsupport::drainEvents();
                return picked;
            }
        return false;
    }

    // Needs an open sheet. Hidden labels are left out, so a text found here is one the user can
    // see.
    QStringList sheetTexts() const
    {
        testsupport::drainEvents();
        QStringList out;
        for (QLabel* l : sheet()->findChildren<QLabel*>())
            if (l->isVisible())
                out.append(l->text());
        return out;
    }

    void screenshot(const QString& name)
    {
        testsupport::drainEvents();
        // QPixmap::save does not create missing folders.
        QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR "/screens/menu"));
        window->grab().save(QStringLiteral(TEST_OUTPUT_DIR "/screens/menu/") + name + QStringLiteral(".png"));
    }

    // Reads the stored document, not the list in memory, so it shows what was really written.
    QVariantMap product(qint64 id) { return venueDoc("products/" + QString::number(id)); }

    Category category(qint64 id, const QString& name)
    {
        Category c;
        c.id = id;
        c.name = name;
        return c;
    }

    Ingredient ingredient(qint64 id, const QString& name, const QString& unit, qint64 cost, double stock = 0)
    {
        Ingredient i;
        i.id = id;
        i.name = name;
        i.unit = unit;
        i.costPerUnit = cost;
        i.stock = stock;
        return i;
    }

    MenuScreen* menu = nullptr;
};
