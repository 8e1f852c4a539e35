// The terminal's protocol choice before a transfer: Xmodem (checksum, CRC, 1K), Ymodem
// and Ymodem-G, and for an Xmodem download, which carries no name, the file's name.
#pragma once

#include <functional>
#include <string>

// chosen(kind, name): name empty unless an Xmodem download asked for one. The window
// closes before chosen runs; Esc or "Cancel" closes it without a call.
void TransferProtocolChoiceOpen(bool download,
                                std::function<void(int kind, const std::string& name)> chosen);
