// What a host text viewer does while it is in front: the idle poll for the host's
// notices, the window a notice asks for, and the carrier-lost notice once per loss.
#pragma once

void HostViewerPoll();
