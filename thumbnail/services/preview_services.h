// The services the thumbnail server gives the drawing library for one
// extraction: files through the cached streams, the support-file search of the
// maker's common library, message texts and the code page.
#pragma once

#include <atomic>

#include "thumbnail/drawing_library/od_system_services.h"
#include "thumbnail/services/support_file_search.h"

namespace vespari {

class PreviewServices : public OdDbSystemServices {
public:
    // The common library is looked for in `common_library_folder`, or beside this module.
    explicit PreviewServices(const std::string& common_library_folder = {});

    // Built on the stack for one extraction: counted, never deleted through a release.
    void addRef() override { references_.fetch_add(1); }
    void release() override { references_.fetch_sub(1); }
    long references() const { return references_.load(); }

    SharedObjectRef createFile(const OdString& name, std::uint32_t access, std::uint32_t share_mode,
                             std::uint32_t creation_disposition) override;
    bool accessFile(const OdString& name, int mode) override;
    std::int64_t getFileCTime(const OdString& name) override;
    std::int64_t getFileMTime(const OdString& name) override;
    std::int64_t getFileSize(const OdString& name) override;
    OdString formatMessage(unsigned code, va_list* arguments = nullptr) override;
    int systemCodePage() const override { return code_page_; }
    OdString findFile(const OdString& name) override;

private:
    int code_page_;
    SupportFileSearch search_;
    std::atomic<long> references_{0};
};

}  // namespace vespari
