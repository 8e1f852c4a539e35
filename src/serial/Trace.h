// VANTREL_TRACE=FILE: a timestamped trace of the bytes in each direction and of the
// modem control and status lines. Bytes marked secret appear as '*'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pc/Pc.h"

// Opens the trace named by VANTREL_TRACE once; later calls do nothing.
void TraceOpenFromEnvironment();
bool TraceOpen(const char* path);
void TraceClose();
bool TraceEnabled();
// direction '>' towards the line, '<' from it.
void TraceBytes(char direction, const uint8_t* bytes, size_t n, bool secret);
void TraceNote(const std::string& text);
// The observer the UART model calls from its hardware thread.
void TraceLineEvent(const vt::PcLineEvent& event);
// One trace line without its time stamp, for up to 16 bytes.
std::string TraceFormatBytes(char direction, const uint8_t* bytes, size_t n, bool secret);
