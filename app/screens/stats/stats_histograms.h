#pragma once

// The two histograms of the sales report, painted: today's takings per hour (24 bars with every
// third hour named below) and the last seven days per weekday (7 bars, each with its value in
// millions above it and the weekday's name below).

#include "app/screens/stats/stats_figures.h"

#include <QWidget>

class HourHistogram : public QWidget {
    Q_OBJECT
public:
    explicit HourHistogram(const QList<qint64>& values, QWidget* parent = nullptr);
    const QList<stats::Bar>& bars() const { return _bars; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<stats::Bar> _bars;
};

class DayHistogram : public QWidget {
    Q_OBJECT
public:
    explicit DayHistogram(const QList<qint64>& values, QWidget* parent = nullptr);
    const QList<stats::Bar>& bars() const { return _bars; }
    const QStringList& labels() const { return _labels; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<stats::Bar> _bars;
    QStringList _labels;
};
