// Shows the file layer's reports on the display (once the kit is installed).
#pragma once

void FileReportBoxInstall();
