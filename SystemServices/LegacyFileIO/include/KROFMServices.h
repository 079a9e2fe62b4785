#ifndef KROFMServices_h
#define KROFMServices_h
#include <cstdint>

#include "KROLegacyFileIOExport.h"

// Buffered member services: a member file opened in one of four open types,
// held in memory while it is written, written back at close, and guarded by
// a byte-range lock on the open file and by a lock file named after the
// member ("<file>.ulk") while it is replaced or deleted.
//
// Open types:
//   0  reading and writing, created (must not exist); written back through a
//      temporary copy "<file>_<process id>" that replaces the member
//   2  reading and writing, must exist; written back like type 0; the
//      position starts at the end of the data
//   4  reading only; streamed through a 64 KB window
//   6  reading and writing, must exist; written back in place
// The byte-range lock covers 8 bytes at offset 213: shared for type 4,
// exclusive otherwise, never waited for.
//
// Every failure answers -1 (or null) and records a code that fmerror
// answers; the trace "FMServices" (output standard output, active when the
// environment variable of that name is set) receives the service's name and
// the French message of the code.
//
// Crash safety of the write-back:
// - types 0 and 2: the copy is written and made durable, then renamed over the
//   member while the lock file is held; at every moment the member file is
//   either the complete old or the complete new content;
// - type 6: see KROFMSetCommitOffset in the private services; without a
//   commit offset the changed bytes are written in place in file order.
struct KROFMFile;

// Opens directory/name (name must not hold '/' or '\\' nor be "." or "..").
// mode gives the permission bits of a file created by type 0 (exactly those
// bits; the process's file-creation mask is neither used nor changed).
// deleteAtClose non-zero removes the file when the handle is closed.
KRO_LEGACYFILEIO_EXPORT KROFMFile* fmopen(const char* directory, const char* name, int type, int mode,
                                          int deleteAtClose);
// Copies length bytes from the position into buffer; 0 or -1.
KRO_LEGACYFILEIO_EXPORT int fmread(KROFMFile* file, void* buffer, int64_t length);
// Copies length bytes of buffer at the position; 0 or -1.
KRO_LEGACYFILEIO_EXPORT int fmwrite(KROFMFile* file, const void* buffer, int64_t length);
// Moves the position (whence 0 from the start, 1 from the position, 2 from
// the end); the new position or -1.
KRO_LEGACYFILEIO_EXPORT int64_t fmlseek(KROFMFile* file, int64_t offset, int whence);
// Writes back, unlocks and closes; the handle is released in every case.
KRO_LEGACYFILEIO_EXPORT int fmclose(KROFMFile* file);
// fmclose which first makes the data end with endCards (endCardsLength
// bytes, when endCardsFlag is set and the data does not already end with
// them) and writes header (headerLength bytes) at offset 0 (when
// rewriteHeader is set).
KRO_LEGACYFILEIO_EXPORT int fmclos1(KROFMFile* file, int rewriteHeader, int64_t headerLength, const void* header,
                                    int endCardsFlag, int64_t endCardsLength, const void* endCards);
// Deletes the member while holding its lock file and releases the handle
// (kept on failure). Refused for type 4 (code 30).
KRO_LEGACYFILEIO_EXPORT int fmunlnk(KROFMFile* file);
// Code of the last failure of these services (0 before any).
KRO_LEGACYFILEIO_EXPORT int fmerror();

#endif
