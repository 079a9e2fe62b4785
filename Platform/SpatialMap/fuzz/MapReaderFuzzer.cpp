// libFuzzer target over the map file reader. The first byte chooses the way
// in: even, the rest is read as it is (the checksum refuses nearly
// everything); odd, the rest gets the checksum it needs appended first, so
// that the checks past it are reached. Nothing may crash or allocate beyond
// the budget; a map read is written back and must read again to the same
// bytes, then meshed (or refused "SiMapOverBudget").
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KROError.h"
#include "KROSiGrid.h"
#include "KROSurfacicRep.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A budget small enough that any tree it admits fits the fuzzer's memory.
  setenv("KROPLT_SPATIALMAP_MAX_CELLS", "10000000", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<char> bytes(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
  if (data[0] & 1) {
    const uint64_t sum = kro_si::Checksum(bytes.data(), bytes.size());
    for (int i = 0; i < 8; ++i) bytes.push_back(char((sum >> (8 * i)) & 0xFF));
  }
  std::unique_ptr<kro_si::MapData> map = kro_si::Unmarshal(bytes);
  if (!map) return 0;
  const std::vector<char> again = kro_si::Marshal(*map);
  std::unique_ptr<kro_si::MapData> back = kro_si::Unmarshal(again);
  if (!back || kro_si::Marshal(*back) != again) abort();
  if (back->grid->activeVoxelCount() != map->grid->activeVoxelCount()) abort();
  // Every map read is meshed: the mesh is bounded by the budget itself.
  try {
    KROSurfacicRep mesh;
    kro_si::BoundaryMesh(*map, mesh);
  } catch (const KROErrorThrow&) {
  }
  return 0;
}
