#include "app/printing/printer_types.h"

PrinterException::PrinterException(QString message)
    : _message(std::move(message)), _utf8(_message.toUtf8())
{
}
