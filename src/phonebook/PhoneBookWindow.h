// The phone book window: one icon per entry, and the buttons that add, queue, dial,
// find, edit prefix codes and print. On closing it saves the book and opens the main
// menu, or the login after a connect.
#pragma once

// Opens the phone book (registry slot 7). A non-empty `dialArgument` (the "/DIAL:"
// title) queues the first entry with that icon title and dials it, once.
void PhoneBookWindowOpen(const char* dialArgument);
