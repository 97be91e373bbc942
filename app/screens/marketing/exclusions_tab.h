#pragma once

// The exclusions tab of the marketing screen: categories and products marked as exclusions from
// the loyalty programme. The lists live only while the screen is open and change no price.

#include "app/screens/marketing/marketing_state.h"

class QVBoxLayout;

void buildExclusionsTab(QVBoxLayout* column, const MarketingContext& context);
// The names a pick sheet offers: those of `names`, in order, that are not excluded yet.
QStringList exclusionCandidates(const QStringList& names, const QStringList& excluded);
