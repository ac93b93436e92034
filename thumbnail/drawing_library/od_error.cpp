#include "thumbnail/drawing_library/od_error.h"

#include "thumbnail/core/services_tables.h"

OdError::OdError(LibraryResult code) : code_(code) {}
OdError::OdError(const OdString& text) : code_(eNotApplicable), text_(text) {}
OdError::OdError(LibraryResult code, const OdString& subject) : code_(code), subject_(subject) {}

OdString OdError::description() const {
    // The text comes from the table itself rather than from the services that
    // are current: an error can outlive the services of the call that raised it.
    OdString text = text_.isEmpty() ? OdString(vespari::message_text(code_)) : text_;
    if (!subject_.isEmpty()) text += OdString(": ") + subject_;
    return text;
}
