// Routines the start-up windows share: ending the program, the server's
// texts and numbers, and the windows later work opens from the start-up
// window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zorvane {

// Ends the program. A connection still open is closed first, so the server
// gets its goodbye and the shared connection record is released.
void EndZorvane(int code = 0);
// The code the program last ended with.
int EndCode();

// Texts and flags of goServer ("" / false when it cannot be made).
std::string ServerUserName();
std::string ServerFacility();
std::string ServerDUZ();
bool ServerIsOpen();
void DisconnectServer();

// The number at the start of a version or registry text, blanks ignored
// ("5.30" is 5.3, " 10" is 10; "" and other text are 0).
double LeadingNumber(const std::string &text);
// Whole numbers as the start-up window stores them: " 10", "-3".
std::string RegistryNumberText(long value);

// Windows that later work connects to the start-up window's buttons and
// menus. An empty entry leaves the button or menu item doing nothing more.
struct StartupOpeners {
    std::function<void()> ChoosePatient; // frmChoosePat, modal
    std::function<void()> MyLabs;        // frmMyLabs, modal
    std::function<void()> Telnet;        // frmTelnet, not modal
    std::function<void()> BHOptions;     // frmBHOptions, modal
    std::function<void()> SuicideEntry;  // frmSui, modal
    std::function<void()> ChangeView;    // frmChangeVView, modal
};
StartupOpeners &Openers();

// Task of the loading window in chart mode (gnLoaderMode 1); set by the
// chart's data loading.
std::function<void()> &ChartDataLoader();

} // namespace zorvane
