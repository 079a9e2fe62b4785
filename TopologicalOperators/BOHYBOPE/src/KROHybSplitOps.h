#ifndef KROHybSplitOps_h
#define KROHybSplitOps_h
// The split, trim and disconnection operators (created by the functions of
// KROHybSplit.h).
#include <initializer_list>
#include <utility>
#include <vector>

#include "KROHybBoolean.h"
#include "KROHybSplit.h"
#include "KROHybTools.h"

namespace kro_hyb {

// What the three kinds share: the shells (or wires) of a body cut, touched
// and separated, the result built from kept cells, the cut cells reported.
class HybCut : public KROHybBoolean {
 public:
  // The sides of the pieces are read against the cutting wires (left or
  // right of them) instead of against the other body: a cutting element
  // extended past where the bodies meet has no side against the other
  // body there.
  void SetSidesFromCuttingWires() { _SidesFromCuttingWires = true; }

 protected:
  HybCut(KROGeoFactory* factory, KROPLXJournalList* journal, bool wire);
  bool IsWire() const { return _Wire; }
  void DumpInputs(std::initializer_list<std::pair<const char*, KROBody*>> bodies);
  void Touch(KROBody* body);
  void Cut(KROBody* body);
  int Separate(KROBody* body, short side, short keepUndetermined, KROBody* disconnector, KROListPtrKROCell& kept,
               std::vector<int>& orientations);
  void CleanAfterSeparation(KROBody* body);
  void BuildTarget(const KROListPtrKROCell& cells, const std::vector<int16_t>& orientations);
  void RegisterInputs(std::initializer_list<std::pair<KROBody*, int>> inputs);
  // After a failure: the trace's display, the temporary data cleaned.
  void Fail(std::initializer_list<KROBody*> bodies);
  // The body the sides are read against: the duplicated cutting body when
  // the sides come from it, else none.
  KROBody* SideDisconnector(bool fromCuttingWires) const;
  bool SidesFromCuttingWires() const { return _SidesFromCuttingWires; }

 private:
  bool _Wire;
  bool _SidesFromCuttingWires = false;
};

class HybDisconnect : public HybCut, public KROHybDisconnect {
 public:
  HybDisconnect(KROGeoFactory* factory, KROBody* body, KROBody* second, KROBody* cutting, KROPLXJournalList* journal,
                bool wire);
  // Deleted unrun, the operator takes the cutting element's marks off the
  // body it was to cut.
  ~HybDisconnect() override;
  void Run() override;
  KROBody* GetResult() override { return KROHybOperatorImp::GetResult(); }
  void Select();
  int GetQueryMode() const override { return _QueryMode; }
  void SetQueryMode(int mode) override { _QueryMode = mode ? 1 : 0; }
  int GetCorrespondingSide(KROCell* cell) override;
  int GetCorrespondingPackNumber(KROCell* cell) override;
  KROCell* GetCorrespondingCell(KROCell* cell) override;

 protected:
  void SetInputsToReportChecker() override;

 private:
  KROBody* _BodyToDisconnect;
  KROBody* _DisconnecttingBody;
  KROBody* _CuttingBody;
  KROBody* _SelectedBody = nullptr;
  int _QueryMode = 1;
};

class HybSplit : public HybCut {
 public:
  HybSplit(KROGeoFactory* factory, KROBody* body, short side, KROBody* second, KROBody* cutting,
           KROPLXJournalList* journal, bool wire);
  ~HybSplit() override;
  void Run() override;
  void Select();

 protected:
  void SetInputsToReportChecker() override;

 private:
  KROBody* _BodyToSplit;
  KROBody* _SplittingBody;
  KROBody* _CuttingBody;
  short _Side;
  KROListPtrKROCell _KeptCells;
  std::vector<int> _KeptOrientations;
};

class HybTrim : public HybCut {
 public:
  HybTrim(KROGeoFactory* factory, KROBody* body1, short side1, KROBody* body2, short side2, KROBody* cutting,
          KROPLXJournalList* journal, bool wire);
  ~HybTrim() override;
  void Run() override;
  void Select();

 protected:
  void SetInputsToReportChecker() override;

 private:
  KROBody* _Body1ToCut;
  KROBody* _Body2ToCut;
  KROBody* _CuttingBody;
  short _Side1;
  short _Side2;
  KROListPtrKROCell _KeptCells1;
  KROListPtrKROCell _KeptCells2;
  std::vector<int> _KeptOrientations1;
  std::vector<int> _KeptOrientations2;
};

}  // namespace kro_hyb

#endif
