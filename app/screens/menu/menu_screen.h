#pragma once

// The menu page: products, tech cards, ingredients, categories and the page's own workshop list,
// with the editors of each. Every list is read live from the app state; the page keeps only its
// view state (tab, filter, search, expanded tech card) and the workshops, which are never stored.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ChipRow;
struct Ingredient;
class ListCard;
class MenuProductModel;
class QLineEdit;
class QListView;
class QScrollArea;
class RedrawingContent;
class TextButton;
struct Category;
struct Product;

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuScreen(AppState& app, QWidget* parent = nullptr);

    struct Workshop {
        QString name;
        bool tickets = true;
    };

    QString tab() const { return _tab; }
    const QList<Workshop>& workshops() const { return _workshops; }

    // The view as the tab chips set it: the tab, with filter, search and expansion cleared.
    void selectTab(const QString& key);
    // The "＋" button.
    void add();

    // Editors and sheets of the page.
    void editIngredient(std::optional<qint64> id);
    void editCategory(std::optional<qint64> id);
    void addWorkshop();
    void openProductActions(qint64 productId);
    void openIngredientActions(qint64 ingredientId);
    void openNotifications();
    void pickCategoryFilter();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void buildBody(class QVBoxLayout* column);
    QWidget* techRow(const Product& product);
    QWidget* ingredientRow(const Ingredient& ingredient);
    QWidget* categoryRow(const Category& category);
    QWidget* workshopRow(int index);
    // Asks with `text`; on "Удалить" runs `action`.
    void confirmDelete(const QString& title, const QString& text, std::function<void()> action);

    AppState& _app;
    QString _tab = QStringLiteral("items");
    std::optional<qint64> _categoryFilter;
    QString _search;
    std::optional<qint64> _expanded;
    QList<Workshop> _workshops{{QStringLiteral("Бар"), true}, {QStringLiteral("Кухня"), true}};

    ChipRow* _tabs = nullptr;
    QWidget* _searchRow = nullptr;
    QLineEdit* _searchField = nullptr;
    TextButton* _filterButton = nullptr;
    ListCard* _productCard = nullptr;
    QListView* _productList = nullptr;
    QWidget* _productEmpty = nullptr;
    QScrollArea* _productScroll = nullptr;
    MenuProductModel* _productModel = nullptr;
    QScrollArea* _scroll = nullptr;
    RedrawingContent* _body = nullptr;
};
