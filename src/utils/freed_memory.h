#pragma once

#include <cstddef>

// What a closed page freed, kept by the allocator for the next page: handing it back to the system is
// only worth it when there is much of it (a long list closed). Kept, the next page reuses memory already
// mapped; handed back, it is mapped afresh, a page fault per 4 KB touched: a tenth of an ordinary page's
// CPU, and the share of it that varies most with the machine's load.
inline constexpr std::size_t kFreedMemoryKeptBytes = 24u << 20;

// Hands the allocator's free memory back when more than `keptBytes` of it is free; whether it did.
bool returnFreedMemory(std::size_t keptBytes = kFreedMemoryKeptBytes);

// Bytes the allocator holds free for later allocations (0 where the allocator does not tell).
std::size_t freedMemoryHeld();
