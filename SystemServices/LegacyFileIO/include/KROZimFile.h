#ifndef KROZimFile_h
#define KROZimFile_h
#include <cstdint>

#include "KROLegacyFileIOExport.h"

// Members of an older model directory, read and written record by record.
//
// A model is a directory; each member is the file "<name>.<type>" in it: a
// 240-byte header (name in EBCDIC, description, creation date and time,
// coding word "DATA" or "ASCI", a 32-bit value of the creator's), then
// records, each an 80-byte length card (big-endian length, then 76 bytes
// 0x40) and its data padded with 0x40 to a multiple of 80 bytes (members of
// type "clfile": 4-byte length cards and unpadded data), then two end cards
// (0xFF 0xFF 0xFF 0xFF and 76 bytes 0x40 each).
//
// Result codes: 0 success; 2 member not found; 3 end of member; 4 member
// exists already; 5 lock problem; 6 header read or rewrite failed; 7 header
// write or positioning failed; 8 no write right; 9 no read right; 10
// directory missing; 11 directory status unreadable or other opening
// problem; 12 not a directory or bad path; 14 length inconsistent with the
// record; 15 read or skip failed; 16 other read problem (among them a record
// length that is negative or runs past the end of the member); 17 name
// refused; 18 close failed; 19 rewind failed; 20 member not removable at
// close; 21 member not open for writing; 22 write failed; 23 allocation
// failed; 24 mode word not recognised; 25 member not open. An "http://"
// path may also answer a code of KROHttpClient (KROHttpClient.h) when its
// host is refused or cannot be reached.
//
// The trace "KROZimFile" (standard output, active when the environment
// variable of that name is set) receives each routine's name and its French
// message.
struct KROZimFile;

// Opens the member named by path: "<directory>\<name>.<type>" (a '/' is
// taken as the separator when the path holds no backslash), or
// "http://host[:port]/<directory>/<name>.<type>", which is downloaded first
// to a temporary file that is removed at close; only hosts of the HTTP
// allow-list are contacted. mode: "NEW" (create), "MOD" (append records),
// "SHR" (read), "REPL" (replace the records). description: 80 bytes, given
// for "NEW", received otherwise. coding (1 "DATA", 2 "ASCI") and value: the
// header's coding and 32-bit value, given for "NEW", received otherwise.
KRO_LEGACYFILEIO_EXPORT int KROZimOpen(const char* path, const char* mode, KROZimFile** member, char* description,
                                       int* coding, int32_t* value);
// The same with the path already split.
KRO_LEGACYFILEIO_EXPORT int KROZimOpen(const char* directory, const char* name, const char* type, const char* mode,
                                       KROZimFile** member, char* description, int* coding, int32_t* value);
// Reads the next length card (length 4, or below 1; the record's length is
// stored into buffer as a native 32-bit integer) or the next data part
// (length 0 reads the whole data and answers its length, a negative length
// skips it, a positive one must equal the record's length).
KRO_LEGACYFILEIO_EXPORT int KROZimRead(KROZimFile* member, void* buffer, int32_t* length);
// Writes the next length card (length 4: buffer holds the record's length as
// a native 32-bit integer, at least 1) or the next data part (its length must
// equal the record's). A length card reaches the member together with its
// data, so a member closed between the two keeps no card without data.
KRO_LEGACYFILEIO_EXPORT int KROZimWrite(KROZimFile* member, const void* buffer, int32_t* length);
// mode 0 closes (writing the end cards where needed) and always releases the
// member and clears the pointer; mode 1 rewinds to the first record.
KRO_LEGACYFILEIO_EXPORT int KROZimClose(KROZimFile** member, int* mode);
// Header and file information; each text is allocated with new[] for the
// caller, who releases it with delete[]: name, description, creation date
// ("YY.DDD"), creation time ("HH.MM.SS"), file date, file time (last
// modification, local time), and two further dates ("00.000"); size is the
// file's size in bytes.
KRO_LEGACYFILEIO_EXPORT int KROZimInfo(KROZimFile* member, char** name, char** description, char** creationDate,
                                       char** creationTime, char** fileDate, char** fileTime, char** date2,
                                       char** date3, int64_t* size);

// EBCDIC conversion of the member header, in place.
KRO_LEGACYFILEIO_EXPORT void KROZimToEbcdic(unsigned char* bytes, int64_t length);
KRO_LEGACYFILEIO_EXPORT void KROZimFromEbcdic(unsigned char* bytes, int64_t length);

#endif
