#pragma once

// The variant form of both register catalogues: "Выберите вариант" and one row per variant of the
// product with its price; a row closes the form and hands its variant's name to `choose`.

#include "app/models.h"
#include "app/screens/kassa/register_forms.h"

#include <functional>

class QWidget;

void openModificationChoice(RegisterLayout layout, QWidget* context, const Product& product,
                            std::function<void(const QString& modification)> choose);
