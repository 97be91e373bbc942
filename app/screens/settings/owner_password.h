#pragma once

// "Изменить" of the administrator password on the settings page. With a cloud project the
// password-reset e-mail goes to the signed-in owner's address; a register without one sends no
// mail, so a sheet changes the local owner account's password there. Either way the toast tells
// what really happened. With anyone but the owner signed in, nothing is sent or changed.

class AppState;
class QWidget;

void changeOwnerPassword(QWidget* context, AppState& app);
