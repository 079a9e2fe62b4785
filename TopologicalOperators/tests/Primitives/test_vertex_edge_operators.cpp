// Vertex and edge operators, the hand-over of the base operator, and the
// log book: replay lines and the naming of the result cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCrvLimits.h"
#include "KROEdgeOperator.h"
#include "KROFaceOperator.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXJournalObj.h"
#include "KROPLXJournalOperator.h"
#include "KROPLXLogBook.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"
#include "KROVertexOperator.h"
#include "KROTypeCodes.h"
#include "KROWire.h"

using namespace kro_fixtures;

namespace {

// The log book recording from a clean state, with the journal key given;
// everything back to rest at the end.
class LogBookSession {
 public:
  // The member initializer reads the old journal key before the body overwrites it, so the
  // destructor can put it back. The book is reset before recording starts, so a test counts its
  // own lines and not those of an earlier one.
  explicit LogBookSession(int key = 0) : _key(KROPLXLogBook::JournalKey) {
    KROPLXLogBook::Reset();
    KROPLXLogBook::SetRecording(1);
    KROPLXLogBook::JournalKey = key;
  }
  ~LogBookSession() {
    // The key is a static of the log book and outlives the session, so a keyed test must restore
    // it or the tests after it would run keyed as well.
    KROPLXLogBook::Reset();
    KROPLXLogBook::JournalKey = _key;
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const std::string text = KROPLXLogBook::GetStream().GetText();
    // Cuts the text at each line feed and leaves the line feed out. For "ab\ncd\n" the cuts come
    // at i = 2 and i = 5, giving "ab" from start 0 and "cd" from start 3. A tail without a line
    // feed is dropped.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') {
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return lines;
  }
  // The statement lines (four blanks), without the declarations (six blanks)
  // that make the arguments known.
  static std::vector<std::string> Statements() {
    std::vector<std::string> out;
    // A line with six blanks also begins with four, so the first comparison alone would let the
    // declarations through; the second one takes them out.
    for (const std::string& l : Lines())
      if (l.compare(0, 4, "    ") == 0 && l.compare(0, 6, "      ") != 0) out.push_back(l);
    return out;
  }

 private:
  int _key;
};

// Holds standard output captured for the life of the object. The destructor ends the capture too,
// so an ASSERT that leaves the test early does not leave the stream captured.
struct QuietOut {
  QuietOut() { KROPLXOutput::std_out.BeginCapture(); }
  ~QuietOut() { End(); }
  std::string End() {
    // The flag lets End be called by the test and again by the destructor: the second call skips
    // EndCapture and hands back the text kept from the first.
    if (!done) text = KROPLXOutput::std_out.EndCapture();
    done = true;
    return text;
  }
  std::string text;
  bool done = false;
};

// ------------------------------------------------------------------ vertex

TEST(VertexOperator, OneVertexInADomainOfItsOwnAndTheHandOver) {
  FactoryScope f;
  KROPoint* point = f.Get()->CreateCartesianPoint(KROMathPoint(1, 2, 3));
  KROPLXJournalList journal;
  {
    KROVertexOperator op(f, point, nullptr, KROBodyFreezeOff, &journal);
    // Construction alone builds nothing that can be read: both getters answer null until Run has
    // been called.
    EXPECT_EQ(op.GetResult(), nullptr);
    EXPECT_EQ(op.GetVertex(), nullptr);
    op.Run();
    KROBody* body = op.GetResult();
    // Fatal on purpose, since the next lines dereference the body.
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetNbDomains(), 1);
    KRODomain* domain = body->GetDomain(1);
    EXPECT_EQ(domain->GetLowDimension(), 0);
    EXPECT_EQ(domain->GetLocation(), 3);
    // Compares pointers: the cell in the domain and the vertex handed out must be one object, not
    // two vertices at the same place. Domains and cells are counted from 1.
    EXPECT_EQ(domain->GetCell(1), op.GetVertex());
    EXPECT_LE(VertexPoint(op.GetVertex()).DistanceTo(KROMathPoint(1, 2, 3)), 1e-12);
    // The single journal entry links the input point to the new vertex, as old and new object in
    // position 1 of their lists.
    ASSERT_EQ(journal.GetNbChildren(), 1);
    const KROPLXJournalItem* item = journal.GetChild(1)->CastToReportItem();
    EXPECT_EQ(item->GetType(), 21);
    EXPECT_EQ(item->GetOldObjects()[1], point);
    EXPECT_EQ(item->GetNewObjects()[1], op.GetVertex());
  }
  // With a target body: the target keeps its domains and gains the vertex's;
  // the working body goes with the operator.
  KROBody* open = f.Get()->CreateBody();
  open->AddDomain(open->CreateDomain(0, 3, 3));
  // Counted after the target body is created, so the target is part of the number. The later count
  // is taken once the operator's block has closed; equal numbers then show that no additional body
  // stayed in the factory.
  const int bodiesBefore = [&] {
    KROGeometryVector v;
    f.Get()->GetObjects(v, KROTypeBody);
    return static_cast<int>(v.size());
  }();
  {
    KROVertexOperator op(f, point, open, KROBodyFreezeOn, nullptr);
    op.Run();
    EXPECT_EQ(op.GetResult(), open);
    EXPECT_EQ(open->GetNbDomains(), 2);
    op.GetVertex();
    // The mode given to the constructor ends up on the target body, although that body was created
    // before the operator.
    EXPECT_EQ(open->GetFreezeMode(), KROBodyFreezeOn);
  }
  KROGeometryVector bodies;
  f.Get()->GetObjects(bodies, KROTypeBody);
  EXPECT_EQ(static_cast<int>(bodies.size()), bodiesBefore);
  // The lambdas construct and never call Run, so the null checks on the point and on the factory
  // must sit in the constructor.
  EXPECT_EQ(CatchError([&] { KROVertexOperator op(f, nullptr); }).key, "TopOpInNull");
  EXPECT_EQ(CatchError([&] { KROVertexOperator op(nullptr, point); }).key, "TopOpInNull");
}

