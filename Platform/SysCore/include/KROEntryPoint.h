#ifndef KROEntryPoint_h
#define KROEntryPoint_h
#include <string>

#include "KROSysCoreExport.h"

// Address of a function found by name; callers cast it to the function's type.
typedef void (*KROEntryPointFct)();

// Loading libraries by name.
//
// A library name "X.dll", "X" or "libX.so" stands for the file libX.so in the
// installation's library folder: the folder that holds the running platform
// core library. Only that file is ever loaded (by its absolute path): never
// through the search path, the working directory or LD_LIBRARY_PATH. Names
// holding '/', '\\' or "..", or characters other than letters, digits, '_',
// '-', '+' and '.', are refused: the answer is null and a line saying why goes
// to the error stream. A missing library or symbol answers null silently. A
// library loaded once stays loaded for the process.

// The symbol's address, or null. The last three arguments are kept for the
// callers' signatures and have no effect: the library is always loaded when
// needed and kept.
KRO_SYSCORE_EXPORT KROEntryPointFct KROGetEntryPoint(const char* library, const char* symbol,
                                                     const char* reserved = nullptr, int load = 1, int keep = 1);

// Library handle and symbol address, both null unless the symbol was found.
struct KROFunctionAddress {
  void* library;
  KROEntryPointFct address;
};
// As KROGetEntryPoint, answering the library handle beside the address.
KRO_SYSCORE_EXPORT KROFunctionAddress KROGetFunctionAddress(const char* library, const char* symbol,
                                                            const char* reserved = nullptr, int load = 0,
                                                            int keep = 1);

// The folder of the running platform core library (no trailing '/').
KRO_SYSCORE_EXPORT std::string KROGetLibraryDirectory();
// The absolute path a library name stands for; empty when the name is refused.
KRO_SYSCORE_EXPORT std::string KROGetLibraryPath(const char* library);

#endif
