/*
 * Names icon glyphs as 16-bit character codes, so that drawing one is drawing a one-character
 * text. Dropdown shows the pattern: it sets the icon font on the painter and draws
 * QString(QChar(code)). With another font the same code would not give the intended picture.
 */
#pragma once

// Code points of the Material Icons font (AppTheme::iconFont) used by the kit and the screens.
// Add more from the font's code-point table as screens need them.
namespace Icons {

using Icon = char16_t;
// Zero is not the code of any icon below, so it can mark the absence of one.
constexpr Icon none = 0;

// The codes lie in Unicode's private use area (U+E000 to U+F8FF), where the font alone decides
// what is drawn; each fits a single char16_t.
constexpr Icon add = 0xe145;
constexpr Icon arrowBack = 0xe5c4;
constexpr Icon expandMore = 0xe5cf;
constexpr Icon autoAwesome = 0xe65f;
constexpr Icon badge = 0xea67;
constexpr Icon block = 0xe14b;
constexpr Icon check = 0xe5ca;
constexpr Icon checkCircle = 0xe86c;
constexpr Icon category = 0xe574;
constexpr Icon chevronRight = 0xe5cc;
constexpr Icon cleaningServices = 0xf0ff;
constexpr Icon close = 0xe5cd;
constexpr Icon cloudOff = 0xe2c1;
constexpr Icon cloudUpload = 0xe2c3;
// Carries a suffix because `delete` is a C++ keyword and cannot be a name.
constexpr Icon deleteIcon = 0xe872;
constexpr Icon deleteOutline = 0xe92e;
constexpr Icon dialpad = 0xe0bc;
constexpr Icon edit = 0xe3c9;
constexpr Icon egg = 0xeacc;
constexpr Icon error = 0xe000;
constexpr Icon info = 0xe88e;
constexpr Icon inventory2 = 0xe1a1;
constexpr Icon language = 0xe894;
constexpr Icon localOffer = 0xe54e;
constexpr Icon localShipping = 0xe558;
constexpr Icon lock = 0xe897;
constexpr Icon login = 0xea77;
constexpr Icon markEmailRead = 0xf18c;
constexpr Icon personAdd = 0xe7fe;
constexpr Icon personOff = 0xe510;
constexpr Icon pointOfSale = 0xf17e;
constexpr Icon print = 0xe8ad;
constexpr Icon printDisabled = 0xe9cf;
constexpr Icon qrCodeScanner = 0xf206;
constexpr Icon refresh = 0xe5d5;
constexpr Icon restaurant = 0xe56c;
constexpr Icon remove = 0xe15b;
constexpr Icon save = 0xe161;
constexpr Icon search = 0xe8b6;
constexpr Icon swapHoriz = 0xe8d4;
constexpr Icon syncProblem = 0xe629;
constexpr Icon taskAlt = 0xe2e6;
constexpr Icon usb = 0xe1e0;
constexpr Icon vpnKey = 0xe0da;
constexpr Icon visibility = 0xe8f4;
constexpr Icon visibilityOff = 0xe8f5;
constexpr Icon warehouse = 0xebb8;
constexpr Icon warningAmber = 0xf083;
constexpr Icon wifi = 0xe63e;

}  // namespace Icons
