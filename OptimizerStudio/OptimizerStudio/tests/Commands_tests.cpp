// The computing commands' shared machinery: the preview, the saving chain
// at OK, the undo at Cancel, the choice of one product and the list panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KROCommandHeader.h"
#include "KRODlgWidgets.h"
#include "KRODocumentDialogs.h"
#include "KRODocumentInterfaces.h"
#include "KROIPersistent.h"
#include "KROMeshFixtures.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROOptimizerStudioTrace.h"
#include "KROQTOCommands.h"
#include "KROQTOPartCompCommand.h"
#include "KROQTOUtilities.h"
#include "KROTestTempDir.h"
#include "KROVzmDocument.h"
#include "OptimizerFixtures.h"

namespace {

using kro_test_support::BoxBag;
using Names = std::vector<std::string>;

// A command on one product whose computation makes `results` new vzm
// documents in `folder` and adds the shape "Result" to the chosen
// product's reference, listing the documents as a collection would.
class ProbeCommand : public KROQTOSingleSelCommand {
 public:
  ProbeCommand() : KROQTOSingleSelCommand("ProbeCommand") {}
  // The table at the end copies the agent pointers, so the list agent and the panel's agents must
  // be made before it. The casts bring the handlers, members of this derived class, to the one
  // method type the table accepts.
  void BuildGraph() override {
    panel = new KROQTOListDialog;
    _panelList = panel->_list;
    _panelListAgent = new KRODialogAgent("PanelList");
    _panelListAgent->AcceptOnNotify(_panelList, _panelList->GetListSelectNotification());
    MakePanelAgents(panel);
    typedef KROStateCommandMethod M;
    BuildSingleState({
        {_panelListAgent, false, static_cast<M>(&ProbeCommand::cb_REFSEL)},
        {_okAgent, true, static_cast<M>(&ProbeCommand::cb_OK)},
        {_applyAgent, false, static_cast<M>(&ProbeCommand::cb_APPLY)},
        {_cancelAgent, true, static_cast<M>(&ProbeCommand::cb_CANCEL)},
        {_pickAgent, false, static_cast<M>(&ProbeCommand::cb_SELP)},
    });
  }
  // With no chosen product the loop and both shape branches are skipped, and an empty list is
  // still handed on. The path to the command runs through the product document: the list is set on
  // its workbench first, and TakeResultDocuments() follows.
  void Compute(int mode) override {
    ++computed;
    GetRepFromSelection();
    KROQTOObjectList documents;
    KROPrdProduct* product = GetChosenProducts().empty() ? nullptr : ProductOf(GetChosenProducts()[0]);
    for (int i = 0; product && i < results; ++i) {
      // The computation's number keeps Apply's files apart from OK's within one command: the
      // second computation makes result2_0.vzm and result2_1.vzm.
      const std::string path = folder + "/result" + std::to_string(computed) + "_" + std::to_string(i) + ".vzm";
      KRODocument* d = KRODocument::Create("vzm", KROUnicodeString(path.c_str()));
      static_cast<KROVzmDocument*>(d)->SetBag(BoxBag(0, 0, 0, 1, 1, i + 1));
      // The list gets its entry before the creation reference is released, so the document is not
      // left without a holder in between.
      documents.emplace_back(d);
      d->Release();
    }
    // With documents, the first one is attached as the shape's representation. With results at 0
    // the shape is set directly, which gives the tests a change to the product without a document
    // to save.
    if (product && !documents.empty())
      EXPECT_EQ(ManageRepresentation(product, documents[0].get(), KROUnicodeString("Result"), 0, 0,
                                     BoxBag(0, 0, 0, 2, 2, 2)),
                kManageDone);
    else if (product)
      product->GetReference()->SetShape("Result", BoxBag(0, 0, 0, 2, 2, 2));
    KROPrdDocument* document = KROPrdFindDocument(GetOwnDocument());
    KROIQTOListDocuments_var lists(document->GetWorkbench(KROUnicodeString("OptimizerWorkBench")));
    lists->SetListDocuments(documents);
    TakeResultDocuments();
    // Recorded last, so a test that reads the mode also knows the computation ran to its end.
    // Apply arrives as 0 and OK as 1.
    lastMode = mode;
  }
  // Null for an object that does not answer the product interface; Compute then treats the choice
  // as empty.
  static KROPrdProduct* ProductOf(const KROBaseUnknown_var& object) {
    KROIProduct_var product(object.get());
    return product.IsNull() ? nullptr : product->GetProduct();
  }
  using KROQTOSingleSelCommand::GetRepFromSelection;
  KROQTOListDialog* panel = nullptr;
  int computed = 0, lastMode = -1;
  // Static because the frame creates the command by name: a test has to set these before the
  // object exists, and SetUp puts them back for the next test.
  static int results;
  static std::string folder;

