/*
 * Lists printers and submits RAW documents through the Win32 spooler. A print nests three levels,
 * printer handle, document and page, and each exit closes the levels already opened in reverse
 * order. Text and data are copied into writable buffers first, because the API takes non-const
 * pointers.
 */
#ifdef _WIN32

#include "app/printing/printer_spooler_win.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <limits>

namespace spooler_win {

std::vector<std::wstring> listInstalledPrinters()
{
    try {
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;  // 6
        DWORD needed = 0;
        DWORD returned = 0;
        // This call has no buffer and serves only to learn the byte count; zero means there is
        // nothing to list or the call failed.
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
        if (needed == 0)
            return {};
        std::vector<BYTE> buffer(needed);
        // The size can be outdated if a printer was added since the first call; the call then
        // fails and the list is empty.
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned))
            return {};
        // The name pointers in these records point into the same buffer, so it must live until the
        // names are copied.
        const auto* entries = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
        std::vector<std::wstring> names;
        names.reserve(returned);
        for (DWORD i = 0; i < returned; ++i) {
            if (entries[i].pPrinterName)
                names.emplace_back(entries[i].pPrinterName);
        }
        std::sort(names.begin(), names.end());
        return names;
    } catch (...) {
        return {};
    }
}

SpoolStep writeRawDocument(const std::wstring& printerName, const unsigned char* data, std::size_t size)
{
    // The spooler takes non-const strings; these buffers are freed on every path when they go.
    std::vector<wchar_t> name(printerName.begin(), printerName.end());
    // The range copy leaves out the terminator that the API needs.
    name.push_back(L'\0');
    wchar_t docName[] = L"Tolmaro POS";
    wchar_t dataType[] = L"RAW";
    std::vector<BYTE> buffer(data, data + size);

    // Everything that can throw on allocation is done above, so no exception can leave the handle
    // open.
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return SpoolStep::OpenFailed;

    DOC_INFO_1W doc{};
    doc.pDocName = docName;
    doc.pOutputFile = nullptr;
    doc.pDatatype = dataType;
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
        ClosePrinter(printer);
        return SpoolStep::StartDocFailed;
    }
    if (!StartPagePrinter(printer)) {
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return SpoolStep::StartPageFailed;
    }
    DWORD written = 0;
    // WritePrinter takes a 32-bit length: 4294967296 bytes would be cast to 0 and seem fully
    // written, so such a size fails without a call.
    const bool fits = size <= std::numeric_limits<DWORD>::max();
    const DWORD length = fits ? static_cast<DWORD>(size) : 0;
    // A short write counts as a failure too, even when the call itself succeeds.
    if (!fits || !WritePrinter(printer, buffer.data(), length, &written) || written != length) {
        EndPagePrinter(printer);
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return SpoolStep::WriteFailed;
    }
    EndPagePrinter(printer);
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return SpoolStep::Done;
}

}  // namespace spooler_win

#endif  // _WIN32
