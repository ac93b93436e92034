// The image insertion command and the update of an image entity after its
// file changed.
#pragma once

namespace palumen {

// The insertion request may be null (everything is asked). True when the
// image was attached.
bool RunInsertCommand(const void* request);

// The entity update record: true when the entity and its definition were
// brought up to date.
bool UpdateImageEntity(const void* update);

}  // namespace palumen
