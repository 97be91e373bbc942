#pragma once

// The client groups tab of the marketing screen and the sheet in which a group is created or edited.

#include "app/screens/marketing/marketing_state.h"

class QVBoxLayout;

// Adds the groups box and its note to the tab's column.
void buildGroupsTab(QVBoxLayout* column, const MarketingContext& context);
// Opens the group sheet for that group, or for a new group.
void openGroupSheet(const MarketingContext& context, std::optional<ClientGroup> group);
