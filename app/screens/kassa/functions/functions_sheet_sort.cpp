/*
 * Lets the user reorder AppState::categories from a dialog. showSortDialog hands a SortBody to
 * showAppDialog; the body fills its rows once when built and again after a successful move. A tap
 * on an arrow goes through move to moveCategory, then the rows are built anew and the listeners
 * notified. The body keeps a reference to the AppState, which has to outlive the dialog.
 */
#include "app/screens/kassa/functions/functions_sheet_sort.h"

#include "app/register/functions_sheet_figures.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace sheetparts;

namespace {

class SortBody : public QWidget {
public:
    explicit SortBody(AppState& app) : app_(app)
    {
        setObjectName(QStringLiteral("sortDialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(dialogHeader(QStringLiteral("Режим сортировки"), QStringLiteral("Порядок категорий в кассе и меню")));
        rows_ = new QVBoxLayout;
        rows_->setSpacing(6);
        layout->addLayout(rows_);
        rebuild();
    }

private:
    // A 30 × 30 rounded button.
    QWidget* arrowButton(const QString& text, std::function<void()> onTap)
    {
        auto* button = new TextButton(text, std::move(onTap), AppTheme::color(AppTheme::ink));
        button->setFixedSize(30, 30);
        return button;
    }

    // A refused move (moveCategory returns false) leaves the rows alone and notifies nobody. With
    // three categories, the second row's "↓" calls move(1, +1); rebuild then reads the new order
    // and numbers it 1 to 3 again.
    void move(int index, int step)
    {
        if (!moveCategory(app_.categories, index, step))
            return;
        rebuild();
        app_.notifyListeners();
    }

    void rebuild()
    {
        // takeAt hands the layout item to the caller, so it is deleted here. Its widget goes to
        // retire instead, because the tapped arrow sits in one of these rows and its handler is
        // still running.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            if (item->widget())
                retire(item->widget());
            delete item;
        }
        if (app_.categories.isEmpty()) {
            rows_->addWidget(new AppLabel(QStringLiteral("Категорий пока нет"),
                                          AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)})));
            return;
        }
        for (int i = 0; i < app_.categories.size(); ++i) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("categoryRow"));
            row->setAccessibleName(app_.categories[i].name);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(new AppLabel(QString::number(i + 1) + u'.', AppTheme::sans({.size = 14, .weight = 600})));
            auto* name = new AppLabel(app_.categories[i].name, AppTheme::sans({.size = 14}));
            name->setObjectName(QStringLiteral("name"));
            // Ignored with a minimum of 1 lets a long name shrink rather than widen the row; the
            // stretch gives it the space the arrows leave.
            name->setMinimumWidth(1);
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            auto* up = arrowButton(QStringLiteral("↑"), [this, i] { move(i, -1); });
            up->setObjectName(QStringLiteral("up"));
            auto* down = arrowButton(QStringLiteral("↓"), [this, i] { move(i, +1); });
            down->setObjectName(QStringLiteral("down"));
            line->addWidget(up);
            line->addWidget(down);
            rows_->addWidget(row);
        }
    }

    AppState& app_;
    QVBoxLayout* rows_;
};

}  // namespace

void showSortDialog(QWidget* context, AppState& app)
{
    DialogOptions options;
    options.maxWidth = 440;
    options.padding = QMargins(20, 20, 20, 20);
    showAppDialog(context, new SortBody(app), options);
}
