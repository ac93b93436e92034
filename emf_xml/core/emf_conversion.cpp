#include "emf_xml/core/emf_conversion.h"

namespace tessik {

XmlDocument ConvertMetafile(std::span<const std::uint8_t> metafile, std::string source_name,
                            const ConversionOptions& options) {
    EmfXmlWriter writer(std::move(source_name));
    writer.SetRecordLogFile(options.record_log_file);
    writer.SetTextEncoder(options.encoder);
    XmlDocument document;
    document.walk_result = writer.Walk(metafile);
    document.length = writer.Text().size();
    document.text = writer.DetachOutput();
    return document;
}

}  // namespace tessik
