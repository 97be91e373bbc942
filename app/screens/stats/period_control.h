#pragma once

// The period control of the statistics screen: a pale track holding equal segments, the chosen
// one white with a light border and a faint shadow.

#include "app/screens/stats/stats_figures.h"

#include <QWidget>
#include <functional>

class PeriodControl : public QWidget {
    Q_OBJECT
public:
    PeriodControl(QList<stats::Choice> choices, const QString& selected, std::function<void(const QString&)> onPick,
                  QWidget* parent = nullptr);

    QString selected() const { return _selected; }
    // Taps the segment with this key, as a user would; false when there is none.
    bool pick(const QString& key);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF segment(int i) const;

    QList<stats::Choice> _choices;
    QString _selected;
    std::function<void(const QString&)> _onPick;
};