// ------------------------------------------------------------------ edge

TEST(EdgeOperator, LinesCurvesAndPCurves) {
  FactoryScope f;
  // Must stand before the first operator, because the banner count at the end covers the
  // constructions from here on.
  QuietOut quiet;
  // A whole line: an infinite edge.
  KROLine* whole = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  KROEdgeOperator infinite(f, whole);
  infinite.Run();
  // Point plus direction gives a line without ends, while the two-point form below gives a
  // segment; the infinite flag of the edge tells the two apart.
  EXPECT_EQ(infinite.GetEdge()->GetInfinite(), 1);
  // A segment: an ordinary edge from its start to its end.
  KROLine* segment = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0));
  KROEdgeOperator ordinary(f, segment);
  ordinary.Run();
  KROEdge* edge = ordinary.GetEdge();
  EXPECT_EQ(edge->GetInfinite(), 0);
  KROVertex* s = nullptr;
  KROVertex* e = nullptr;
  // The vertices come back through the two pointers in edge order, start first, which the two
  // distance checks rely on.
  edge->GetVertices(&s, &e);
  EXPECT_LE(VertexPoint(s).DistanceTo(KROMathPoint(0, 0, 0)), 1e-12);
  EXPECT_LE(VertexPoint(e).DistanceTo(KROMathPoint(3, 4, 0)), 1e-12);
  KROBody* body = ordinary.GetResult();
  ASSERT_EQ(body->GetNbDomains(), 1);
  EXPECT_EQ(body->GetDomain(1)->GetCell(1), edge);
  // An edge curve is used as it is.
  KROEdgeCurve* curve = f.Get()->CreateEdgeCurve(segment, 1);
  KROEdgeOperator direct(f, curve);
  direct.Run();
  // Pointer equality: no second edge curve is wrapped around the one passed in.
  EXPECT_EQ(direct.GetEdge()->GetCurve(), curve);
  // A pcurve is also the edge's geometry on its support.
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPLine* pline = f.Get()->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 1), plane);
  KROEdgeOperator onSupport(f, pline);
  onSupport.Run();
  EXPECT_EQ(onSupport.GetEdge()->GetGeometryOnSupport(), pline);
  // The banner comes with every construction, also a failing one.
  const std::string banner = "KROEdgeOperator will disappear soon. Use KROWireOperator instead.";
  const CaughtError error = CatchError([&] { KROEdgeOperator bad(f, nullptr); });
  EXPECT_EQ(error.key, "TopOpInNull");
  EXPECT_EQ(error.number, 0);
  // The text is available once the capture is ended, so this has to come before the count.
  const std::string out = quiet.End();
  size_t count = 0;
  // Each search resumes one character after the last hit, so a hit is not found twice, and the
  // loop stops at npos.
  for (size_t p = out.find(banner); p != std::string::npos; p = out.find(banner, p + 1)) ++count;
  // Four operators that were built plus the one that raised make five, so the banner is written
  // before the null check throws.
  EXPECT_EQ(count, 5u);
}

