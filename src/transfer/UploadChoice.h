// The host main menu's " ~Upload files " and " ~Select transfer type": the choice
// between the upload list's batch and one file, and the protocol uploads and downloads
// use.
#pragma once

// With the upload list open: "~Batch upload", "~Single upload", "~Cancel"; without it,
// the "File allocation" dialog.
void UploadFilesOpen();

// "Select Protocol": Ymodem, or Ymodem-G on an error-free connection.
void SelectProtocolOpen();
