// The seam's real side: the line through the serial driver, files on the disk. Both are
// program-wide; a test hands the engine its own instead.
#pragma once

#include <string>

#include "transfer/TransferIo.h"

TransferIo& TransferSerialIo();
TransferFiles& TransferDiskFiles();

// Deletes the receive temporaries a killed run left in `folder` (those of processes that
// no longer run). Returns how many went.
int TransferStaleRemove(const std::string& folder);
// The temporary's name for `name` received by process `pid`, beside its target.
std::string TransferTemporaryName(const std::string& name, long pid);
