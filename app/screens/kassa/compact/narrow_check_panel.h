#pragma once

// The check panel of the narrow register layout: a strip at the bottom of the sale view. Its
// header (check number and a one-line summary) folds the body in and out; the body lists the
// lines with their totals and the client, comment, discount, service and rent rows; the action
// row holds the check menu, the precheck and the pay button with the amount due. It keeps no data
// of its own: every redraw draws the active check of the controller again. Its sheets are
// CheckActions'.

#include "app/screens/kassa/check_actions.h"
#include "app/register/check_doc.h"
#include "app/widgets/queued_redraw.h"
#include "app/printing/printer_ui.h"

#include <QPointer>
#include <QWidget>

class AppState;
class KassaController;
class NarrowViewState;
class QVBoxLayout;

class NarrowCheckPanel : public QWidget {
    Q_OBJECT
public:
    // The body scrolls inside at most this height.
    static constexpr int kBodyMaxHeight = 262;

    NarrowCheckPanel(AppState& app, KassaController& controller, NarrowViewState& view, PrinterPickerOptions printing,
                     QWidget* parent = nullptr);

    void rebuild();

    // Folds the body in or out.
    void toggle();

signals:
    // After every redraw (tests wait for it).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header(const CheckDoc& check);
    QWidget* body(const CheckDoc& check);
    QWidget* lineRow(const CheckLine& line);
    QWidget* actions(const CheckDoc& check);

    AppState& _app;
    QPointer<KassaController> _controller;
    NarrowViewState& _view;
    CheckActions _actions;
    QueuedRedraw _rebuild;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
};
