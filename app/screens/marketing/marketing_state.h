#pragma once

// What the marketing screen keeps while it is open: the tab, the client search and group filter,
// the promotion being edited, the loyalty fields' texts and threshold rules, and the exclusions.
// None of it is stored; every opening starts from these defaults.

#include "app/screens/marketing/marketing_figures.h"

#include <QStringList>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// A threshold rule of a loyalty card: from a purchase amount (as typed) a client belongs to a group.
struct LoyaltyRule {
    QString amount;
    QString groupName;
    QString amountError{};  // shown under the rule until its card is saved without one
};

inline QList<LoyaltyRule> defaultLoyaltyRules()
{
    return {{QStringLiteral("500 000"), QStringLiteral("Постоянные")}, {QStringLiteral("3 000 000"), QStringLiteral("VIP")}};
}

struct MarketingState {
    QString tab = QStringLiteral("clients");
    QString search;
    QString groupFilter = QStringLiteral("all");
    std::optional<PromoDraft> editingPromo;
    QList<LoyaltyRule> bonusRules = defaultLoyaltyRules();
    QList<LoyaltyRule> discountRules = defaultLoyaltyRules();
    QString maxPayText = QStringLiteral("50");
    QString welcomeText = QStringLiteral("0");
    QString earnText = QStringLiteral("5");
    QString defaultDiscountText = QStringLiteral("0");
    // The errors under the loyalty fields from the last save of their card.
    QString earnError;
    QString maxPayError;
    QString welcomeError;
    QString defaultDiscountError;
    QStringList exclCategories;
    QStringList exclProducts;
};

// What a tab body needs: the app, the screen's state, the screen (for sheets and toasts) and a
// redraw of the screen after a change of the state.
struct MarketingContext {
    AppState& app;
    MarketingState& state;
    QWidget* screen;
    std::function<void()> redraw;
};
