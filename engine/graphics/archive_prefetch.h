#pragma once
// Unpacking a load's pictures ahead of it on other threads. A load that
// creates many textures from one archive names their entries first: each is
// looked up and read at once, as the load would read it (its damage reported
// as the load would report it), and unpacked on worker threads while the
// load goes on; Image::LoadFromArchive then takes an entry unpacked so,
// while the archive keeps the version it had, instead of unpacking it
// itself. One prefetch runs at a time; its workers, started by the first,
// wait for the next one, and allocate in the main thread's arena.
#include <string>
#include <vector>

#include "platform/zeroed_bytes.h"

// Starts unpacking the entries `keys` of `archive` (keys lowered as
// Image::LoadFromArchive lowers them; missing entries are left to the load),
// after ending any prefetch still running.
void PrefetchArchiveEntries(const char* archive, const std::vector<std::string>& keys);

// The unpacked bytes of the entry `key` (lowered) of `archive` with its size
// and format, waiting for its worker when it is still unpacking: true when
// the running prefetch holds that entry, not yet taken, and the archive has
// the version the prefetch read.
bool TakePrefetchedEntry(const char* archive, const char* key, platform::ZeroedBytes* unpacked, int* width,
                         int* height, int* format);

// Waits for the workers and drops what no load took.
void EndArchivePrefetch();