 protected:
  // The destruction is requested, not done at once, so the panel outlives the command until the
  // frame processes its delayed destructions. The null test covers a command whose graph was not
  // built.
  ~ProbeCommand() override {
    if (panel) panel->RequestDelayedDestruction();
  }
};
int ProbeCommand::results = 2;
std::string ProbeCommand::folder;

// The cast to KROCommand* comes before the conversion to void*, so the address stored is that of
// the base part. Whoever turns the void* back into a KROCommand* then gets a valid pointer.
void* MakeProbe(void*) { return static_cast<KROCommand*>(new ProbeCommand); }
// The name must equal the class name given to the "Probe" header in SetUp, which is how
// StartCommand reaches MakeProbe.
KROFillCommandDictionary kro_probe("ProbeCommand", &MakeProbe);

// A product document with A, B and C (boxes, A with the shape "Own"), the
// frame's current document.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.path().empty());
    kro_test_support::UsePrivateSettings(_dir.path());
    ProbeCommand::results = 2;
    ProbeCommand::folder = _dir.path();
    _document = KROPrdDocument::Create("Root", KROUnicodeString("Probe.product"));
    double x = 0;
    for (const char* name : {"A", "B", "C"}) {
      KROPrdProduct* p = _document->GetRootProduct()->AddProduct(nullptr, name, name);
      p->GetReference()->SetShape("Own", BoxBag(0, 0, 0, 1, 1, 1));
      // Nine numbers of an identity rotation, then the translation. With x going 0, 3, 6, the unit
      // boxes span 0 to 1, 3 to 4 and 6 to 7 along x.
      const double at[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, 0};
      p->SetPosition(at);
      x += 3;
    }
    KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
    frame->Reset();
    frame->GetEditor()->SetDocument(_document);
    new KROCommandHeader("Probe", "OptimizerStudio", "ProbeCommand");
  }
  // The frame is reset first, since its editor refers to the document being released. The test for
  // null matters because TearDown also runs when the assertion at the top of SetUp fails, before a
  // document is made.
  void TearDown() override {
    kro_test_support::ResetFrame();
    if (_document) _document->Release();
  }
  KROPrdProduct* Get(const char* name) const { return _document->GetRootProduct()->FindChild(name); }
  void Select(const Names& names) { kro_test_support::SelectProducts(_document->GetRootProduct(), names); }
  // The path is this helper's own reference, released once the pick has been posted.
  void Pick(const char* name) {
    KROPathElement* path = MakePathElement(Get(name));
    KROApplicationFrame::GetFrame()->PostPick(path);
    path->Release();
  }
  // Null when the command does not start, so the tests assert on the result before using it.
  ProbeCommand* Start() {
    return static_cast<ProbeCommand*>(KROApplicationFrame::GetFrame()->StartCommand("Probe"));
  }
  static bool Dirty(const KROBaseUnknown_var& document) { return KROIPersistent_var(document.get())->IsDirty(); }
  KROCommand* Running() const { return KROApplicationFrame::GetFrame()->GetCurrentCommand(); }
  Names Shapes(const char* name) const { return Get(name)->GetReference()->ListShapes(); }

  // A fixture object is made for each test, so each one has its own directory, which lasts until
  // after TearDown.
  kro_test_support::KROTestTempDir _dir{"qto-commands"};
  KROPrdDocument* _document = nullptr;
};

