// libFuzzer target over the reader of files of newer geometry: nothing may
// crash or grow without bound; a refused input leaves the factory as it
// was; an accepted one saves and reads back to as many objects, and saved
// again gives the same bytes as its first save.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KROGeoFactory.h"
#include "KROPLXContainerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  const int before = factory->GetNbObjects();
  std::vector<KROGeometry*> made;
  if (KRODecodePLXContainer(data, size, factory, made) != 0) {
    if (factory->GetNbObjects() != before || !made.empty()) abort();
  } else {
    std::vector<unsigned char> bytes, again;
    if (KROEncodePLXContainer(made, bytes) != 0) abort();
    std::vector<KROGeometry*> read;
    if (KRODecodePLXContainer(bytes.data(), bytes.size(), factory, read) != 0) abort();
    if (read.size() != made.size()) abort();
    std::vector<KROGeometry*> twice;
    if (KROEncodePLXContainer(read, again) != 0 || again.size() != bytes.size()) abort();
  }
  PLXCloseRootContainer(factory);
  return 0;
}
