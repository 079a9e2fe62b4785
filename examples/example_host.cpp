// Example host: what an application calling the libraries does. It opens a
// geometry factory, builds a box cell by cell through the kernel, checks its
// topology and prints what it holds.
#include <cstdio>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCubeFixture.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"

namespace {

int CountCells(KROBody* body, int dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

}  // namespace

int main() {
  int status = 0;
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.0);
  KRO_TRY {
    kro_fixtures::Cube box = kro_fixtures::BuildCube(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                     KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
    std::printf("box 10 x 20 x 30: %d vertices, %d edges, %d faces, %d volume(s), %d domain(s) at body level\n",
                CountCells(box.body, 0), CountCells(box.body, 1), CountCells(box.body, 2), CountCells(box.body, 3),
                box.body->GetNbDomains());
    KROBodyChecker checker(box.body);
    if (checker.Run() == 0) {
      std::printf("topology check: valid, enclosed volume %.6g\n", KROBodyChecker::ComputeVolume(box.body));
    } else {
      std::printf("topology check: %s: %s\n", checker.GetKey(), checker.GetMessage());
      status = 1;
    }
  }
  KRO_CATCH(KROError, e) {
    std::printf("error %s: %s\n", e->IsA(), e->GetMessageText().c_str());
    status = 1;
  }
  KRO_ENDTRY
  PLXCloseRootContainer(factory);
  return status;
}