TEST_F(Commands, OneChosenProductFromTheSelectionAndFromPicks) {
  // Activation keeps every selected product; the line shows the first.
  Select({"B", "A", "C"});
  ProbeCommand* c = Start();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetChosenProducts().size(), 3u);
  // The list follows the order of selection, B before A, not the order of the products in the
  // tree.
  EXPECT_EQ(c->panel->_list->GetColumnItem(0, 0), "B");
  EXPECT_EQ(c->panel->_list->GetSelect(), std::vector<int>{0});
  EXPECT_EQ(c->GetResourceFilename(0), "KROQTOSingleSelCommand");
  EXPECT_EQ(c->GetResourceFilename(1), "KROQTOSaveCommand");
  // The representation bags all three, each in the root's frame.
  c->GetRepFromSelection();
  ASSERT_NE(c->GetSelectionRep(), nullptr);
  EXPECT_EQ(c->GetSelectionRep()->GetChildCount(), 3);
  double low[3], high[3];
  ASSERT_TRUE(KROQTORepBox(*c->GetSelectionRep(), low, high));
  EXPECT_EQ(low[0], 0.0);
  // From A's near side at 0 to C's far side at 6 + 1.
  EXPECT_EQ(high[0], 7.0);
  // Picking a chosen product empties the choice; picking another makes it
  // the only one.
  Pick("C");
  // All three products go, not just C: a pick on any chosen product clears the whole choice.
  EXPECT_TRUE(c->GetChosenProducts().empty());
  Pick("C");
  ASSERT_EQ(c->GetChosenProducts().size(), 1u);
  EXPECT_EQ(c->panel->_list->GetColumnItem(0, 0), "C");
  c->GetRepFromSelection();
  ASSERT_TRUE(KROQTORepBox(*c->GetSelectionRep(), low, high));
  EXPECT_EQ(low[0], 6.0);
  // The chosen product is the current selection, by its path from the root.
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  // The set counts its elements from 1, so GetElement(1) is its single entry.
  ASSERT_EQ(cso->GetSize(), 1);
  EXPECT_EQ(static_cast<KROPrdProduct*>(cso->GetElement(1)->GetLeaf()), Get("C"));
  Pick("C");
  EXPECT_TRUE(c->GetChosenProducts().empty());
  EXPECT_EQ(cso->GetSize(), 0);
  c->GetRepFromSelection();
  // An empty choice gives no representation at all, not an empty bag.
  EXPECT_EQ(c->GetSelectionRep(), nullptr);
  // Two clicks on the line: picking off (picks ignored), then on again.
  c->panel->_list->UserSelectLine(0);
  EXPECT_FALSE(c->IsPicking());
  Pick("A");
  EXPECT_TRUE(c->GetChosenProducts().empty());
  c->panel->_list->UserSelectLine(0);
  EXPECT_TRUE(c->IsPicking());
  Pick("A");
  EXPECT_EQ(c->GetChosenProducts().size(), 1u);
}

TEST_F(Commands, TheListPanelsWidgets) {
  // Nothing is selected here: the panel and its widgets are built with the command, whatever the
  // choice.
  ProbeCommand* c = Start();
  ASSERT_NE(c, nullptr);
  KROQTOListDialog* panel = c->panel;
  EXPECT_STREQ(panel->GetName(), "KROQTOListDialog");
  EXPECT_EQ(panel->GetStyle(), 0x1040401);
  EXPECT_EQ(panel->FindChild("Frame001"), panel->_frame);
  EXPECT_EQ(panel->_frame->FindChild("Editor002"), panel->_editor);
  EXPECT_EQ(panel->_frame->FindChild("SelectorList003"), panel->_list);
  EXPECT_EQ(panel->_editor->GetVisibleTextWidth(), 30);
  EXPECT_EQ(panel->GetResourceFilename(0), "KROQTOListDialog");
}

