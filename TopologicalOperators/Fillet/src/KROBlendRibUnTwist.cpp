// The twisted parts of a blend ribbon and their untwisting.
#include "KROBlendNuplet.h"
#include "KROBlendRib.h"
#include "KROBlendTool.h"
#include "KROBody.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFilletTraces.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KRORibInit.h"
#include "KRORibTopoCleanUp.h"
#include "KROShell.h"
#include "KROTopRibUnTwist.h"
#include "KROTopologicalOperator.h"

// Collects the twisted spans of a ribbon in a helper made for the first span, then replaces them
// in the skin with filling faces. While no helper exists, UnTwist returns 1 at once and the
// queries on recorded spans answer 0. UnTwist runs the helper into a separate shell, disconnects
// the skin under a private journal, and lets ExportUnTwist trim the skin and move the fillings in.
// Only then are the nuplets, the helper and the caller's journal updated, since all three updates
// read that private journal.
void KROBlendRib::SetTwistedPart(int first, const KROCrvParam& start, int last, const KROCrvParam& end, int which) {
  if (!_untwist) _untwist = new KROTopRibUnTwist(this, GetSideToKeep(0));
  _untwist->Append(first, last, start, end, which);
}

unsigned char KROBlendRib::IsNextTwisted(int direction, int index) {
  if (!_untwist) return 0;
  // On a closed ribbon a step past one end lands on the other: with nuplets 3 to 7, index 7 and
  // direction 1 give 8, which becomes 3. An open ribbon has no neighbour there and answers 0.
  int32_t next = index + direction;
  if (IsClosed() == TypeClosed) {
    if (next < GetStartOfRib()) next = GetEndOfRib();
    else if (next > GetEndOfRib()) next = GetStartOfRib();
  } else if (next < GetStartOfRib() || next > GetEndOfRib()) {
    return 0;
  }
  return _untwist->IsNupletTwisted(next);
}

unsigned char KROBlendRib::CheckIfTwisted() {
  if (_untwist) return 1;
  // The test k >= 1 keeps a start index of 0 from entering the loop, so such a ribbon counts as
  // untwisted.
  for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib(); ++k)
    if (KROBlendNuplet* n = BlendNuplet(k); n && n->IsTwisted()) return 1;
  return 0;
}

unsigned char KROBlendRib::IsATwist(int, int, KROVertex* vertex) const {
  if (!_untwist) return 0;
  KROBody* body = GetCreationBody();
  const double tolerance = body && body->GetFactory() ? body->GetFactory()->GetResolution() : 0.0;
  return _untwist->IsUnTwist(0, 0, vertex, tolerance);
}

void KROBlendRib::CreateTwistedTrack(KROListPtrKRODomain& domains) {
  if (_untwist) _untwist->CreateTwistedTrack(domains);
}

unsigned char KROBlendRib::UnTwist(KROShell* skin, KROPLXJournalList* journal) {
  if (!_untwist) return 1;
  KROBody* body = GetCreationBody();
  KROGeoFactory* factory = body->GetFactory();
  // The filling faces go into a shell of their own until the skin is
  // disconnected; the shell goes once they have joined the skin.
  KROShell* twistShell = body->CreateShell(3);
  body->AddDomain(twistShell);
  // Declared before the journal and the operator, so it is destroyed after them, on a normal
  // return and on a rethrow alike. Its destructor catches errors because one escaping during
  // unwinding would end the program.
  struct DropShell {
    KROBody* body;
    KROShell* shell;
    ~DropShell() {
      try {
        CleanAndRemove(body, shell, nullptr);
      } catch (const KROErrorThrow& e) {
        KROReportMisuse(e.Get()->CloneSelf());
      }
    }
  } drop{body, twistShell};
  KROFillingFunction fill = nullptr;
  if (KROBlendMacroTool* macro = GetBlendMacroTool(); macro && macro->GetBlendInit())
    fill = macro->GetBlendInit()->GetSkinOptions().GetReconfigFillFunction();
  _untwist->Run(skin, twistShell, fill, journal);
  KROListPtrKROCell faces;
  // The faces are listed before the disconnection because they are the keys by which their
  // replacements are later looked up in the private journal.
  for (int32_t i = 1; i <= skin->GetNbCellUses(); ++i)
    if (KROCell* cell = skin->GetCell(i); cell && cell->GetDimension() == 2) faces.Append(cell);
  KROPLXJournalList privateJournal;
  KROTopologicalOperator op(factory, &privateJournal, body);
  op.SetEdgeReporting(1);
  op.SetFaceReporting(1);
  try {
    op.DisconnectShell(skin, 1, nullptr, nullptr);
  } catch (const KROErrorThrow& e) {
    // The disconnection gives up; the run ends with the body check.
    e.Get()->Flush();
    if (KROFilletTracing())
      KROPLXOutput::_std_out << "Fillet: Internal Error in Disconnect of Twisted Skin KROBlendRib::UnTwist\n";
  }
  ExportUnTwist(skin, twistShell, &privateJournal, &op);
  try {
    UpdateRibbonWithJournal(&privateJournal);
    _untwist->UpdateWithJournal(&privateJournal);
    _untwist->ModifyTwistedRibbonWithIntersectionVertices();
  } catch (const KROErrorThrow&) {
    if (KROFilletTracing())
      KROPLXOutput::_std_out << "Fillet: Internal Error in Update Of Internal Structure du to disconnect\n";
    throw;
  }
  UpdateOfficialJournalWithPrivate(journal, &privateJournal, faces);
  // CreateBlendRibbon raises an error when this gives 0, so a diagnostic other than done stops the
  // whole run.
  return _untwist->GetDiagnostic(0) == KROUnTwistDone ? 1 : 0;
}

