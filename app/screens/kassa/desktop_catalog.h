#pragma once

// DesktopCatalog: the catalogue column of the desktop register. A header with the breadcrumb,
// the search field, the barcode button and the "Акции" chip; below it the category tiles or the
// product tiles chosen by catalog_selection. A product tile adds one unit to the active check
// (asking for the variant when the product has modifications) and highlights the added line for
// 900 ms. Scanned codes arrive from the desktop frame's scanner hook through handleScannedCode.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/models.h"

class AppState;
class DebounceTimer;
class KassaController;
class QLineEdit;
class QScrollArea;
class QHBoxLayout;
class HoverBox;

class DesktopCatalog : public QWidget {
    Q_OBJECT
public:
    // How long the added line stays highlighted.
    static constexpr int kFlashMs = 900;

    DesktopCatalog(AppState& state, KassaController& controller, QWidget* parent = nullptr);
    ~DesktopCatalog() override;

    // A code read by the scanner (or typed in the barcode dialog): adds the first product with
    // exactly that barcode to the active check (its first variant, without asking), or tells the
    // cashier nothing matched. In the halls view nothing is added.
    void handleScannedCode(const QString& code);

    // Ctrl+F of the register view.
    void focusSearch();
    // Back to the category grid with an empty search.
    void resetPosition();
    // The frame tells whether its halls view is shown; without a query the register view is.
    void setHallModeQuery(std::function<bool()> inHallMode);
    // Replaces the 900 ms timer that ends the highlight (tests fire it by hand).
    void setFlashTimer(std::unique_ptr<DebounceTimer> timer);

    // The check line highlighted after the last add, empty when none; flashedLineChanged() tells
    // when it moves or ends.
    QString flashedLineId() const { return _flashedLineId; }

    // What a product tile does: the variant chooser, or one unit of the product.
    void addProduct(const Product& product);
    // The catalogue position: none = category grid, kOtherCategory = "Прочее", else a category.
    std::optional<qint64> categoryId() const { return _categoryId; }
    void selectCategory(std::optional<qint64> categoryId);
    QString search() const { return _search; }
    void setSearch(const QString& text);
    // Opens the dialog for typing a barcode by hand.
    void openBarcodeDialog();
    // The "Акции" chip.
    void showPromotions();

signals:
    void flashedLineChanged(const QString& lineId);

private:
    void refresh();
    void rebuildCrumbs();
    QWidget* buildHeader();
    void openModificationDialog(const Product& product);
    void flashLine(qint64 productId, const std::optional<QString>& modification);

    AppState& _state;
    KassaController& _controller;
    std::function<bool()> _inHallMode;
    std::unique_ptr<DebounceTimer> _flashTimer;
    QString _flashedLineId;
    std::optional<qint64> _categoryId;
    QString _search;

    QHBoxLayout* _crumbs = nullptr;
    QLineEdit* _searchEdit = nullptr;
    QWidget* _clearSearch = nullptr;
    QScrollArea* _scroll = nullptr;
};
