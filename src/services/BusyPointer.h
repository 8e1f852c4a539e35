// The busy pointer of a host dialogue: a visible busy indicator while mouse and keyboard
// input is held off.
#pragma once

// true: busy indicator on, mouse and keyboard off; false: both back.
void SetBusyPointer(bool busy);
