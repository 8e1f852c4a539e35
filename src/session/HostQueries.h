// The host's small replies: the status record, the seconds left, the number of
// conferences (kept in "SYSINFO.$$$" as the ConferenceTable).
//
// Bounds where the host never answers but keeps the carrier: a status request waits
// 10 s for "[", and a wait that runs out uses up one of the six attempts (60 s at most);
// the conference count asks at most six times (about 5 s each) and then records 0
// conferences, so that the table still exists.
#pragma once

#include <cstdint>

#include "session/HostFrames.h"

constexpr const char kConferenceTableFile[] = "SYSINFO.$$$";

// The reply to the status request, six attempts; false when none was valid.
bool HostReadStatus(StatusRecord* record);
// The seconds left; false when no complete reply came within 10 s.
bool HostReadTimeLeft(int32_t* seconds);
// The number of conferences; `progress` (may be null) is told each 9-tick interval.
// False when the host sent no number in six requests.
bool HostReadConferenceCount(uint16_t* count, void (*progress)(int interval, void* context),
                             void* context);

// "SYSINFO.$$$": N, then per conference the counts of file directories and bulletins
// (-1 while not learned).
enum class ConferenceCount { FileDirectories = 0, Bulletins = 1 };
// Creates the table for `n` conferences, all not learned. False when it failed.
bool ConferenceTableCreate(uint16_t n);
// The count N the table holds; false when it is missing, cannot be read or is shorter
// than its 2-byte count.
bool ConferenceTableCount(uint16_t* n);
// The stored count, -1 when not learned or the conference has no entry.
int16_t ConferenceTableGet(int conference, ConferenceCount which);
bool ConferenceTableSet(int conference, ConferenceCount which, int16_t value);
