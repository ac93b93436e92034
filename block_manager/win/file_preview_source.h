// A drawing file as a preview source: opened read-only with every kind of
// sharing allowed (the file may be open in the host), read at offsets, and
// the bytes read counted. A read stops between chunks once `cancelled` is set,
// so that a huge preview never keeps a closed browser's reader busy.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "drawing_preview/core/stored_preview.h"
#include "support/win/unique_handle.h"

namespace grimbal {

class FilePreviewSource : public drawing_preview::PreviewSource {
public:
    explicit FilePreviewSource(const std::string& path, const std::atomic<bool>* cancelled = nullptr);
    bool opened() const { return static_cast<bool>(file_); }
    std::uint64_t length() override { return length_; }
    bool read_at(std::uint64_t offset, std::uint8_t* out, std::size_t size) override;
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    support::unique_file file_;
    const std::atomic<bool>* cancelled_;
    std::uint64_t length_ = 0;
    std::uint64_t bytes_read_ = 0;
};

}  // namespace grimbal
