#ifndef KROEnvironment_h
#define KROEnvironment_h
#include <string>

#include "KROSysCoreExport.h"

// Value of an environment variable; null when it is not set. The answer
// points into the environment: copy it before the environment changes.
KRO_SYSCORE_EXPORT const char* KROGetEnv(const char* name);

// Decimal value of an environment variable read as atoi does (leading blanks,
// sign, digits; 0 when no digits come first); defaultValue when the variable
// is not set or empty.
KRO_SYSCORE_EXPORT int KROGetEnvInt(const char* name, int defaultValue);

// Debug files.
//
// Files written for debugging are created only inside one directory: the one
// named by KROPLT_DEBUG_DIR (created with mode 0700 when missing), else a
// private directory made for this process under $TMPDIR or /tmp on first use
// (its path is written once to the error stream). Files are created new
// (never opened when they exist, never through a symbolic link) with mode
// 0600; their names are reduced to letters, digits, '.', '-' and '_' and
// made unique with a "_<n>" suffix when the name is taken.

// The debug directory; empty when it cannot be made or used.
KRO_SYSCORE_EXPORT std::string KROGetDebugDirectory();

// name reduced to the safe character set: other bytes become '_', a leading
// '.' becomes '_', at most 128 bytes are kept, and an empty name gives "unnamed".
KRO_SYSCORE_EXPORT std::string KROSafeFileName(const char* name);

// Creates a new file named after name in directory under the rules above;
// answers an open write descriptor (the caller closes it) and its path, or -1.
KRO_SYSCORE_EXPORT int KROCreateSafeFile(const char* directory, const char* name, std::string* path = nullptr);

// KROCreateSafeFile in the debug directory.
KRO_SYSCORE_EXPORT int KROCreateDebugFile(const char* name, std::string* path = nullptr);

#endif
