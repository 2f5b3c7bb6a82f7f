#pragma once
// The archive library: one archive handle is an ordered set of sources — optionally a folder
// on disc, then zip archives in the order they were added — in which files are looked up by
// name. Names may use '\' or '/' and match without regard to case; a leading "./" is
// ignored. Names listed from the archives use '\' between folders.

#include <cstdint>

struct ArcSet;
struct ArcFile;
using ARC_HANDLE = ArcSet*;
using ARC_FILE = ArcFile*;

// Names handed over by scripts and other outside input are taken only when they are archive
// names: no ".." as a path part, no absolute path or drive, no control characters, at most
// ARC_MAX_NAME_LENGTH bytes.
constexpr unsigned ARC_MAX_NAME_LENGTH = 259;
bool arc_IsArchiveName(const char* name);

// Creating and filling an archive set.
ARC_HANDLE arc_CreateArchiveSet();
void arc_ReleaseArchiveSet(ARC_HANDLE archive);
// Adds a zip archive; false when it cannot be opened. Later archives are searched after
// earlier ones.
bool arc_AddArchive(ARC_HANDLE archive, const char* path);
// The folder on disc searched before (first = true) or after the archives; "" for none.
void arc_SetDiscFolder(ARC_HANDLE archive, const char* folder, bool first);
int arc_ArchiveCount(ARC_HANDLE archive);

// Files: a handle reads one file from its start; nullptr when the name cannot be read.
ARC_FILE arc_CreateFile(ARC_HANDLE archive, const char* name);
void arc_ReleaseFile(ARC_FILE file);
// Copies up to count bytes from the current position and advances; returns the bytes read.
int arc_Read(ARC_FILE file, void* buffer, int count);
int arc_FileLength(ARC_FILE file);
int arc_GetPos(ARC_FILE file);
// Sets the absolute position (clamped to the file); returns the new position.
int arc_Seek(ARC_FILE file, int position);
bool arc_Exists(ARC_HANDLE archive, const char* name);

// The names of all files in the archives (not the disc folder), in archive order.
void* arc_GetFirstFileStart(ARC_HANDLE archive);
const char* arc_GetNextFileName(ARC_HANDLE archive, void* cursor);
void arc_GetFileNameEnd(ARC_HANDLE archive, void* cursor);

// The whole file in memory; nullptr (and nothing mapped) when it is missing. Mappings of the
// same name are counted; arc_ReleaseMemMapped releases one.
const void* arc_CreateMemMapped(ARC_HANDLE archive, const char* name, const void** data, int* size);
void arc_ReleaseMemMapped(ARC_HANDLE archive, const char* name);
