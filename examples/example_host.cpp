// Example host: what an application calling the libraries does. It opens a
// geometry factory, builds the five solid primitives through the operator
// library, checks their topology and prints their counts, volume, wet area
// and centre of gravity.
#include <cstdio>
#include <memory>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROListPtr.h"
#include "KROMathAxis.h"
#include "KROSolidCuboid.h"
#include "KROSolidCylinder.h"
#include "KROSolidPyramid.h"
#include "KROSolidSphere.h"
#include "KROSolidTorus.h"

namespace {

int CountCells(KROBody* body, int dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, static_cast<int16_t>(dim));
  return cells.Size();
}

// Prints one body; answers 0 when its topology is valid.
int Print(const char* name, KROBody* body) {
  std::printf("%s: %d vertices, %d edges, %d faces, %d volume(s)\n", name, CountCells(body, 0), CountCells(body, 1),
              CountCells(body, 2), CountCells(body, 3));
  KROBodyChecker checker(body);
  if (checker.Run() != 0) {
    std::printf("  topology check failed: %s: %s\n", checker.GetKey(), checker.GetMessage());
    return 1;
  }
  std::unique_ptr<KRODynMassProperties3D> mass(KRODynCreateMassProperties3D(body));
  const KROMathPoint c = mass->GetCenterOfGravity();
  std::printf("  valid; volume %.6g, wet area %.6g, centre (%.6g, %.6g, %.6g)\n", mass->GetVolume(),
              mass->GetWetArea(), c.GetX(), c.GetY(), c.GetZ());
  return 0;
}

}  // namespace

int main() {
  int status = 0;
  KROGeoFactory* factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.0);
  KRO_TRY {
    const KROMathPoint o(0, 0, 0);
    status |= Print("cuboid 10 x 20 x 30", KROSolidCuboid(factory, o, KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                                          KROMathPoint(0, 0, 30)));
    status |= Print("cylinder r 2, height 10", KROSolidCylinder(factory, o, KROMathPoint(0, 0, 10), 2.0));
    status |= Print("sphere centre (1,2,3), r 5", KROSolidSphere(factory, KROMathPoint(1, 2, 3), 5.0));
    status |= Print("torus R 10, r 2",
                    KROSolidTorus(factory, KROMathAxis(o), KROMathPoint(10, 0, 0), KROMathPoint(12, 0, 0)));
    status |= Print("pyramid", KROSolidPyramid(factory, o, KROMathPoint(4, 0, 0), KROMathPoint(0, 3, 0),
                                               KROMathPoint(1, 1, 6)));
  }
  KRO_CATCH(KROError, e) {
    std::printf("error %s: %s\n", e->IsA(), e->GetMessageText().c_str());
    status = 1;
  }
  KRO_ENDTRY
  PLXCloseRootContainer(factory);
  return status;
}
