#pragma once

// The position sheet of the staff screen: the name, which of the eight areas the position may use,
// and a rate type with a rate (entered, kept nowhere). A fixed position only shows itself.

#include "app/screens/employees/staff_rules.h"

#include <QWidget>
#include <functional>
#include <optional>

class RedrawingContent;

class PositionSheet : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<void(const staff::Position& saved)>;
    // `position`: the one to edit, none for a new position. `onSave` gets the saved position.
    PositionSheet(std::optional<staff::Position> position, OnSave onSave, QWidget* parent = nullptr);

    static PositionSheet* open(QWidget* context, const std::optional<staff::Position>& position, OnSave onSave);

    const QList<bool>& toggles() const { return toggles_; }
    QString rateKey() const { return rateKey_; }
    bool nameErrored() const { return nameError_; }
    QString rateError() const { return rateError_; }
    RedrawingContent* content() const { return content_; }

    void setName(const QString& name) { name_ = name; }
    void setRate(const QString& rate) { rate_ = rate; }
    void flip(int permission);
    void setRateKey(const QString& key);
    // "Сохранить".
    void save();

private:
    void build(class QVBoxLayout* column);

    std::optional<staff::Position> position_;
    OnSave onSave_;
    QString name_;
    QString rate_;
    QList<bool> toggles_;
    QString rateKey_ = QStringLiteral("fix");
    bool fixed_;
    bool nameError_ = false;
    QString rateError_;
    RedrawingContent* content_;
};
