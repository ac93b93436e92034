/*
 * Gathers the variadic arguments into a va_list for formatMessage, then ends them.
 */
#include "thumbnail/drawing_library/od_system_services.h"

OdString OdRxSystemServices::formatMsg(unsigned code, ...) {
    va_list arguments;
    va_start(arguments, code);
    OdString text = formatMessage(code, &arguments);
    va_end(arguments);
    return text;
}
