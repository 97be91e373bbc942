#pragma once

// The Windows print spooler: installed printers and RAW documents. Plain Win32, no Qt, so the
// unit can be compiled on its own for Windows.

#ifdef _WIN32

#include "app/printing/printer_spool_step.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spooler_win {

// Names of the local and connected printers, in code-unit order; empty when anything fails.
std::vector<std::wstring> listInstalledPrinters();

// One RAW document "Tolmaro POS" with one page holding all the bytes. On failure only what was
// begun is undone (page ended, document ended, printer closed), and the failed step is answered.
SpoolStep writeRawDocument(const std::wstring& printerName, const unsigned char* data, std::size_t size);

}  // namespace spooler_win

#endif  // _WIN32
