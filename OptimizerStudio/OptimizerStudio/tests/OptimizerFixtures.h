#ifndef OptimizerFixtures_h
#define OptimizerFixtures_h
#include <memory>

#include "KROMeshFixtures.h"

namespace kro_test_support {

// The closed box [1,9]x[-4,4]x[-4,4] hollowed by [3,7]x[-2,2]x[-2,2]: one
// mesh of two sheets, the inner one facing the cavity.
inline std::unique_ptr<KRO3DBagRep> HollowBag() {
  auto shell = BoxMesh(1, -4, -4, 9, 4, 4);
  const auto inner = BoxMesh(3, -2, -2, 7, 2, 2, true);
  const uint32_t base = static_cast<uint32_t>(shell->GetVertexCount());
  const auto& c = inner->GetCoordinates();
  for (size_t i = 0; i < c.size(); i += 3) shell->AddVertex(c[i], c[i + 1], c[i + 2]);
  const auto& t = inner->GetTriangles();
  for (size_t i = 0; i < t.size(); i += 3) shell->AddTriangle(base + t[i], base + t[i + 1], base + t[i + 2]);
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(shell));
  return bag;
}

}  // namespace kro_test_support
#endif
