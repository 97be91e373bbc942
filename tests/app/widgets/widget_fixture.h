#pragma once

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/theme.h"
#include "app/widgets/toast.h"

// A shown top-level window with the application's theme, as the program's main window would be.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTheme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        window->show();
    }

    void TearDown() override
    {
        setToastScheduler({});
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QWidget> window;
};
