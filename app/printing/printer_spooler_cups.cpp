/*
 * Lists printers and submits raw jobs through libcups, over its default server connection. A print
 * runs in a fixed order: look the printer up, create the job, start its single document, send the
 * bytes, finish the document. The first stage that fails decides the SpoolStep, with sending and
 * finishing sharing WriteFailed.
 */
#ifndef _WIN32

#include "app/printing/printer_spooler_cups.h"

#include <cups/cups.h>

#include <algorithm>

namespace spooler_cups {
namespace {

// Asks the server itself (IPP), never a network-wide browse for printers.
bool printerExists(const std::string& name)
{
    char uri[HTTP_MAX_URI];
    // The name is percent-encoded into the URI, so "Bar 1" gives /printers/Bar%201; if the URI
    // cannot be built, the printer counts as not found.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", name.c_str()) != HTTP_URI_STATUS_OK)
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // cupsDoRequest frees the request itself, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Successful IPP statuses are the lowest codes, 0 to 2, so one comparison accepts them all.
    const bool found = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(response);
    return found;
}

}  // namespace

std::vector<std::string> listInstalledPrinters()
{
    std::vector<std::string> names;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return names;
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        // The response holds one attribute group per printer; the search resumes after the last
        // match, giving one name per round.
        for (ipp_attribute_t* attr = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); attr;
             attr = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME)) {
            if (const char* name = ippGetString(attr, 0, nullptr))
                names.emplace_back(name);
        }
    }
    ippDelete(response);
    std::sort(names.begin(), names.end());
    return names;
}

SpoolStep writeRawDocument(const std::string& printerName, const unsigned char* data, std::size_t size)
{
    if (!printerExists(printerName))
        return SpoolStep::OpenFailed;
    // cupsCreateJob answers the new job's id, and 0 when no job was made, so there is nothing to
    // cancel in that case.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printerName.c_str(), "Tolmaro POS", 0, nullptr);
    if (job == 0)
        return SpoolStep::StartDocFailed;
    // The raw format keeps CUPS from filtering the bytes, and the final 1 marks this as the job's
    // last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printerName.c_str(), job, "Tolmaro POS", CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // A job without a document would wait forever in the queue.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.c_str(), job, 0);
        return SpoolStep::StartPageFailed;
    }
    const bool written =
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data), size) == HTTP_STATUS_CONTINUE;
    // Finishing runs even after a failed write, because it ends the open request and reads the
    // server's answer; Done needs both to succeed.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName.c_str()) == IPP_STATUS_OK;
    return written && finished ? SpoolStep::Done : SpoolStep::WriteFailed;
}

}  // namespace spooler_cups

#endif  // !_WIN32
