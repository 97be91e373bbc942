#pragma once

// The promotions tab of the marketing screen and the promotion editor that replaces the tabs while
// a promotion is edited.

#include "app/screens/marketing/marketing_state.h"

class QVBoxLayout;

void buildPromotionsTab(QVBoxLayout* column, const MarketingContext& context);
// Starts the editor for the promotion at that position, or for a new one.
void openPromotion(const MarketingContext& context, std::optional<int> position);
void buildPromotionEditor(QVBoxLayout* column, const MarketingContext& context);
