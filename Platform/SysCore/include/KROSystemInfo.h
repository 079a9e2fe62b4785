#ifndef KROSystemInfo_h
#define KROSystemInfo_h
#include <cstdint>
#include "KROSysCoreExport.h"

// Description of the machine. The record begins with the local host name as
// a zero-terminated text padded with zeros to 256 bytes, so that its first
// 256 bytes can be sent as they are. Every text is zero-terminated and every
// unused byte is zero.
struct KROSystemInfo {
  char HostName[256];
  char SystemName[64];     // operating system name
  char SystemRelease[64];  // its release
  char SystemVersion[128];
  char Machine[64];        // hardware name
  int32_t NumberOfProcessors;
  int32_t PageSize;
};

// Fills the record. 0 on success; non-zero when the host name could not be
// read (the record is then zero-filled apart from what could be read).
KRO_SYSCORE_EXPORT int KROGetSystemInfo(KROSystemInfo* info);

// The login name of the user running the process, cut to size - 1 bytes,
// zero-terminated and zero-padded to size bytes. 0 on success; non-zero when
// no name could be found (the buffer then holds an empty text).
KRO_SYSCORE_EXPORT int KROGetLoginName(char* buffer, int size);

#endif