TEST_F(Commands, ApplyPreviewsOkSavesEachDirtyResultInTurn) {
  Select({"A"});
  ProbeCommand* c = Start();
  ASSERT_NE(c, nullptr);
  KROVMKPreview* preview = c->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->IsVisible());
  // Apply with no documents leaves the preview as it was.
  ProbeCommand::results = 0;
  c->panel->Notify(c->panel->GetDiaAPPLYNotification());
  EXPECT_FALSE(preview->IsVisible());
  ProbeCommand::results = 2;
  c->panel->Notify(c->panel->GetDiaAPPLYNotification());
  EXPECT_EQ(c->lastMode, 0);
  EXPECT_TRUE(preview->IsVisible());
  // Both documents of this computation are shown. The Apply before it made none and left no trace
  // in the model or in the reframe count.
  EXPECT_EQ(preview->GetModel().size(), 2u);
  EXPECT_EQ(preview->GetReframeCount(), 1);
  preview->UserClose();
  EXPECT_FALSE(preview->IsVisible());

  // OK: only the last computation's documents are offered, one box at a time.
  c->panel->Notify(c->panel->GetDiaOKNotification());
  // OK computes again before saving, so this is the third computation and its files are
  // result3_0.vzm and result3_1.vzm.
  EXPECT_EQ(c->lastMode, 1);
  // Copied by value on purpose: results[1] is still examined after the last save has ended the
  // command.
  const KROQTOObjectList results = c->GetResultDocuments();
  ASSERT_EQ(results.size(), 2u);
  KROSaveBox* box = c->GetSaveBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetDocument(), results[0].get());
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  EXPECT_EQ(editor->GetDocument(), results[0].get());
  // The document shown answers the frame's editor; the others none.
  KROIEditor_var shown(results[0].get());
  ASSERT_FALSE(shown.IsNull());
  ASSERT_NE(editor->GetComponent(), nullptr);
  EXPECT_EQ(shown->GetEditor(), editor->GetComponent());
  EXPECT_FALSE(KROIHideShow_var(shown->GetEditor()).IsNull());
  // The answer follows what the frame's editor shows, so neither the waiting second result nor the
  // product document has an editor during the save.
  EXPECT_EQ(KROIEditor_var(results[1].get())->GetEditor(), nullptr);
  EXPECT_EQ(KROIEditor_var(static_cast<KROBaseUnknown*>(_document))->GetEditor(), nullptr);
  // OK's result replaced Apply's as the shape "Result": only OK's first
  // document is saved with the product document.
  ASSERT_EQ(_document->GetDocumentsToSave().size(), 1u);
  EXPECT_EQ(static_cast<KROBaseUnknown*>(_document->GetDocumentsToSave()[0]), results[0].get());
  // A cancelled box asks; "no" opens the same document's box again.
  box->UserCancel();
  KRODlgNotify* question = c->GetCancelSavingBox();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->IsVisible());
  // While the question is open there is no save box. The earlier box pointer is not used again
  // from here on; each step asks the command for the current box.
  EXPECT_EQ(c->GetSaveBox(), nullptr);
  question->Notify(question->GetNotifyNoNotification());
  EXPECT_FALSE(question->IsVisible());
  ASSERT_NE(c->GetSaveBox(), nullptr);
  EXPECT_EQ(c->GetSaveBox()->GetDocument(), results[0].get());
  // A successful save moves the chain on by itself, which is why the next lines already find the
  // box of the second document.
  EXPECT_EQ(c->GetSaveBox()->UserSave(), S_OK);
  EXPECT_FALSE(Dirty(results[0]));
  ASSERT_NE(c->GetSaveBox(), nullptr);
  EXPECT_EQ(c->GetSaveBox()->GetDocument(), results[1].get());
  EXPECT_EQ(c->GetSaveBox()->UserSave(), S_OK);
  // All saved: the command ends with its own document current and its
  // changes kept.
  EXPECT_EQ(Running(), nullptr);
  EXPECT_FALSE(Dirty(results[1]));
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetEditor()->GetDocument(), _document);
  EXPECT_EQ(Shapes("A"), (Names{"Own", "Result"}));
}

