// Checks what a host relies on in an installed tree: libraries found by name
// resolve beside the platform core in the installation's library folder, and
// the message catalogs are read from its resource folder; and the installed
// headers of the feature modeler and of the bus client build together.
//   kro_consumer_probe <installation's library folder>
// Prints one line per check; answers 0 when every check holds.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KROBusTie.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEntryPoint.h"
#include "KROMsgCatalog.h"
#include "KROTie.h"

namespace {

int Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  return ok ? 0 : 1;
}

std::string RealPath(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) ? std::string(resolved) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <installation's library folder>\n", argv[0]);
    return 2;
  }
  int failures = 0;
  const std::string libdir = RealPath(argv[1]);
  failures += Check(!libdir.empty() && KROGetLibraryDirectory() == libdir,
                    "the platform core runs from the installation's library folder");
  const void* linked = reinterpret_cast<const void*>(&CreateMassProperties3DNUVO);
  failures += Check(reinterpret_cast<const void*>(KROGetEntryPoint("BrepOps", "CreateMassProperties3DNUVO", nullptr,
                                                                   1, 1)) == linked,
                    "a library found by its bare name answers the symbol the host linked");
  failures += Check(reinterpret_cast<const void*>(KROGetEntryPoint("BrepOps.dll", "CreateMassProperties3DNUVO",
                                                                   nullptr, 1, 1)) == linked,
                    "a library found by its Windows name answers the same symbol");
  failures += Check(KROGetEntryPoint("NoSuchLibrary", "CreateMassProperties3DNUVO", nullptr, 1, 1) == nullptr,
                    "a missing library answers null");
  failures += Check(KROMsgCatalog::GetResourceDirectory() == libdir + "/../resources/msgcatalog",
                    "the catalogs are looked for in the installation's resource folder");
  std::string text;
  failures += Check(KROMsgCatalog::GetMessage("BrepOps", "TopOpInNull", text) == 1 && !text.empty(),
                    "the operators' catalog is read from the installation");
  failures += Check(KROMsgCatalog::GetMessage("System", "PositionOutOfRange", text) == 1 && !text.empty(),
                    "the platform core's catalog is read from the installation");
  return failures == 0 ? 0 : 1;
}
