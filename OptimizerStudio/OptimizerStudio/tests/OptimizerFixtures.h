#ifndef OptimizerFixtures_h
#define OptimizerFixtures_h
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KROMeshFixtures.h"
#include "KROPathElement.h"
#include "KROPrdProduct.h"
#include "KROQTOUtilities.h"
#include "KROQTOWorkbench.h"
#include "KROSettingRepository.h"
#include "KROVzmFile.h"

namespace kro_test_support {

// Settings and file cache in private folders below `dir`, none read yet,
// the voxel-map cache empty.
inline void UsePrivateSettings(const std::string& dir) {
  mkdir((dir + "/settings").c_str(), 0700);
  setenv("KROPLT_SETTINGS_DIR", (dir + "/settings").c_str(), 1);
  setenv("KROPLT_CACHE_DIR", (dir + "/cache").c_str(), 1);
  KROSettingRepository::ResetAll();
  KROQTOMapCache::Clean();
}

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

// Under `root`: C at the origin, N1 at x = 1.3, N2 at x = -1.8, N3 at
// x = 3, N4 at (0.5, 0.5, 0), all placing one unit-cube vzm file written to
// `cubeFile`, and P without one.
inline void AddNeighbourProducts(KROPrdProduct* root, const std::string& cubeFile) {
  KROWriteVzmFile(*BoxBag(0, 0, 0, 1, 1, 1), cubeFile.c_str());
  KROPrdReference* shared = nullptr;
  const struct {
    const char* name;
    double x, y;
  } placed[] = {{"C", 0, 0}, {"N1", 1.3, 0}, {"N2", -1.8, 0}, {"N3", 3, 0}, {"N4", 0.5, 0.5}};
  for (const auto& p : placed) {
    KROPrdProduct* product = root->AddProduct(shared, p.name, "Cube");
    shared = product->GetReference();
    shared->SetRepresentationFile(cubeFile);
    const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, p.x, p.y, 0};
    product->SetPosition(at);
  }
  root->AddProduct(nullptr, "P", "Empty");
}

// The frame back to a fresh state after a test of commands: no command,
// nothing selected or highlighted, no current document.
inline void ResetFrame() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->CancelCurrentCommand();
  frame->GetEditor()->GetCSO()->Empty();
  frame->GetEditor()->GetHSO()->Empty();
  frame->GetEditor()->SetDocument(nullptr);
  frame->Reset();
}

// The children of `root` of these names become the frame's current
// selection, each by its path from the root.
inline void SelectProducts(KROPrdProduct* root, const std::vector<std::string>& names) {
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  cso->Empty();
  for (const std::string& n : names) {
    KROPathElement* path = MakePathElement(root->FindChild(n));
    cso->AddElement(path);
    path->Release();
  }
}

}  // namespace kro_test_support
#endif
