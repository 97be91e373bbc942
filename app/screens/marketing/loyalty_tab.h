#pragma once

// The loyalty tab of the marketing screen: the bonus system card, which edits the register's earn
// percent, maximum bonus payment share and welcome bonus, and the discount system card, whose
// default percent and threshold rules live only while the screen is open.

#include "app/screens/marketing/marketing_state.h"

class QVBoxLayout;

void buildLoyaltyTab(QVBoxLayout* column, const MarketingContext& context);