TEST(EdgeOperator, ReplayLinesInOrder) {
  FactoryScope f;
  KROLine* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  QuietOut quiet;
  LogBookSession session;
  KROEdgeOperator op(f, line);
  // Guards against a null id, which would otherwise go into the string constructor; the assertion
  // after it stops the test, as the expected lines are all built from this id.
  const std::string id = op.GetOperatorId() ? op.GetOperatorId()->c_str() : "";
  ASSERT_FALSE(id.empty());
  op.Run();
  KROEdge* edge = op.GetEdge();
  // Read twice to show the pattern in the log: one declaration followed by two equal assignments,
  // at indices 5 to 7.
  op.GetResult();
  op.GetResult();
  // The lines are copied here, before GetResult is called once more below to learn the name of the
  // body. That later reading therefore cannot change the count of eight.
  const std::vector<std::string> lines = LogBookSession::Statements();
  ASSERT_EQ(lines.size(), 8u);
  const std::string factory = KROPLXLogBook::GetPersistentId(f.Get()).c_str();
  const std::string curve = KROPLXLogBook::GetPersistentId(line).c_str();
  EXPECT_EQ(lines[0], "    KROEdgeOperator *" + id + " = new KROEdgeOperator(" + factory + ", " + curve +
                          ", NULL, KROBodyFreezeOff, Report);");
  EXPECT_EQ(lines[1], "    " + id + "->SetOperatorId(\"" + KROPLXLogBook::ReplayString + id + "\");");
  EXPECT_EQ(lines[2], "    " + id + "->Run();");
  // The test never calls MakeEdge itself; the line is logged during Run and so follows the Run
  // line.
  EXPECT_EQ(lines[3], "    " + id + "->MakeEdge();");
  const std::string edgeName = KROPLXLogBook::GetPersistentId(edge).c_str();
  EXPECT_EQ(lines[4], "    " + edgeName + " = " + id + "->GetEdge();");
  const std::string bodyName = KROPLXLogBook::GetPersistentId(op.GetResult()).c_str();
  // The body is declared once, assigned at each reading.
  EXPECT_EQ(lines[5], "    KROBody *" + bodyName + ";");
  EXPECT_EQ(lines[6], "    " + bodyName + " = " + id + "->GetResult();");
  EXPECT_EQ(lines[7], lines[6]);
}

TEST(GeoToTopOperator, EmptyResultToleranceAndFreezeModeLines) {
  FactoryScope f;
  KROLine* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  QuietOut quiet;
  LogBookSession session;
  KROEdgeOperator op(f, line);
  const std::string id = op.GetOperatorId()->c_str();
  // Asking before Run gives null and still leaves a line in the log, the one with the warning at
  // index 1.
  EXPECT_EQ(op.GetResult(), nullptr);
  op.SetTolerance(-2.5);
  EXPECT_EQ(op.GetTolerance(), -2.5);
  op.SetFreezeMode(KROBodyFreezeOn);
  const std::vector<std::string> lines = LogBookSession::Statements();
  // The construction, the empty reading and the two setters make four. The SetOperatorId line of
  // the previous test is absent because Run has not been called yet when the lines are copied.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "    /*WARNING EMPTY RESULT*/ " + id + "->GetResult();");
  EXPECT_EQ(lines[2], "    " + id + "->SetTolerance(-2.5);");
  EXPECT_EQ(lines[3], "    " + id + "->SetFreezeMode(KROBodyFreezeOn);");
  op.Run();
  // The mode was changed after construction but before Run, and the result body carries it.
  EXPECT_EQ(op.GetResult()->GetFreezeMode(), KROBodyFreezeOn);
}

