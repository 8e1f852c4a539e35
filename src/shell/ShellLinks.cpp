/*
 * Fills the shell's call table by position, so entries must keep ShellLinkTable's field order.
 */
#include "shell/ShellLinks.h"

#include "hostlink/HostLink.h"
#include "hostlink/HostMainMenu.h"
#include "hostlink/LoginWindow.h"
#include "phonebook/PhoneBookWindow.h"

ShellLinkTable ShellLinks = {
    PhoneBookWindowOpen,
    LoginWindowOpen,
    ResyncWindowOpen,
    SetBusyPointer,
};
