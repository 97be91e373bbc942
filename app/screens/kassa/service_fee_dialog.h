#pragma once

// The service-fee form of both register layouts, titled "Процент за обслуживание": four ready
// percents as chips and a typed one with "OK". Each choice is saved at once; the form stays open
// until "Готово".

#include "app/screens/kassa/register_forms.h"

class AppState;
class QWidget;

void openServiceFeeForm(RegisterLayout layout, QWidget* context, AppState& app);
