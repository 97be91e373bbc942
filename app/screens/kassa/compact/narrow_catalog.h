#pragma once

// NarrowCatalog: the catalogue of the narrow register layout, above the check panel while the
// "Чек" tab is chosen. A header with the breadcrumb, the barcode and search buttons and the
// "Акции" chip (or, while searching, the search field and "Отмена"); below it the category tiles
// or the product tiles chosen by catalog_selection. A product tile adds one unit to the active
// check, through the variant sheet when the product has modifications. Where it stands (category,
// search) is the register screen's narrow view state, so it survives locking and resizing.

#include "app/models.h"
#include "app/widgets/queued_redraw.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AppState;
class KassaController;
class NarrowViewState;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class NarrowCatalog : public QWidget {
    Q_OBJECT
public:
    NarrowCatalog(AppState& app, KassaController& controller, NarrowViewState& view, QWidget* parent = nullptr);

    // What the tiles and header buttons do.
    void addProduct(const Product& product);
    void openModificationSheet(const Product& product);
    void openSearch();
    void closeSearch();
    void showScannerNotice();
    void showPromotions();

    // The search field while the search is open, else null.
    QLineEdit* searchField() const { return _searchEdit; }

signals:
    // After the tiles were drawn again (tests wait for it).
    void refreshed();

private:
    void refresh();
    QWidget* buildHeader();

    AppState& _app;
    QPointer<KassaController> _controller;
    QueuedRedraw _refresh{this, [this] { refresh(); }};
    NarrowViewState& _view;
    QVBoxLayout* _column = nullptr;
    QWidget* _header = nullptr;
    QString _headerKey;
    QPointer<QLineEdit> _searchEdit;
    QScrollArea* _scroll = nullptr;
};
