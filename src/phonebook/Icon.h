// Entry pictures: 32 x 32 pixels, one byte per pixel (colour 0..15 of the program's
// palette), rows from the top. Converted from the first 32 x 32 16-colour image of a
// .ICO file, or the built-in "ICON NOT FOUND!" picture when the file is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kIconSide = 32;
constexpr int kIconBytes = kIconSide * kIconSide;

enum class IconError { None, Open, NotValid, CannotConvert };

// The user's message for a failed conversion ("Error opening Icon File!" ...).
const char* IconErrorText(IconError error);

// Converts the bytes of an icon file; never reads outside [data, data + size).
IconError IconConvertBytes(const uint8_t* data, size_t size, uint8_t picture[kIconBytes]);

// Finds `name` in `dir` (which ends in "/"), first as written, then without regard to
// case, as icon names come from a case-blind world. Empty when there is no such file.
std::string IconFindFile(const std::string& dir, const std::string& name);

// Opens the file at `path` (its extension taken as ".ico", in any case) and converts
// it. On failure the message has been shown and false is returned.
bool IconConvert(const char* path, uint8_t picture[kIconBytes], uint16_t* size);

void IconBuiltInPicture(uint8_t picture[kIconBytes]);

// The entry's picture from `iconFile` in `iconDir`: converted when the file exists
// (the built-in picture when that fails), the built-in picture silently when it does not.
void IconBuildEntryPicture(const char* iconDir, const char* iconFile, uint8_t picture[kIconBytes]);

// The icon title centred in exactly 12 characters.
std::string IconTitleLabel(const char* title);

// RGB of a palette colour, 0xRRGGBB.
uint32_t IconPaletteRgb(int colour);

// Shows a conversion failure to the user (set by the windows; unset, nothing is shown).
using IconMessageFunction = void (*)(const char* text);
void IconSetMessageFunction(IconMessageFunction function);