void KROBlendRib::ExportUnTwist(KROShell* skin, KROShell* twistShell, KROPLXJournalList* journal,
                                KROTopologicalOperator* op) {
  if (!_untwist) return;
  KROBody* body = GetCreationBody();
  for (int i = 1; i <= static_cast<int>(_untwist->GetTwistCount()); ++i) {
    if (_untwist->GetDiagnostic(i) != KROUnTwistDone) continue;
    KROListPtrKROEdge sides[2];
    for (short j = 0; j <= 1; ++j) {
      KROListPtrKROEdge edges;
      // The status picks the group: 1 goes to the first, -1 to the second, and edges with another
      // status are dropped. The groups must keep the order of the orientations 1 and -1 below.
      const short status = _untwist->GetSplittingEdgesOnRibbon(i, j, edges);
      if (status == 1) sides[0].Append(edges);
      if (status == -1) sides[1].Append(edges);
    }
    KROListPtrKROEdge* groups[2] = {&sides[0], &sides[1]};
    const int16_t orientations[2] = {1, -1};
    const KROListPtrKROEdge keep;
    RemoveBadFaces(body, skin, groups, orientations, sides[1].Size() ? 2 : 1, journal, keep, op, nullptr, 1);
  }
  // Removing a cell shortens the shell, so position 1 is read until nothing is left. The
  // orientation is fetched before the removal and carried over to the skin. Emptying the shell
  // also keeps the fillings out of it when UnTwist drops it.
  while (twistShell && twistShell->GetNbCellUses() > 0) {
    int16_t orientation = 1;
    KROCell* face = twistShell->GetCell(1, &orientation);
    twistShell->RemoveCell(face);
    skin->AddCell(face, orientation);
  }
}

void KROBlendRib::UpdateRibbonWithJournal(KROPLXJournalList* journal) {
  if (!journal) return;
  if (KROFilletTracing()) journal->Dump(KROPLXOutput::_std_out);
  for (int32_t k = GetStartOfRib(); k >= 1 && k <= GetEndOfRib(); ++k)
    if (KROBlendNuplet* n = BlendNuplet(k)) n->UpdateWithJournal(journal);
}

void KROBlendRib::UpdateOfficialJournalWithPrivate(KROPLXJournalList* official, KROPLXJournalList* privateJournal,
                                                   const KROListPtrKROCell& cells) {
  if (!official || !privateJournal) return;
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* cell = cells[i];
    const KROListPtrKROGeometry lasts = privateJournal->FindLasts(cell, 0);
    // A face with no successor, or whose one successor is itself, gets no entry. One other
    // successor is reported as 23, several as 24: a face split in two gives 24 with both pieces.
    if (lasts.Size() == 0 || (lasts.Size() == 1 && lasts[1] == cell)) continue;
    KROListPtrKROGeometry from;
    from.Append(cell);
    official->Report(lasts.Size() == 1 ? 23 : 24, from, lasts);
  }
}
