// The finance categories tab and the sheet "Новая категория". What they change lives only while
// the finance screen is open.
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace finance {

namespace {

// Draws one category with its two switches. A switch does not alter the row itself: it writes the
// wanted value to the board under the category name and then calls `changed`, so that the owner
// can react with the board already up to date.
QWidget* categoryRow(const CategoryRow& category, CategoryBoard& board, const std::function<void()>& changed)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("categoryRow"));
    row->setAccessibleName(category.name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    auto* tile = new AppLabel(category.emoji);
    tile->setFont(AppTheme::emojiFont(15));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(34, 34);
    tile->setStyleSheet(QStringLiteral("background: #F0EEE6; border-radius: 9px;"));
    layout->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ElidedLabel(category.name, AppTheme::sans({.size = 14, .weight = 700})));
    auto* kind = new AppLabel(category.income ? QStringLiteral("Доход") : QStringLiteral("Расход"),
                              AppTheme::sans({.size = 12, .color = AppTheme::color(category.income ? AppTheme::success : AppTheme::muted)}));
    kind->setObjectName(QStringLiteral("categoryKind"));
    texts->addWidget(kind);
    layout->addLayout(texts, 1);
    // The handlers run long after the caller's loop has finished, so they keep their own copy of
    // the name instead of a reference into the list of rows.
    const QString name = category.name;
    layout->addWidget(miniToggle(QStringLiteral("НА КАССЕ"), category.onKassa,
                                 [&board, name, changed](bool wanted) {
                                     // The value is stored before `changed` runs; in the opposite
                                     // order a redraw would read the old setting. The name is the
                                     // key, so rows with equal names would share one setting.
                                     board.onKassa.insert(name, wanted);
                                     changed();
                                 },
                                 QStringLiteral("onKassa")));
    layout->addWidget(miniToggle(QStringLiteral("В P&L"), category.inPnl,
                                 [&board, name, changed](bool wanted) {
                                     board.inPnl.insert(name, wanted);
                                     changed();
                                 },
                                 QStringLiteral("inPnl")));
    return row;
}

}  // namespace

// Builds the rows from the stored categories combined with the board. `owner` is the object whose
// lifetime stands for that of the board; it is not used here but handed on to the sheet, which can
// outlast the tab.
void buildCategoriesTab(AppState& app, CategoryBoard& board, const QObject* owner, QVBoxLayout* column,
                        std::function<void()> changed)
{
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("categoriesCard"));
    for (const CategoryRow& row : categoryRows(app.financeCategories, board))
        card->addRow(categoryRow(row, board, changed));
    column->addWidget(card);
    auto* add = new DashedAction(QStringLiteral("＋ Добавить категорию"), {});
    add->setObjectName(QStringLiteral("addCategory"));
    // The board is held by reference while `changed` is copied, so the board must live at least as
    // long as this button.
    QObject::connect(add, &QAbstractButton::clicked, add, [&board, owner, add, changed] { openCategorySheet(board, owner, add, changed); });
    column->addWidget(add);
}

void openCategorySheet(CategoryBoard& board, const QObject* owner, QWidget* context, std::function<void()> changed)
{
    // The sheet lies over the window; the board is the screen's and goes with it.
    QPointer<const QObject> alive(owner);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("categorySheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* name = new LabeledField(QStringLiteral("Название"), LabeledField::Options{});
    name->setObjectName(QStringLiteral("categoryName"));
    column->addWidget(name);
    column->addSpacing(12);
    // The index follows the order of the choice below: 0 is an expense and 1 an income. It is
    // shared because both the choice and the save handler need it after this function returns.
    auto type = std::make_shared<int>(0);
    // The two-way choice draws itself again on a tap; the rest of the sheet stays.
    auto kinds = std::make_shared<QPointer<RedrawingContent>>();
    *kinds = new RedrawingContent([type, kinds](QVBoxLayout* choice) {
        choice->setContentsMargins(0, 0, 0, 0);
        choice->addWidget(segmentedChoice({QStringLiteral("Расход"), QStringLiteral("Доход")}, *type,
                                          [type, kinds](int index) {
                                              *type = index;
                                              // The redraw function is written before the widget
                                              // it belongs to exists, so it reaches the widget
                                              // through a shared holder that is filled by the
                                              // assignment. The holder contains a guarded pointer,
                                              // so the widget's own callbacks do not keep it
                                              // alive.
                                              if (*kinds)
                                                  (*kinds)->requestRedraw();
                                          },
                                          QStringLiteral("categoryType")));
    });
    (*kinds)->redraw();
    column->addWidget(*kinds);
    column->addSpacing(20);
    auto* add = new PrimaryButton(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("saveCategory"));
    add->setFullWidth(true);
    add->setOnTap([&board, alive, name, type, add, changed] {
        // This check must stay ahead of any use of `board`: once the owner is gone, the reference
        // may point at a destroyed object. The sheet then just closes, and nothing is added.
        if (!alive) {
            ModalRoute::closeFrom(add);
            return;
        }
        // When the board does not accept the name, the sheet stays open with its input and nothing
        // is redrawn.
        if (!board.add(name->text(), *type == 1 ? kIncomeKind : kExpenseKind))
            return;
        changed();
        // The window is taken while the button still exists. After the sheet is closed only this
        // guarded local is used, since the button may go with the sheet.
        QPointer<QWidget> window = add->window();
        ModalRoute::closeFrom(add);
        if (window)
            showToast(window, QStringLiteral("Категория добавлена"));
    });
    column->addWidget(add);
    showAppSheet(context, QStringLiteral("Новая категория"), content);
}

}  // namespace finance
