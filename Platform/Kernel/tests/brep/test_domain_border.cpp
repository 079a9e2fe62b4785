// Border cells of the domains of a body.
#include <gtest/gtest.h>

#include "KROCubeFixture.h"
#include "KROError.h"
#include "KROTopBodyTools.h"
#include "KROWire.h"

namespace {

// Closes the container when the test scope ends, also when the test is left early.
struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

}  // namespace

TEST(DomainBoundingCells, FreeBorderOfSkinsAndWires) {
  Factory g;
  kro_fixtures::Cube cube = kro_fixtures::BuildCube(g.f);
  KROBody* skin = g.f->CreateBody();
  KROShell* two = skin->CreateShell(3);
  two->AddCell(cube.faces[0], 1);
  two->AddCell(cube.faces[1], 1);  // shares one edge with the first
  skin->AddDomain(two);
  KROWire* wire = skin->CreateWire();
  wire->AddCell(cube.edges[6], 1);  // away from the two faces
  skin->AddDomain(wire);
  struct Case {
    KROBody* body;
    int mode;
    KRODomain* domain;
    int count;
  };
  // Two square faces sharing an edge leave 4 + 4 - 2 = 6 free edges. For the single-edge wire,
  // mode 1 gives the edge itself and mode 0 its 2 end vertices. A null domain takes the whole
  // body: 6 + 2 = 8. The cube's shell is closed and has no free border.
  for (const Case& c : {Case{skin, 1, two, 6}, Case{skin, 0, two, 6}, Case{skin, 1, wire, 1}, Case{skin, 0, wire, 2},
                        Case{skin, 0, nullptr, 8}, Case{cube.body, 1, cube.shell, 0}, Case{cube.body, 0, nullptr, 0}}) {
    KROListPtrKROCell cells;
    KROTopBodyTools::GetDomainBoundingCells(c.body, c.mode, c.domain, cells);
    EXPECT_EQ(cells.Size(), c.count) << "mode " << c.mode;
  }
  KROListPtrKROCell cells;
  EXPECT_THROW(KROTopBodyTools::GetDomainBoundingCells(nullptr, 1, nullptr, cells), KROErrorThrow);
}
