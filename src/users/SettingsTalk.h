// The user settings window's exchanges with the host, each bounded by timer 1 and by a
// number of tries, so none waits for ever while the carrier stays up. They block on the
// host waits (the screen is drawn, Esc calls them off).
#pragma once

#include <cstdint>
#include <string>

constexpr int kSettingsTimer = 1;

// The next prompt frame's number within 10 s; -1 when none came (or the line went).
int SettingsReadFrame();

enum class SettingsAccess { Granted, Refused, NoAnswer, LineLost };
// "W": the host refuses (413) or lets the settings change (273). Frames before 273 are
// answered with a CR, at most a minute's worth of them.
SettingsAccess SettingsAskAccess();

// Learns question `n`'s wording from the host and brings the host back to its main
// prompt; returns the label (the text and ":").
std::string SettingsLearnQuestion(uint16_t n);

enum class SettingsFetch { Valid, Invalid, NoAnswer, LineLost };
// Up to four settings requests; *record holds the last reply.
SettingsFetch SettingsFetchRecord(std::string* record);
