#pragma once

namespace GuiApplication {

// The names Qt keeps for the program with its windows. It is given no display name on
// purpose: Qt would append one to the caption of every window ("Авторизация — " and the
// title), and the main window's caption is the title already.
void setUp();

} // namespace GuiApplication
