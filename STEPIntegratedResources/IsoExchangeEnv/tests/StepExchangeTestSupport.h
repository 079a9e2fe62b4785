#ifndef StepExchangeTestSupport_h
#define StepExchangeTestSupport_h
// Temporary STEP files and exchanges for the environment's tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "KROSTEPInterface.h"
#include "KROStepAP203.h"

namespace step_env_test {

// A file base name under the test directory; removes name + each extension at the end.
class TempFiles {
 public:
  explicit TempFiles(const std::string& tag)
      : base(::testing::TempDir() + "/stepenv_" + std::to_string(::getpid()) + "_" + tag) {}
  ~TempFiles() {
    for (auto& e : _written) std::remove(e.c_str());
  }
  std::string Write(const std::string& extension, const std::string& data) {
    std::string path = base + "." + extension;
    std::ofstream(path) << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                           "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
                        << data << "ENDSEC;\nEND-ISO-10303-21;\n";
    _written.push_back(path);
    return path;
  }
  void Track(const std::string& path) { _written.push_back(path); }
  std::string base;

 private:
  std::vector<std::string> _written;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An exchange held by one reference, released at the end of the scope.
struct Exchange {
  Exchange() : p(new KROSTEPInterface) {}
  ~Exchange() { p->Release(); }
  KROSTEPInterface* operator->() const { return p; }
  KROSTEPInterface* p;
};

// Pins the environment switches the exchange reads, restoring them after.
struct Switches {
  explicit Switches(const char* level, bool facesOnly = false) {
    ::setenv("KROPLT_NOVRA_LEVEL", level, 1);
    if (facesOnly) ::setenv("KRODXM2PyxFacesOnly", "", 1);
    else ::unsetenv("KRODXM2PyxFacesOnly");
  }
  ~Switches() {
    ::unsetenv("KROPLT_NOVRA_LEVEL");
    ::unsetenv("KRODXM2PyxFacesOnly");
  }
};

}  // namespace step_env_test

#endif
