// The InsBlk command: a drawing picked in the block browser is inserted as a
// block reference far away, then placed, and optionally scaled and turned,
// by dragging it on screen.
#pragma once

struct HWND__;

namespace grimbal {

// Returns 5100 (also after a cancelled browser), -5002 (cancelled while
// dragging) or -5001 (a failure, such as running out of memory, in the
// browser or later; what the command had changed is put back). Always
// reports an empty result to the host before returning.
int run_insert_block(HWND__* owner);

}  // namespace grimbal