// With the log book keyed, the edge, face and skin operators name the cells
// of their results through the naming class of their type.
TEST(GeoToTopOperator, KeyedLogBookNamesTheResultCells) {
  FactoryScope f;
  QuietOut quiet;
  KROPLXOutput::std_err.BeginCapture();
  // A key of 1 instead of the default 0 is what this test needs for the cells to receive names.
  LogBookSession session(1);
  KROPLXJournalList caller;

  KROLine* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROEdgeOperator edgeOp(f, line, nullptr, KROBodyFreezeOff, &caller);
  edgeOp.Run();
  // The name hangs on the cell itself and leads back to its operator: the operator type differs
  // for edge (18), face (17) and skin (19), and the text is the operator id.
  const KROPLXJournalObj* edgeName = GetJournalObj(edgeOp.GetEdge());
  ASSERT_NE(edgeName, nullptr);
  EXPECT_EQ(edgeName->GetKind(), KROPLXJournalObj::CREATION);
  ASSERT_NE(edgeName->GetOperator(), nullptr);
  EXPECT_EQ(edgeName->GetOperator()->GetType(), 18);
  EXPECT_STREQ(edgeName->GetText(), edgeOp.GetOperatorId()->c_str());

  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROFaceOperator faceOp(f, plane, KROMathBox(0, 1, 0, 1, -1, 1), nullptr, KROBodyFreezeOff, &caller);
  faceOp.Run();
  const KROPLXJournalObj* faceName = GetJournalObj(faceOp.GetFace());
  ASSERT_NE(faceName, nullptr);
  EXPECT_EQ(faceName->GetOperator()->GetType(), 17);

  KROSkinOperator skinOp(f, plane, KROMathBox(0, 2, 0, 2, -1, 1), nullptr, KROBodyFreezeOff, &caller);
  skinOp.Run();
  // The cast is unchecked and relies on the shell holding faces as its cells.
  KROFace* skinFace = static_cast<KROFace*>(skinOp.GetShell()->GetCell(1));
  const KROPLXJournalObj* skinName = GetJournalObj(skinFace);
  ASSERT_NE(skinName, nullptr);
  EXPECT_EQ(skinName->GetOperator()->GetType(), 19);
  // Each boundary edge of the skin face is named too.
  KROListPtrKROCell edges;
  // The 1 asks for cells of dimension one, the edges. The list counts from 1, so the loop runs up
  // to and including Size.
  skinOp.GetResult()->GetAllCells(edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) EXPECT_NE(GetJournalObj(edges[i]), nullptr);
  KROPLXOutput::std_err.EndCapture();
}

TEST(SkinOperator, ReplayLinesOfTheFaceAndSkinOperators) {
  FactoryScope f;
  QuietOut quiet;
  KROPLXOutput::std_err.BeginCapture();
  LogBookSession session;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // The operators below get no box, so the plane itself is limited to the unit square in its two
  // parameters before they are built.
  plane->SetLimits(KROSurLimits(0, 1, 0, 1, plane));
  KROSkinOperator skin(f, plane);
  const std::string id = skin.GetOperatorId()->c_str();
  skin.Run();
  skin.GetShell();
  KROFaceOperator face(f, plane);
  const std::string fid = face.GetOperatorId()->c_str();
  face.Run();
  face.GetFace();
  KROPLXOutput::std_err.EndCapture();
  const std::vector<std::string> lines = LogBookSession::Statements();
  const std::string factory = KROPLXLogBook::GetPersistentId(f.Get()).c_str();
  const std::string surface = KROPLXLogBook::GetPersistentId(plane).c_str();
  // Looks for an exact line anywhere in the log, so these checks do not fix the order of the
  // lines.
  auto has = [&](const std::string& l) {
    for (const std::string& x : lines)
      if (x == l) return true;
    return false;
  };
  // For lines whose beginning is known but whose arguments or variable names the test does not
  // work out.
  auto startsWith = [&](const std::string& prefix) {
    for (const std::string& x : lines)
      if (x.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("    KROSkinOperator *" + id + " = new KROSkinOperator(" + factory + ", " + surface +
                  ", NULL, KROBodyFreezeOff, Report);"));
  EXPECT_TRUE(has("    " + id + "->Run();"));
  EXPECT_TRUE(has("    " + id + "->MakeSinglFace();"));
  EXPECT_TRUE(has("    " + id + "->Init(" + surface + ");"));
  EXPECT_TRUE(startsWith("    " + id + "->FillLoop("));
  EXPECT_TRUE(startsWith("    KROShell *"));
  EXPECT_TRUE(has("    KROFaceOperator *" + fid + " = new KROFaceOperator(" + factory + ", " + surface +
                  ", NULL, KROBodyFreezeOff, Report);"));
  EXPECT_TRUE(has("    " + fid + "->MakeFace();"));
  EXPECT_TRUE(startsWith("    " + fid + "->FillLoopAuto("));
  // GetFace declares a variable of type KROFace and assigns it.
  bool assigned = false;
  // Searches for the tail of the assignment because the variable name in front of it is not looked
  // up here.
  for (const std::string& x : lines)
    if (x.find(" = " + fid + "->GetFace();") != std::string::npos) assigned = true;
  EXPECT_TRUE(assigned);
}

}  // namespace
