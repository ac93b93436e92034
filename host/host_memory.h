// Host memory handed to plug-ins: every block the host gives out or a
// plug-in takes with sds_malloc/sds_calloc is counted, so a test can tell a
// leaked list or a block freed twice.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

void* tracked_allocate(std::size_t size);  // zero-filled; null when size is absurd
// Frees a block this module gave out; anything else (a second free, a
// foreign pointer) is recorded as a fault and left alone.
void tracked_free(void* block);
char* tracked_copy(const char* text);  // null stays null
bool is_live(const void* block);
// Records a misuse found elsewhere (a list released twice).
void note_fault(const std::string& fault);

std::size_t live_block_count();
std::vector<std::string> memory_fault_list();
// Forgets the blocks still live (without freeing them) and the faults.
void reset_memory();

}  // namespace host