TEST_F(Commands, StoppingTheSavingOrCancellingUndoesTheChanges) {
  struct Case {
    const char* how;
  } cases[] = {{"cancel after apply"}, {"stop saving"}, {"cancel while saving"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    // Each case starts from the same product, with "Own" set afresh, because the three share one
    // fixture and one document.
    Get("A")->GetReference()->SetShape("Own", BoxBag(0, 0, 0, 1, 1, 1));
    Select({"A"});
    ProbeCommand* c = Start();
    ASSERT_NE(c, nullptr);
    c->panel->Notify(c->panel->GetDiaAPPLYNotification());
    EXPECT_EQ(Shapes("A"), (Names{"Own", "Result"}));
    // The product document would save the result with itself.
    ASSERT_EQ(_document->GetDocumentsToSave().size(), 1u);
    EXPECT_EQ(static_cast<KROBaseUnknown*>(_document->GetDocumentsToSave()[0]), c->GetResultDocuments()[0].get());
    // A std::string, so that the comparisons below look at the text and not at addresses.
    const std::string how = k.how;
    if (how == "cancel after apply") {
      c->panel->Notify(c->panel->GetDiaCANCELNotification());
    } else {
      c->panel->Notify(c->panel->GetDiaOKNotification());
      ASSERT_NE(c->GetSaveBox(), nullptr);
      if (how == "stop saving") {
        c->GetSaveBox()->UserCancel();
        // "Yes" confirms that the saving stops and leads to the same undo as Cancel, whereas "no"
        // in the test above reopens the box.
        c->GetCancelSavingBox()->Notify(c->GetCancelSavingBox()->GetNotifyYesNotification());
      } else {
        // The panel still takes Cancel while a save box is open. OK's computation has by then
        // replaced Apply's, and the undo has to go back past both.
        c->panel->Notify(c->panel->GetDiaCANCELNotification());
      }
    }
    EXPECT_EQ(Running(), nullptr);
    EXPECT_EQ(Shapes("A"), (Names{"Own"}));
    // The active shape must return as well as the list: removing "Result" alone could leave the
    // product pointing at a shape it no longer has.
    EXPECT_EQ(Get("A")->GetReference()->GetActiveShape(), "Own");
    EXPECT_TRUE(_document->GetDocumentsToSave().empty());  // the result given up
    // Destroys the ended command's panel now, so that the next case starts without one waiting.
    KROApplicationFrame::GetFrame()->ProcessDelayedDestructions();
  }
}

TEST_F(Commands, ResultsNotDirtyAreNeverOffered) {
  Select({"A"});
  // Compute then takes its branch without documents. OK has nothing to offer, so the command ends
  // at once, without a save box, and keeps the new shape.
  ProbeCommand::results = 0;  // only the shape changes
  ProbeCommand* c = Start();
  ASSERT_NE(c, nullptr);
  c->panel->Notify(c->panel->GetDiaOKNotification());
  EXPECT_EQ(Running(), nullptr);
  EXPECT_EQ(Shapes("A"), (Names{"Own", "Result"}));
}

// The double viewer writes its life's three lines to the module trace only
// while the trace is on.
TEST_F(Commands, TheDoubleViewerTracesItsLifeOnlyWithTheTraceOn) {
  KROTrace* trace = KROOptimizerStudioTrace();
  ASSERT_NE(trace, nullptr);
  EXPECT_STREQ(trace->GetName(), "KROKROOptimizerStudioTrace");
  // The trace is shared by the whole module, so the level found here is put back at the end. The
  // loop uses EXPECT and not ASSERT, so a mismatch does not skip that step.
  const int former = trace->GetLevel();
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  for (int level : {0, 1}) {
    trace->SetActivation(level);
    ::testing::internal::CaptureStderr();
    KROQTODoubleViewer* viewer = new KROQTODoubleViewer(frame->GetMainWindow());
    // The request alone does not destroy the viewer; the two destructor lines are written during
    // ProcessDelayedDestructions(), which must run before the capture is read.
    viewer->RequestDelayedDestruction();
    frame->ProcessDelayedDestructions();
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The whole captured text is compared, so the order of the three lines counts, and any other
    // output to stderr in between fails the test at either level.
    EXPECT_EQ(written, level ? "KROQTODoubleViewer - Constructor\nKROQTODoubleViewer - Destructor\n"
                               "KROQTODoubleViewer - Destructor-out\n"
                             : "")
        << "level " << level;
  }
  trace->SetActivation(former);
}

}  // namespace
