// The traces of the thickness utilities (row 47 of the debug pilot's unit
// table) and of the input attributes (row 48): written on the standard
// output only while the row's level is set (the initial edge reps' count of
// faces from level 2), nothing otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkTestPoints.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::FactoryScope;

namespace {

const int kUtilRow = 47, kAttribRow = 48;

// The two rows' levels for the scope, back to 0 after.
struct Levels {
  Levels(int16_t util, int16_t attrib) {
    KROhkDbgPilot::Get()->SetDbg(kUtilRow, util);
    KROhkDbgPilot::Get()->SetDbg(kAttribRow, attrib);
  }
  ~Levels() {
    KROhkDbgPilot::Get()->SetDbg(kUtilRow, 0);
    KROhkDbgPilot::Get()->SetDbg(kAttribRow, 0);
  }
};

bool Has(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

// What the attributes of a run on the cylinder r = 5, h = 10 write: the
// initial edge reps (six edges: the four cap arcs, the seam and the split
// of the lateral face), an offset propagated from one lateral half across
// the smooth edges (the other half reached, then met again and left as it
// is; the cap arcs stop the propagation); and, on a rectangle skin, an
// extrapolation value given to a border edge. Level 1 leaves out the count
// of faces of each edge, level 0 writes nothing at all.
TEST(ThickTraces, InputAttributes) {
  for (int16_t level : {0, 1, 2}) {
    Levels levels(0, level);
    kro_fixtures::ThickRun run(kro_fixtures::Cylinder);
    CapturedStreams out;
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
    KROFace* lateral = nullptr;
    for (KROFace* face : kro_fixtures::FacesOf(run.body))
      if (!face->GetSurface()->IsATypeOf(KROTypePlane) && !lateral) lateral = face;
    ASSERT_NE(lateral, nullptr);
    const int32_t visit = KROGiveUniqueAttributeKey();
    KROhkUtilAttrib::SetOffset(&run.context, lateral, visit, 1.0, 1);
    KROhkUtilAttrib::RemoveKeyOnCells(run.body, 0, visit, 2);

    FactoryScope f;
    kro_test::Solid skin = kro_test::BuildRectangleSkin(f, 0, 0, 4, 3);
    KROhkDbgPilot debug(1, 0);
    KROhkContext context(skin.body, 1, &debug);
    KROhkUtilAttrib::CreateInitEdgeReps(&context, skin.body);
    KROhkUtilAttrib::SetExtrapolationValue(&context, skin.edges[0], KROGiveUniqueAttributeKey(), 2.0, 0);
    out.End();
    if (level == 0) {
      EXPECT_TRUE(out.out.empty()) << out.out;
      continue;
    }
    for (const char* line :
         {"KROhkUtilAttrib::CreateInitEdgeRepsWithAcuteness vivic(arete ", " ) = continuite:", " convexite: ",
          "SetOffset : Entree, face ", " SetOffset - balayage des voisines: pEdge=",
          " SetOffset - arete morte => propagation sur pAdjFac=", " neutre car deja flagguee\n",
          " SetOffset - pas de propagation car arete vive ou bord de skin ou iPropag=0\n",
          "\nSetExtrapolationValue : Entree, edge-bord ",
          "\nSetExtrapolationValue - edge-bord non flagguee => init de l attribut offset valeur = ",
          "\nSetExtrapolationValue - flaggage de l'edge ", " qui recoit le flag iKey="})
      EXPECT_TRUE(Has(out.out, line)) << level << " " << line;
    EXPECT_EQ(Has(out.out, "KROhkUtilAttrib::CreateInitEdgeReps.. - edge "), level > 1) << level;
    if (level > 1) {
      EXPECT_TRUE(Has(out.out, " a 2 face(s) adjacente(s)\n"));
      EXPECT_TRUE(Has(out.out, " a 1 face(s) adjacente(s)\n"));
    }
    // Without propagation, no vertex is named as the one not to extrapolate.
    EXPECT_FALSE(Has(out.out, " Extrapolation non demandee pour le vertex "));
    // The rows' traces only: the utilities' row is off.
    EXPECT_FALSE(Has(out.out, "NextBetweenVertices"));
  }
}

// The utilities: the spread of an edge curve's curves at a parameter, the
// edge between two vertices, and a vertex's parameter on the pcurve of an
// edge on a face (with the side letters, L for 1, R for -1, F for 0, U for
// 2). Quiet with the row off.
TEST(ThickTraces, Utilities) {
  for (int16_t level : {0, 1}) {
    Levels levels(level, 0);
    kro_fixtures::ThickRun run(kro_fixtures::Box);
    KROEdge* edge = static_cast<KROEdge*>(kro_fixtures::CellsOf(run.body, 1)[0]);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(run.body, faces);
    KROFace* face = static_cast<KROFace*>(faces[1]);
    CapturedStreams out;
    KROCrvLimits limits;
    edge->GetCurve()->GetLimits(limits);
    KROMathPoint p;
    EXPECT_EQ(KROhkUtil::GetXYZFromCrvParm(limits.GetLow(), edge->GetCurve(), p, run.context.GetTolerance(), 1.0), 1);
    int16_t orientation = 0;
    KROPointOnEdgeCurve *p1 = nullptr, *p2 = nullptr;
    EXPECT_EQ(KROhkUtil::NextBetweenVertices(v0, v1, run.body, nullptr, &orientation, &p1, &p2), edge);
    KROPCurve* pcurve = nullptr;
    KROCrvParam at;
    KROhkUtil::GetVtxGeomOnEdgAndFace(v0, 1, edge, edge->GetMatterSide(face), face, &pcurve, at);
    out.End();
    EXPECT_NE(pcurve, nullptr);
    if (level == 0) {
      EXPECT_TRUE(out.out.empty()) << out.out;
      continue;
    }
    for (const char* line : {"KROhkUtil::GetXYZFromCrvParm(iParm=", ", iCrv=", ")\n    gives max distance=",
                             " NextBetweenVertices - iV1=tag", "KROhkUtil::GetVtxGeomOnEdgAndFace iVtx=",
                             " iVtxSide=L"})
      EXPECT_TRUE(Has(out.out, line)) << line;
    EXPECT_FALSE(Has(out.out, "SetOffset"));
    EXPECT_TRUE(out.err.empty()) << out.err;
  }
}

}  // namespace
