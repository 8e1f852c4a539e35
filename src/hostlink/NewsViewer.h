// A plain viewer for "NEWS.$$$" ("System News", slot 53), used until the bulletin
// windows bring their own.
#pragma once

void NewsViewerOpen(long size);
