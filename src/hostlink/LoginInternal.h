// Between the login window and its news windows.
#pragma once

#include <string>

// Opens the login news (slot 15) with the received login text.
void LoginNewsOpen(const std::string& received);
// Opens "No news!" (slot 26); closing it opens the host main menu.
void NoNewsOpen(bool endedOn296);
// What follows a login once its news is dealt with: the host main menu, the system
// information window, the news viewer (when there was news) and the status.
void LoginContinue(bool answerN, bool showNews);
