// The debug attributes a run hangs on input vertices and edges, and the
// naming of a body.
#include <string>

#include "HistoryFixture.h"
#include "KRODebugAttributes.h"
#include "KROEdge.h"
#include "KROKernelErrors.h"
#include "KROPLXOutput.h"
#include "KROVertex.h"

namespace {

struct Rep {
  int number;
  int sides[3];
};

void DumpRep(const void* rep, KROPLXOutput& out) { out << "rep#" << static_cast<const Rep*>(rep)->number; }
int NbSides(const void*) { return 3; }
int Side(const void* rep, int i, KROSurface** surface) {
  *surface = nullptr;
  return static_cast<const Rep*>(rep)->sides[i];
}

}  // namespace

// Each attribute is found on its cell by its own identity (and the base's),
// answers what it was made with, dumps through its call-back and tells the
// sides; it does not follow duplication; released with its cell's last
// reference.
TEST_F(HistoryTest, DebugAttributesOfVertexAndEdgeReps) {
  KROVertex* vertex = body->CreateVertex();
  KROEdge* edge = body->CreateEdge();
  Rep vrep{7, {0, 0, 0}}, erep{12, {1, -1, 0}};
  auto* va = new KROAttribVertexRep(vertex, 7, &vrep, &DumpRep);
  auto* ea = new KROAttribEdgeRep(edge, 12, &erep, &DumpRep, &NbSides, &Side, &erep);
  EXPECT_EQ(KROPutAttributeObject(vertex, va), 1);
  EXPECT_EQ(KROPutAttributeObject(edge, ea), 1);
  EXPECT_EQ(KROPutAttributeObject(edge, ea), 0);
  EXPECT_EQ(KROGetAttributeObject(vertex, &KROAttribVertexRep::_UAID), va);
  EXPECT_EQ(KROGetAttributeObject(vertex, &KROPLXAttribute::_UAID), va);
  EXPECT_EQ(KROGetAttributeObject(vertex, &KROAttribEdgeRep::_UAID), nullptr);
  EXPECT_EQ(KROGetAttributeObject(edge, &KROAttribEdgeRep::_UAID), ea);
  EXPECT_EQ(va->GetVertex(), vertex);
  EXPECT_EQ(va->GetNumber(), 7);
  EXPECT_EQ(va->GetRep(), &vrep);
  EXPECT_EQ(ea->GetEdge(), edge);
  EXPECT_EQ(ea->GetShown(), &erep);
  EXPECT_EQ(va->IsLocal(), 1);
  EXPECT_EQ(ea->IsLocal(), 1);
  KROPLXOutput out;
  va->Dump(out);
  out << " ";
  ea->Dump(out);
  EXPECT_EQ(std::string(out.GetText()), "rep#7 rep#12");
  EXPECT_EQ(ea->GetNbSides(), 3);
  EXPECT_EQ(ea->GetSide(0), 1);
  EXPECT_EQ(ea->GetSide(1), -1);
  EXPECT_EQ(ea->GetSide(3), 2);
  EXPECT_EQ(ea->GetSide(-1), 2);
  // Without call-backs: nothing dumped, no side.
  KROAttribEdgeRep bare(edge, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
  KROPLXOutput none;
  bare.Dump(none);
  EXPECT_EQ(std::string(none.GetText()), "");
  EXPECT_EQ(bare.GetNbSides(), 0);
  EXPECT_EQ(bare.GetSide(0), 2);
  EXPECT_EQ(KROReleaseAttributeObject(vertex, va), 1);
  EXPECT_EQ(KROGetAttributeObject(vertex, &KROAttribVertexRep::_UAID), nullptr);
}

TEST_F(HistoryTest, BodyPutName) {
  EXPECT_EQ(std::string(body->GetName()), "");
  KROBodyPutName(body, "Wire de Surf-rep 3");
  EXPECT_EQ(std::string(body->GetName()), "Wire de Surf-rep 3");
  KROBodyPutName(body, nullptr);
  EXPECT_EQ(std::string(body->GetName()), "");
  const Raised r = CatchKRO<KROTopObInError>([] { KROBodyPutName(nullptr, "x"); });
  EXPECT_TRUE(r.caught);
  EXPECT_EQ(r.key, "TopObInNull");
}
