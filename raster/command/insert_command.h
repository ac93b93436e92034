// The image insertion command and the update of an image entity after its
// file changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace palumen {

// The insertion request may be null (everything is asked). True when the
// image was attached.
bool RunInsertCommand(const void* request);

// The entity update record: true when the entity and its definition were
// brought up to date.
bool UpdateImageEntity(const void* update);

// The default pixel size a new definition records for the named file of
// `width` x `height` pixels, by the format the store reads for it (a file
// it does not find has no format: the size of any format but BMP).
std::array<double, 2> DefinitionPixelSize(const std::string& file_name, std::uint32_t width, std::uint32_t height);

}  // namespace palumen
