// The drawing library's result codes and the error objects it raises.
#pragma once

#include "thumbnail/drawing_library/od_base.h"

enum LibraryResult : unsigned {
    eOk = 0,
    eMakeMeProxy = 1,
    eInvalidDrawing = 2,
    eNotImplementedYet = 3,
    eNotApplicable = 4,
    eInvalidInput = 5,
    eInvalidFiler = 6,
    eOutOfMemory = 7,
    eInvalidPreview = 8,
    eNotThatKindOfClass = 9,
    eCantOpenFile = 10,
    eFileWriteError = 11,
    eFileReadError = 12,
    eEndOfFile = 29,
    eDamagedPreviewSection = 30,
    eNoFileName = 33,
};

// Raised by the library and by the streams and services it is given.
class OdError {
public:
    explicit OdError(LibraryResult code);
    // An error with a text of its own (the code is eNotApplicable).
    explicit OdError(const OdString& text);
    OdError(LibraryResult code, const OdString& subject);
    virtual ~OdError() = default;

    LibraryResult code() const { return code_; }
    // The message text, followed by the subject (a file name) when there is one.
    OdString description() const;

private:
    LibraryResult code_;
    OdString text_;
    OdString subject_;
};

class OdError_CantOpenFile : public OdError {
public:
    explicit OdError_CantOpenFile(const OdString& file_name) : OdError(eCantOpenFile, file_name) {}
};

class OdError_FileWriteError : public OdError {
public:
    explicit OdError_FileWriteError(const OdString& file_name) : OdError(eFileWriteError, file_name) {}
};

class OdError_NotThatKindOfClass : public OdError {
public:
    OdError_NotThatKindOfClass() : OdError(eNotThatKindOfClass) {}
};
