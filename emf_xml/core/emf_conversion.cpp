#include "emf_xml/core/emf_conversion.h"

#include <algorithm>

namespace tessik {

XmlDocument ConvertMetafile(std::span<const std::uint8_t> metafile, std::string source_name,
                            const ConversionOptions& options) {
    EmfXmlWriter writer(std::move(source_name));
    writer.SetRecordLogFile(options.record_log_file);
    writer.SetTextEncoder(options.encoder);
    // Documents run to a few times their metafile; reserving that up front spares
    // most regrowth of a large document.
    constexpr std::size_t kLargestReservation = std::size_t{64} << 20;
    writer.LimitOutput(options.output_limit);
    writer.ReserveOutput(std::min({metafile.size() * 4, kLargestReservation, options.output_limit}));
    XmlDocument document;
    document.walk_result = writer.Walk(metafile);
    document.out_of_memory = writer.out_of_memory();
    document.length = writer.Text().size();
    document.text = writer.DetachOutput();
    return document;
}

}  // namespace tessik
