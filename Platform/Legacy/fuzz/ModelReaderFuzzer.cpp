// libFuzzer target over the model reader. The first byte chooses the way
// in: odd, the rest is a member file read by gimread; even, the rest is a
// list of records (a 4-byte little-endian length, then that many bytes)
// read by gimreadRecords. Nothing may crash; a model read is written back
// and must read again, then its first elements are translated into newer
// geometry (as curves, surfaces and edges), every translation error caught.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomZimToPyx.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "NOVRAModel.h"

namespace {

const std::string& Directory() {
  static const std::string dir = [] {
    std::string pattern = (getenv("TMPDIR") ? std::string(getenv("TMPDIR")) : std::string("/tmp")) +
                          "/kro_model_fuzz_XXXXXX";
    if (!mkdtemp(&pattern[0])) abort();
    return pattern;
  }();
  return dir;
}

void CheckModel(NOVRAModel* model) {
  std::vector<std::vector<unsigned char>> records;
  int32_t error = 0;
  if (gimwriteRecords(model, records, error) != 0) abort();
  NOVRAModel* again = nullptr;
  if (gimreadRecords(records, again, error) != 0 || !again) abort();
  NOVRAModel::Close(again);
}

// The elements translated per model: enough for every kind and its
// prerequisites, few enough that each input's work stays bounded.
constexpr int32_t kTranslated = 64;

void Translate(NOVRAModel* model) {
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  try {
    KROGeomZimToPyx front(model, factory);
    const int32_t count = static_cast<int32_t>(model->Store().elements.size());
    for (int32_t n = 1; n <= count && n <= kTranslated; ++n) {
      int element = n, orientation = 0;
      long nu = 0, nv = 0;
      try {
        front.TransfertCurve(element, orientation);
      } catch (const KROErrorThrow&) {
      }
      try {
        front.TransfertSurface(element, nu, nv, orientation);
      } catch (const KROErrorThrow&) {
      }
      try {
        front.TransfertEdge(element, orientation, KROGeomZimToPyx::Default);
      } catch (const KROErrorThrow&) {
      }
    }
  } catch (const KROErrorThrow&) {
  }
  PLXCloseRootContainer(factory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  NOVRAModel* model = nullptr;
  int32_t error = 0;
  if (data[0] & 1) {
    const std::string path = Directory() + "/F.model";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    gimread(path.c_str(), model, error);
    unlink(path.c_str());
  } else {
    std::vector<std::vector<unsigned char>> records;
    size_t at = 1;
    while (at + 4 <= size) {
      const uint32_t length = static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
                              (static_cast<uint32_t>(data[at + 2]) << 16) |
                              (static_cast<uint32_t>(data[at + 3]) << 24);
      at += 4;
      if (length > size - at) break;
      records.emplace_back(data + at, data + at + length);
      at += length;
    }
    gimreadRecords(records, model, error);
  }
  if ((model == nullptr) != (error != 0)) abort();
  if (model) {
    CheckModel(model);
    Translate(model);
    NOVRAModel::Close(model);
  }
  return 0;
}
