#pragma once

#include <QPointer>
#include <QWidget>

class AppState;

// The root of the application: on every change of AppState it shows the splash while the start-up
// restore runs, the register once a venue is bound, and the sign-in screen otherwise. Signing in
// and out needs no navigation: the gate follows the state.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    enum class Shows { Splash, Kassa, Login };

    explicit AuthGate(AppState& state, QWidget* parent = nullptr);
    ~AuthGate() override;

    Shows shows() const { return shows_; }
    QWidget* current() const { return current_; }

private:
    void follow();
    Shows wanted() const;

    AppState& state_;
    Shows shows_ = Shows::Splash;
    QPointer<QWidget> current_;
};
