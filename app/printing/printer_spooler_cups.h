#pragma once

// The Linux twin of the Windows spooler unit: installed printers and raw jobs through CUPS.
// Plain C++ over libcups, no Qt.

#ifndef _WIN32

#include "app/printing/printer_spool_step.h"

#include <cstddef>
#include <string>
#include <vector>

namespace spooler_cups {

// Names of the printers the CUPS server knows, sorted; empty when anything fails.
std::vector<std::string> listInstalledPrinters();

// One raw job "Tolmaro POS" holding all the bytes. Steps: the printer is looked up (open), the
// job is created (document), its data is started (page), the bytes are written and the document
// finished (write). A failure undoes what was begun and answers the failed step.
SpoolStep writeRawDocument(const std::string& printerName, const unsigned char* data, std::size_t size);

}  // namespace spooler_cups

#endif  // !_WIN32
