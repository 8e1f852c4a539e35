// Every window's slot in the WindowRegistry: one name and one value a slot, grouped by
// the subsystem that owns the window. A slot holds at most one window at a time.
#pragma once

#include "services/DistinctIds.h"

constexpr int WindowRegistrySize = 100;

// The program itself: start-up, main menu and setup.
constexpr int kAboutSlot = 0;
constexpr int kConfigureSlot = 2;
constexpr int kModemSlot = 3;
constexpr int kPortSlot = 4;
constexpr int kDirectorySlot = 5;
constexpr int kErrorSlot = 6;
constexpr int kMainMenuSlot = 8;
constexpr int kNoMouseSlot = 14;
constexpr int kAlternatePortSlot = 93;

// The phone book.
constexpr int kPhoneBookSlot = 7;

// The host link: login, host main menu and the session-wide notices.
constexpr int kLoginSlot = 1;
constexpr int kResyncSlot = 9;
constexpr int kLoginNewsSlot = 15;
constexpr int kHostMainMenuSlot = 16;
constexpr int kSystemInfoSlot = 17;
constexpr int kHangUpSlot = 18;
constexpr int kNewsCaptureSlot = 19;
constexpr int kNoNewsSlot = 26;
constexpr int kWarningSlot = 39;
constexpr int kCarrierLostSlot = 40;
constexpr int kNoAnswerSlot = 97;  // our own offer to hang up a silent host
constexpr int kNewsViewerSlot = 53;
constexpr int kCaptureSlotDefault = 56;
constexpr int kSorrySlot = 67;
// The login's notices.
constexpr int kNameInUseSlot = 51;
constexpr int kTooManyPasswordsSlot = 85;
constexpr int kWrongPasswordSlot = 86;
constexpr int kWrongNameSlot = 87;
constexpr int kTooManyNamesSlot = 88;

// Host information: file directories, bulletins, news and the host's menus.
constexpr int kBulletinListingSlot = 10;
constexpr int kBulletinViewerSlot = 11;
constexpr int kFileViewerSlot = 41;
constexpr int kFileDirectoriesSlot = 47;
constexpr int kTextSearchSlot = 48;
constexpr int kLocateSlot = 49;
constexpr int kMenuViewerSlot = 50;
constexpr int kNewsFoundSlot = 54;
constexpr int kFileCaptureSlot = 55;
constexpr int kNewFilesSlot = 57;
constexpr int kBulletinCaptureSlot = 58;
constexpr int kMenuListingSlot = 59;
constexpr int kBulletinErrorSlot = 70;
constexpr int kFileErrorSlot = 76;

// Messages.
constexpr int kMessageInfoSlot = 25;

// Transfers.
constexpr int kTransferSlot = 28;
constexpr int kFileAllocationSlot = 30;
constexpr int kUploadListSlot = 33;
constexpr int kUploadChoiceSlot = 34;
constexpr int kUploadDescriptionSlot = 35;
constexpr int kSelectProtocolSlot = 92;
constexpr int kDownloadListSlot = 42;
constexpr int kPathAllocationSlot = 29;
constexpr int kFilePasswordSlot = 31;
constexpr int kDownloadRefusalSlot = 32;
constexpr int kDownloadConfirmSlot = 63;
constexpr int kDownloadChoiceSlot = 64;
constexpr int kBatchCheckSlot = 65;

// The terminal.
constexpr int kTerminalSlot = 52;
constexpr int kPressOkSlot = 82;

namespace window_slots_detail {
// clang-format off
constexpr int kAll[] = {kAboutSlot,         kConfigureSlot,      kModemSlot,      kPortSlot,
                        kDirectorySlot,     kErrorSlot,          kMainMenuSlot,   kNoMouseSlot,
                        kAlternatePortSlot, kPhoneBookSlot,      kLoginSlot,      kResyncSlot,
                        kLoginNewsSlot,     kHostMainMenuSlot,   kSystemInfoSlot, kHangUpSlot,
                        kNewsCaptureSlot,   kNoNewsSlot,         kWarningSlot,    kCarrierLostSlot,
                        kNewsViewerSlot,    kCaptureSlotDefault, kSorrySlot,      kMessageInfoSlot,
                        kUploadListSlot,    kDownloadListSlot,   kTerminalSlot,   kPressOkSlot,
                        kNameInUseSlot,     kTooManyPasswordsSlot, kWrongPasswordSlot,
                        kWrongNameSlot,     kTooManyNamesSlot,   kNoAnswerSlot,
                        kBulletinListingSlot, kBulletinViewerSlot, kFileViewerSlot,
                        kFileDirectoriesSlot, kTextSearchSlot, kLocateSlot, kMenuViewerSlot,
                        kNewsFoundSlot,     kFileCaptureSlot,    kNewFilesSlot,
                        kBulletinCaptureSlot, kMenuListingSlot, kBulletinErrorSlot,
                        kFileErrorSlot,     kTransferSlot,       kFileAllocationSlot,
                        kUploadChoiceSlot,  kUploadDescriptionSlot, kSelectProtocolSlot,
                        kPathAllocationSlot, kFilePasswordSlot, kDownloadRefusalSlot,
                        kDownloadConfirmSlot, kDownloadChoiceSlot, kBatchCheckSlot};
// clang-format on
static_assert(IdsDistinct(kAll), "two windows share a registry slot");
static_assert(
    [] {
      for (int s : kAll) {
        if (s < 0 || s >= WindowRegistrySize) return false;
      }
      return true;
    }(),
    "a slot lies outside the registry");
}  // namespace window_slots_detail
