// The optimizer as scripts call it (a product document's workbench object
// "OptimizerWorkBench" and its collections) and as the frame's commands do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "KRO3DBoundingBoxRender.h"
#include "KRO3DCustomRep.h"
#include "KRO3DMAPDocument.h"
#include "KROFrmLayout.h"
#include "KROI3DGeoVisu.h"
#include "KROManipulator.h"
#include "KROApplicationFrame.h"
#include "KROAutomation.h"
#include "KROCommandHeader.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KRODocumentDialogs.h"
#include "KROIPersistent.h"
#include "KROMeshFixtures.h"
#include "KROPrdDocument.h"
#include "KROPathElement.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KRO3DLodRep.h"
#include "NOVRASweptVolumesImpl.h"
#include "KRO3DViewer.h"
#include "KROQTOOffsetCommand.h"
#include "KROQTOPartCompCommand.h"
#include "KROQTOSweptVolumeCommand.h"
#include "KROQTOQueryNeighbourCommand.h"
#include "KROQTOShapeCommands.h"
#include "KROQZFFreeSpaceCommand.h"
#include "KROSurfacicRep.h"
#include "KROVXLInterfaces.h"
#include "KROVzmDocument.h"
#include "NOVRAOptimizerWorkBenchImpl.h"
#include "NOVRAQTOOffsetsImpl.h"
#include "KROQTOProgress.h"
#include "KROQTOUtilities.h"
#include "KROQTOCompute.h"
#include "KROQTOWorkbench.h"
#include "KROSettingRepository.h"
#include "KROSiIn3DMap.h"
#include "KROTestTempDir.h"
#include "KROTie.h"
#include "KROVzmFile.h"
#include "NOVRASpaceTools.h"
#include "OptimizerFixtures.h"

namespace {

using kro_test_support::BoxBag;
using Names = std::vector<std::string>;

// A product of the root with the box [0,x]x[0,y]x[0,z] as its shape.
KROPrdProduct* BoxProduct(KROPrdProduct* root, const char* name, double x, double y, double z) {
  KROPrdProduct* p = root->AddProduct(nullptr, name, name);
  p->GetReference()->SetShape("Default", BoxBag(0, 0, 0, x, y, z));
  return p;
}

// A product document and its optimizer workbench object as a script sees
// them.
class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.path().empty());
    kro_test_support::UsePrivateSettings(_dir.path());
    setenv("QBL_ZRT_TMP", _dir.path().c_str(), 1);
    NOVRADocument_var document(_document);
    ASSERT_FALSE(document.IsNull());
    KROBaseUnknown* workbench = nullptr;
    ASSERT_EQ(document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), workbench), S_OK);
    _workbench = KROAdopt(workbench);
    _optimizer = _workbench;
    ASSERT_FALSE(_optimizer.IsNull());
  }
  void TearDown() override {
    _optimizer.Reset();
    _workbench.Reset();
    _document->Release();
    KROQTOMapCache::Clean();
    KROSettingRepository::ResetAll();
    for (const char* v : {"KROPLT_SETTINGS_DIR", "KROPLT_CACHE_DIR", "QBL_ZRT_TMP", "KROPLT_SPATIALMAP_MAX_CELLS"})
      unsetenv(v);
  }
  KROPrdProduct* Root() const { return _document->GetRootProduct(); }
  KROPrdProduct* Get(const char* name) const { return Root()->FindChild(name); }
  // The cells of a 3dmap document's map.
  static uint64_t Cells(const KROBaseUnknown_var& document) {
    const KROSiIn3DMap* map = static_cast<KRO3DMAPDocument*>(document->GetImpl(0))->GetMap();
    return map ? map->GetCellCount() : 0;
  }
  static KROVariant Array(const std::vector<KROBaseUnknown*>& objects) {
    KROVariant array;
    EXPECT_EQ(BuildSafeArrayVariant(objects.data(), static_cast<int>(objects.size()), array), S_OK);
    return array;
  }
  // The workbench object's result documents.
  KROQTOObjectList Results() const {
    KROIQTOListDocuments_var lists(_workbench);
    KROQTOObjectList documents;
    lists->GetListDocuments(documents);
    return documents;
  }
  Names Found() const {
    KROIQTOListProducts_var lists(_workbench);
    KROQTOObjectList found;
    lists->GetListProducts(found);
    Names names;
    for (const auto& p : found) names.push_back(static_cast<KROPrdProduct*>(p->GetImpl(0))->GetName());
    return names;
  }

  kro_test_support::KROTestTempDir _dir{"scripts"};
  KROPrdDocument* _document = KROPrdDocument::Create("Assembly", KROUnicodeString("Assembly.prd"));
  KROBaseUnknown_var _workbench;
  KROHandle<NOVRAOptimizerWorkBench> _optimizer;
};

// C at the origin, N1 at x = 1.3, N2 at x = -1.8, N3 at x = 3, N4 at
// (0.5, 0.5, 0), all placing one unit-cube vzm file, and P without one.
class ScriptNeighbours : public Script {
 protected:
  void SetUp() override {
    Script::SetUp();
    kro_test_support::AddNeighbourProducts(Root(), _dir.File("cube.vzm"));
  }
};

// A = [-8,-4]x[-2,2]x[-2,2], the hollow B, D = [20,22]^3 and P without
// representation, in the region [-10,10]^3.
class ScriptFreeSpace : public Script {
 protected:
  void SetUp() override {
    Script::SetUp();
    Root()->AddProduct(nullptr, "A", "A")->GetReference()->SetShape("Default", BoxBag(-8, -2, -2, -4, 2, 2));
    Root()->AddProduct(nullptr, "B", "B")->GetReference()->SetShape("Default", kro_test_support::HollowBag());
    Root()->AddProduct(nullptr, "D", "D")->GetReference()->SetShape("Default", BoxBag(20, 20, 20, 22, 22, 22));
    Root()->AddProduct(nullptr, "P", "P");
    NOVRAFreeSpaces* spaces = nullptr;
    ASSERT_EQ(_optimizer->get_FreeSpaces(spaces), S_OK);
    _spaces = KROAdopt(spaces);
  }
  void TearDown() override {
    _spaces.Reset();
    Script::TearDown();
  }
  KROHandle<NOVRAFreeSpaces> _spaces;
};

struct Item {
  NOVRAFreeSpace* p = nullptr;
  ~Item() {
    if (p) p->Release();
  }
};

}  // namespace

TEST_F(ScriptNeighbours, QueryThroughTheWorkbenchObject) {
  const struct {
    double clearance;
    int mode;
    Names expected;
  } cases[] = {
      {0.0, 1, {"N4"}}, {0.5, 1, {"N1", "N4"}}, {1.0, 1, {"N1", "N2", "N4"}}, {1.0, 2, {"C", "N1", "N2", "N4"}},
      {1.0, 3, {"N3"}},
  };
  // Objects that are no products are skipped.
  const KROVariant chosen = Array({Get("C"), _document});
  for (const auto& c : cases) {
    int32_t count = -1;
    ASSERT_EQ(_optimizer->QueryNeighbours(0.1, c.clearance, chosen, c.mode, count), S_OK);
    EXPECT_EQ(Found(), c.expected) << c.clearance << " mode " << c.mode;
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size()));
  }
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);
  KROIQTOListProducts_var lists(_workbench);
  KROQTOObjectList sel;
  lists->GetListProductsSEL(sel);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0]->GetImpl(0), static_cast<KROBaseUnknown*>(Get("C")));

  KROUnicodeString name;
  EXPECT_EQ(_optimizer->get_Name(name), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "OptimizerWorkBench");
  KROBaseUnknown* parent = nullptr;
  ASSERT_EQ(_optimizer->get_Parent(parent), S_OK);
  EXPECT_EQ(parent, static_cast<KROBaseUnknown*>(_document));
  parent->Release();
}

TEST_F(ScriptNeighbours, AScriptAlwaysComputesACommandReusesItsResult) {
  const KROVariant chosen = Array({Get("C")});
  int32_t count = 0;
  ASSERT_EQ(_optimizer->QueryNeighbours(0.1, 1.0, chosen, 1, count), S_OK);
  KROQTOMapCache::Clean();
  // A script's call computes again (the map is rebuilt)...
  ASSERT_EQ(_optimizer->QueryNeighbours(0.1, 1.0, chosen, 1, count), S_OK);
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);
  {
    KROQTOComputeRequest command(1);
    ASSERT_EQ(_optimizer->QueryNeighbours(0.1, 1.0, chosen, 1, count), S_OK);
    KROQTOMapCache::Clean();
    // ...a command's unchanged call answers the former result.
    ASSERT_EQ(_optimizer->QueryNeighbours(0.1, 1.0, chosen, 1, count), S_OK);
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(KROQTOMapCache::GetElementCount(), 0);
  EXPECT_EQ(Found(), (Names{"N1", "N2", "N4"}));
}

TEST_F(ScriptNeighbours, CallsAreJournaledOnceAndEveryCollectionIsThere) {
  KROIExecLogEnv::ClearJournal();
  KROIExecLogEnv::SetLogOn(1);
  int32_t count = 0;
  EXPECT_EQ(_optimizer->QueryNeighbours(0.1, 0.0, Array({Get("C")}), 1, count), S_OK);
  NOVRASweptVolumes* sweeps = nullptr;
  EXPECT_EQ(_optimizer->get_SweptVolumes(sweeps), S_OK);
  ASSERT_NE(sweeps, nullptr);
  sweeps->Release();
  KROIExecLogEnv::SetLogOn(0);
  EXPECT_EQ(KROIExecLogEnv::GetJournal(), (std::vector<std::string>{"NOVRAOptimizerWorkBench#6",
                                                                    "NOVRAOptimizerWorkBench#12"}));
  KROIExecLogEnv::ClearJournal();
  // Bad sizes are refused as the C++ entry point refuses them.
  EXPECT_EQ(_optimizer->QueryNeighbours(0.0, 0.0, Array({Get("C")}), 1, count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
}

TEST_F(ScriptNeighbours, AWorkbenchObjectOutlivingItsDocumentFindsNothing) {
  KROPrdDocument* document = _document;
  _document = KROPrdDocument::Create("Other", KROUnicodeString("Other.prd"));
  document->Release();  // the last reference: the document dies
  int32_t count = -1;
  EXPECT_EQ(_optimizer->QueryNeighbours(0.1, 0.0, KROVariant(), 1, count), E_FAIL);
  EXPECT_EQ(count, 0);
  KROBaseUnknown* parent = nullptr;
  EXPECT_EQ(_optimizer->get_Parent(parent), E_FAIL);
}

TEST_F(ScriptFreeSpace, AroundAnyAndAroundProductsGiveTheClosedFormCounts) {
  const KROUnicodeString name("FreeSpace");
  EXPECT_TRUE(Results().empty());
  Item first, second;
  ASSERT_EQ(_spaces->AddAroundAny(1.0, -10, 10, -10, 10, -10, 10, name, 1, KROVariant(), first.p), S_OK);
  ASSERT_NE(first.p, nullptr);
  KROQTOObjectList results = Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Cells(results[0]), 7488u);
  // A script names its products; only A: 8000 - 64.
  ASSERT_EQ(_spaces->AddAroundProducts(1.0, -10, 10, -10, 10, -10, 10, name, 1, KROVariant(), Array({Get("A")}),
                                       second.p),
            S_OK);
  EXPECT_EQ(first.p, second.p);  // one item per workbench object
  EXPECT_EQ(Cells(Results()[0]), 7936u);
  // A command's call takes the products the command chose, not the array.
  KROIQTOListProducts_var lists(_workbench);
  lists->SetListProducts({KROBaseUnknown_var(Get("A")), KROBaseUnknown_var(Get("B"))});
  {
    KROQTOComputeRequest command(1);
    Item fourth;
    ASSERT_EQ(_spaces->AddAroundProducts(1.0, -10, 10, -10, 10, -10, 10, name, 2, KROVariant(), Array({}),
                                         fourth.p),
              S_OK);
  }
  EXPECT_EQ(Cells(Results()[0]), 7424u);  // type 2: B's cavity left out
  // One shape of that name on the root, the last document listed.
  EXPECT_EQ(Root()->GetReference()->ListShapes(), (Names{"FreeSpace"}));
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_NE(Results()[0].get(), results[0].get());

  int32_t count = 0;
  KROBaseUnknown* enumerator = reinterpret_cast<KROBaseUnknown*>(this);
  EXPECT_EQ(_spaces->get_Count(count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(_spaces->get__NewEnum(enumerator), S_OK);
  EXPECT_EQ(enumerator, nullptr);
  KROUnicodeString spacesName;
  EXPECT_EQ(_spaces->get_Name(spacesName), S_OK);
  EXPECT_EQ(spacesName.ConvertToUTF8(), "FreeSpaces");
}

TEST_F(ScriptFreeSpace, FailuresAnswerTheirStatusAndKeepTheResults) {
  const KROUnicodeString name("FreeSpace");
  Item done;
  ASSERT_EQ(_spaces->AddAroundAny(1.0, -10, 10, -10, 10, -10, 10, name, 1, KROVariant(), done.p), S_OK);
  const KROQTOObjectList before = Results();
  const struct {
    double accuracy;
    double x0;
    HRESULT expected;
  } cases[] = {{0.0, -10, E_INVALIDARG}, {1e-4, -10, E_OUTOFMEMORY}, {1.0, 100, E_FAIL}};
  for (const auto& c : cases) {
    Item item;
    EXPECT_EQ(_spaces->AddAroundAny(c.accuracy, c.x0, c.x0 + 20, -10, 10, -10, 10, name, 1, KROVariant(), item.p),
              c.expected)
        << c.accuracy;
    EXPECT_EQ(item.p, nullptr);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].get(), before[0].get());
  }
  // A script's empty array: nothing to voxelise.
  Item none;
  EXPECT_EQ(_spaces->AddAroundProducts(1.0, -10, 10, -10, 10, -10, 10, name, 1, KROVariant(), Array({}), none.p),
            E_FAIL);
  EXPECT_EQ(Results()[0].get(), before[0].get());
}

namespace {

// The frame with a main window, the fixture's document current and the
// optimizer's headers known.
template <class Assembly>
class InFrame : public Assembly {
 protected:
  void SetUp() override {
    Assembly::SetUp();
    KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
    frame->Reset();
    frame->SetMainWindowAvailable(true);
    frame->GetEditor()->SetDocument(this->_document);
    new KROCommandHeader("Query3dmapN", "OptimizerStudio", "KROQTOQueryNeighbourCommand");
    new KROCommandHeader("FreeSpaceN", "OptimizerStudio", "KROQZFFreeSpaceCommand");
  }
  void TearDown() override {
    kro_test_support::ResetFrame();
    Assembly::TearDown();
  }
  template <class C>
  C* Start(const char* header) {
    KROCommand* c = KROApplicationFrame::GetFrame()->StartCommand(header);
    EXPECT_NE(c, nullptr) << header;
    return static_cast<C*>(c);
  }
  template <class W>
  static W* Widget(KRODialog* panel, const char* name) {
    KRODialog* w = panel->FindChild(name);
    EXPECT_NE(w, nullptr) << name;
    return static_cast<W*>(w);
  }
};

// C selected.
class QueryCommand : public InFrame<ScriptNeighbours> {
 protected:
  void SetUp() override {
    InFrame<ScriptNeighbours>::SetUp();
    Select({"C"});
  }
  void Select(const Names& names) { kro_test_support::SelectProducts(Root(), names); }
  static Names Selected() {
    Names names;
    KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
    for (int i = 1; i <= cso->GetSize(); ++i)
      names.push_back(static_cast<KROPrdProduct*>(cso->GetElement(i)->GetLeaf())->GetName());
    return names;
  }
  static Names Listed(KRODlgMultiList* list) {
    Names names;
    for (int i = 0; i < list->GetLineCount(); ++i) names.push_back(list->GetColumnItem(0, i));
    return names;
  }
  KROQTOQueryNeighbourCommand* Start() { return InFrame::Start<KROQTOQueryNeighbourCommand>("Query3dmapN"); }
};

using FreeSpaceCommand = InFrame<ScriptFreeSpace>;

}  // namespace

TEST_F(QueryCommand, ApplyListsTheNeighboursAndOKSelectsThem) {
  KROQTOQueryNeighbourCommand* command = Start();
  ASSERT_NE(command, nullptr);
  KROQTONeighbourQueryDialog* panel = command->GetPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsVisible());
  // C taken from the selection, which is emptied; the defaults shown.
  EXPECT_TRUE(Selected().empty());
  ASSERT_EQ(command->GetChosenProducts().size(), 1u);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor007")->GetValue(), 20.0);
  EXPECT_EQ(Widget<KRODlgRadioButton>(panel, "RadioButton011")->GetState(), KROStateSet);
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);

  Widget<KROCkeUnitFrame>(panel, "Editor005")->UserSetText("1");
  Widget<KROCkeUnitFrame>(panel, "Editor007")->UserSetText("0.1");
  Widget<KRODlgRadioButton>(panel, "RadioButton010")->UserSelect();
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(Listed(Widget<KRODlgMultiList>(panel, "MultiList014")), (Names{"N1", "N2", "N4"}));
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);  // until the next change
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 1);

  // The memory panel shows the cache's size; resetting empties it.
  Widget<KRODlgPushButton>(panel, "PushButton008")->UserPush();
  KROQTOMemoryCacheDialog* memory = command->GetMemoryPanel();
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(memory->IsVisible());
  KRODlgLabel* size = Widget<KRODlgLabel>(memory, "T123456789012345");
  EXPECT_NE(std::string(size->GetTitle()), "          0.000");
  Widget<KRODlgPushButton>(memory, "PushButton012")->UserPush();
  EXPECT_EQ(std::string(size->GetTitle()), "          0.000");
  memory->Notify(memory->GetDiaCANCELNotification());
  EXPECT_FALSE(memory->IsVisible());

  panel->Notify(panel->GetDiaOKNotification());
  EXPECT_EQ(Selected(), (Names{"N1", "N2", "N4"}));
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);  // ended
  // The inputs are kept for the next command.
  float clearance = 0, accuracy = 0;
  int type = 0;
  GetValFromSettings("Query_clearance", &clearance, 0);
  GetValFromSettings("Query_accuracy", &accuracy, 0);
  GetValFromSettings("Query_type", &type, 0);
  EXPECT_EQ(clearance, 1.0f);
  EXPECT_EQ(accuracy, 0.1f);
  EXPECT_EQ(type, 1);
}

TEST_F(QueryCommand, RefusedEntriesPicksAndCancel) {
  KROQTOQueryNeighbourCommand* command = Start();
  ASSERT_NE(command, nullptr);
  KROQTONeighbourQueryDialog* panel = command->GetPanel();
  KROCkeUnitFrame* clearance = Widget<KROCkeUnitFrame>(panel, "Editor005");
  KROCkeUnitFrame* accuracy = Widget<KROCkeUnitFrame>(panel, "Editor007");
  // Bad values are replaced by the former ones.
  for (const char* typed : {"-1", "abc"}) {
    clearance->UserSetText(typed);
    EXPECT_EQ(clearance->GetValue(), 0.0) << typed;
  }
  for (const char* typed : {"0", "-0.5", "x"}) {
    accuracy->UserSetText(typed);
    EXPECT_EQ(accuracy->GetValue(), 20.0) << typed;
  }
  EXPECT_EQ(command->GetAccuracy(), 20.0f);

  // Picking C again removes it (Apply and OK off), picking N3 adds it.
  KROPathElement* c = MakePathElement(Get("C"));
  EXPECT_TRUE(KROApplicationFrame::GetFrame()->PostPick(c));
  c->Release();
  EXPECT_TRUE(command->GetChosenProducts().empty());
  EXPECT_EQ(panel->GetOKSensitivity(), KROSensitivityOff);
  // With picking switched off by a click on the list line, picks are ignored.
  Widget<KRODlgSelectorList>(panel, "SelectorList003")->UserSelectLine(0);
  EXPECT_FALSE(command->IsPicking());
  KROPathElement* n3 = MakePathElement(Get("N3"));
  KROApplicationFrame::GetFrame()->PostPick(n3);
  EXPECT_TRUE(command->GetChosenProducts().empty());
  Widget<KRODlgSelectorList>(panel, "SelectorList003")->UserSelectLine(0);
  KROApplicationFrame::GetFrame()->PostPick(n3);
  n3->Release();
  ASSERT_EQ(command->GetChosenProducts().size(), 1u);
  EXPECT_EQ(panel->GetOKSensitivity(), KROSensitivityOn);
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetEditor()->GetHSO()->GetSize(), 1);

  // Cancel ends the command and selects nothing.
  panel->Notify(panel->GetDiaCANCELNotification());
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(KROQTOMapCache::GetBuiltCount(), 0);  // nothing computed
}

TEST_F(FreeSpaceCommand, ThePanelsBoxAndTheComputationOfEveryProduct) {
  auto* command = Start<KROQZFFreeSpaceCommand>("FreeSpaceN");
  ASSERT_NE(command, nullptr);
  KROQZFFreeSpaceDialog* panel = command->GetPanel();
  ASSERT_NE(panel, nullptr);
  // Defaults: name, type 1, accuracy 10, the box [-10,10]^3 of 3^3 cells.
  EXPECT_EQ(std::string(Widget<KRODlgEditor>(panel, "Editor025")->GetText()), "FreeSpace");
  EXPECT_EQ(Widget<KRODlgRadioButton>(panel, "RadioButton008")->GetState(), KROStateSet);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor006")->GetValue(), 10.0);
  EXPECT_EQ(command->GetBoxRep()->GetSizeText(), " 102 bytes ");
  Widget<KROCkeUnitFrame>(panel, "Editor006")->UserSetText("4");
  EXPECT_EQ(command->GetBoxRep()->GetSizeText(), " 126 bytes ");
  Widget<KROCkeUnitFrame>(panel, "Editor006")->UserSetText("0");  // refused
  EXPECT_EQ(command->GetAccuracy(), 4.0f);

  // Bounds typed out of order are put in order, in the editors and the box.
  Widget<KROCkeUnitFrame>(panel, "Editor013")->UserSetText("5");
  Widget<KROCkeUnitFrame>(panel, "Editor019")->UserSetText("2");
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor013")->GetValue(), 2.0);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor019")->GetValue(), 5.0);
  double box[12];
  command->GetBoxRep()->GetBox(box);
  EXPECT_EQ(box[0], 2.0);
  EXPECT_EQ(box[3], 3.0);
  // The size text is a text annotation at the box corner, in a custom
  // representation after the box's mesh.
  KROSiFreeSpaceBox* boxRep = command->GetBoxRep();
  ASSERT_EQ(boxRep->GetRep()->GetChildCount(), 2);
  const auto* custom = dynamic_cast<const KRO3DCustomRep*>(boxRep->GetRep()->GetChild(1));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->GetGraphicAttributeSet(), KROGraphicAttributeSet(0xF6014000u, 0xFFu));
  ASSERT_EQ(custom->GetGPCount(), 1);
  const auto* text = dynamic_cast<const KRO3DAnnotationTextGP*>(custom->GetGP(0));
  ASSERT_NE(text, nullptr);
  float at[3];
  text->GetPosition(at);
  EXPECT_EQ((std::vector<float>(at, at + 3)), (std::vector<float>{2, -10, -10}));
  EXPECT_EQ(text->GetAnchor(), 3);
  // The user drags the box: a move by (-3.23456, 0, 0), then the far x face
  // pulled in by 0.5. The editors show the bounds rounded to
  // three decimals; the box keeps them whole, as the bounding-box render
  // reads them off its rep.
  const double motion[3] = {-3.23456, 0, 0};
  ASSERT_EQ(boxRep->UserTranslate(motion), S_OK);
  ASSERT_EQ(boxRep->UserMoveFace(1, -0.5), S_OK);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor013")->GetValue(), -1.235);
  EXPECT_NEAR(Widget<KROCkeUnitFrame>(panel, "Editor019")->GetValue(), 1.265, 1e-12);
  // (The box's mesh: the annotation's anchor is single precision.)
  KRO3DBoundingBoxRender render(KROSupport(100, 100));
  render.Draw(*boxRep->GetRep()->GetChild(0));
  KROMathBox read;
  render.GetBoundingBox(read);
  EXPECT_NEAR(read.GetMin(0), -1.23456, 1e-12);
  EXPECT_NEAR(read.GetMax(0), 1.26544, 1e-12);
  EXPECT_EQ(read.GetMin(1), -10.0);
  EXPECT_EQ(read.GetMax(2), 10.0);
  // The annotation followed the corner, with the size of the dragged box at
  // accuracy 4: counts 1, 6 and 6 give 36 / 8 + 99.
  EXPECT_EQ(boxRep->GetSizeText(), " 103 bytes ");
  ASSERT_EQ(boxRep->GetRep()->GetChildCount(), 2);
  // Fitting to the chosen A.
  KROPathElement* a = MakePathElement(Get("A"));
  EXPECT_TRUE(KROApplicationFrame::GetFrame()->PostPick(a));
  a->Release();
  Widget<KRODlgPushButton>(panel, "PushButton004")->UserPush();
  command->GetBoxRep()->GetBox(box);
  EXPECT_EQ((std::vector<double>(box, box + 12)),
            (std::vector<double>{-8, -2, -2, 4, 0, 0, 0, 4, 0, 0, 0, 4}));
  panel->Notify(panel->GetDiaCANCELNotification());
  EXPECT_TRUE(Results().empty());

  // A new command: the settings' box, accuracy 1 typed, no product: OK
  // computes around every product.
  command = Start<KROQZFFreeSpaceCommand>("FreeSpaceN");
  ASSERT_NE(command, nullptr);
  panel = command->GetPanel();
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor013")->GetValue(), -10.0);
  Widget<KROCkeUnitFrame>(panel, "Editor006")->UserSetText("1");
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  EXPECT_EQ(Cells(command->GetResultDocuments()[0]), 7488u);
  Widget<KRODlgRadioButton>(panel, "RadioButton009")->UserSelect();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);
  Widget<KRODlgRadioButton>(panel, "RadioButton008")->UserSelect();
  panel->Notify(panel->GetDiaOKNotification());
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Cells(Results()[0]), 7488u);
  // OK offers the new map for saving; once saved, the command ends.
  KROSaveBox* saveBox = command->GetSaveBox();
  ASSERT_NE(saveBox, nullptr);
  EXPECT_EQ(saveBox->GetDocument(), Results()[0].get());
  EXPECT_EQ(saveBox->UserSave(), S_OK);
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);
  EXPECT_FALSE(KROIPersistent_var(Results()[0].get())->IsDirty());
  EXPECT_EQ(Root()->GetReference()->GetActiveShape(), "FreeSpace");
  float accuracy = 0;
  GetValFromSettings("FreeSpace_accuracy", &accuracy, 0);
  EXPECT_EQ(accuracy, 1.0f);
}

namespace {

// The cube [0,10]^3 as a product of the document.
class ScriptOffsets : public Script {
 protected:
  void SetUp() override {
    Script::SetUp();
    KROQTOComputeFlags::SetFirstTime(1);
    Root()->AddProduct(nullptr, "Cube", "Cube")->GetReference()->SetShape("Default", BoxBag(0, 0, 0, 10, 10, 10));
    Root()->AddProduct(nullptr, "P", "P");
    NOVRAQTOOffsets* offsets = nullptr;
    NOVRAQTOThicknesses* thicknesses = nullptr;
    ASSERT_EQ(_optimizer->get_Offsets(offsets), S_OK);
    ASSERT_EQ(_optimizer->get_Thicknesses(thicknesses), S_OK);
    _offsets = KROAdopt(offsets);
    _thicknesses = KROAdopt(thicknesses);
  }
  void TearDown() override {
    _offsets.Reset();
    _thicknesses.Reset();
    Script::TearDown();
  }
  static const KROVzmDocument* Vzm(const KROBaseUnknown_var& d) {
    return static_cast<const KROVzmDocument*>(d->GetImpl(0));
  }
  // The volume the bag's meshes enclose, and their box.
  static double Volume(const KRO3DBagRep& bag, double low[3], double high[3]) {
    double v = 0;
    bag.ForEachMesh([&](const KROSurfacicRep& m, const KROMathTransformation&) { v += m.SignedVolume(); });
    KROQTORepBox(bag, low, high);
    return v;
  }
  // A collection of the workbench object, through its getter.
  template <class C>
  KROHandle<C> Collection(HRESULT (NOVRAOptimizerWorkBench::*getter)(C*&)) const {
    C* collection = nullptr;
    EXPECT_EQ((_optimizer.operator->()->*getter)(collection), S_OK);
    return KROAdopt(collection);
  }
  KROHandle<NOVRASweptVolumes> SweptVolumes() const { return Collection(&NOVRAOptimizerWorkBench::get_SweptVolumes); }
  KROHandle<NOVRAQTOOffsets> _offsets;
  KROHandle<NOVRAQTOThicknesses> _thicknesses;
  // The cube grown by a ball of radius 2: 1000 + 6*100*2 + 12*10*pi*4/4 +
  // 4/3 pi 8.
  const double kGrown = 1000 + 1200 + 120 * std::acos(-1.0) + 32 * std::acos(-1.0) / 3;
};

struct OffsetItem {
  NOVRAQTOOffset* p = nullptr;
  ~OffsetItem() {
    if (p) p->Release();
  }
};

}  // namespace

TEST_F(ScriptOffsets, OffsetOfACubeAgainstItsClosedForm) {
  OffsetItem item;
  ASSERT_EQ(_offsets->Add(Get("Cube"), 2.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, item.p), S_OK);
  ASSERT_NE(item.p, nullptr);
  KROQTOObjectList results = Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Vzm(results[0])->StorageName().ConvertToUTF8(), _dir.path() + "/OFFSET_result.vzm");
  EXPECT_TRUE(Vzm(results[0])->IsDirty());  // not saved yet
  double low[3], high[3];
  ASSERT_NE(Vzm(results[0])->GetBag(), nullptr);
  EXPECT_NEAR(Volume(*Vzm(results[0])->GetBag(), low, high), kGrown, 0.03 * kGrown);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(low[k], -2.0, 0.5) << k;  // within a cell (a quarter of the distance)
    EXPECT_NEAR(high[k], 12.0, 0.5) << k;
  }

  // An unchanged call while the first-time mark is clear computes nothing,
  // and lists the offset's own documents again after another collection's.
  KROQTOComputeFlags::SetFirstTime(0);
  KROIQTOListDocuments_var lists(_workbench);
  KRODocument* other = KRODocument::Create("vzm", KROUnicodeString("other.vzm"));
  lists->SetListDocuments({KROAdopt(static_cast<KROBaseUnknown*>(other))});
  OffsetItem again;
  ASSERT_EQ(_offsets->Add(Get("Cube"), 2.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, again.p), S_OK);
  EXPECT_EQ(again.p, item.p);
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Results()[0].get(), results[0].get());
}

TEST_F(ScriptOffsets, ThicknessOfACubeAgainstItsClosedForm) {
  NOVRAQTOThickness* thickness = nullptr;
  ASSERT_EQ(_thicknesses->Add(Get("Cube"), 2.0, -2.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, thickness),
            S_OK);
  ASSERT_NE(thickness, nullptr);
  thickness->Release();
  const KROQTOObjectList shells = Results();
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(Vzm(shells[0])->StorageName().ConvertToUTF8(), _dir.path() + "/THICKNESS_result.vzm");
  const double shell = kGrown - 216;  // less the cube [2,8]^3
  double low[3], high[3];
  EXPECT_NEAR(Volume(*Vzm(shells[0])->GetBag(), low, high), shell, 0.03 * shell);
}

TEST_F(ScriptOffsets, AShapeNameMakesTheResultAShapeAndBadInputChangesNothing) {
  OffsetItem item;
  ASSERT_EQ(_offsets->Add(Get("Cube"), -2.0, 0, KROVariant(), KROUnicodeString("  OFFSET "), 1, 0, item.p), S_OK);
  KROPrdReference* ref = Get("Cube")->GetReference();
  EXPECT_EQ(ref->ListShapes(), (Names{"Default", "OFFSET"}));
  EXPECT_EQ(ref->GetActiveShape(), "OFFSET");
  EXPECT_EQ(ref->GetDefaultShape(), "Default");
  double low[3], high[3];
  EXPECT_NEAR(Volume(*ref->GetShape("OFFSET"), low, high), 216.0, 0.03 * 216.0);  // the cube [2,8]^3
  KROQTOObjectList before = Results();
  // While the first-time mark is set (a command's start, OK) every call computes.
  OffsetItem second;
  ASSERT_EQ(_offsets->Add(Get("Cube"), -2.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, second.p), S_OK);
  EXPECT_NE(Results()[0].get(), before[0].get());
  before = Results();

  const double nan = std::nan("");
  KROVariant words;
  const std::vector<KROBaseUnknown*> objects = {_document};
  BuildSafeArrayVariant(objects.data(), 1, words);
  const struct {
    KROBaseUnknown* product;
    double distance;
    const KROVariant* constraints;
    HRESULT expected;
  } cases[] = {
      {nullptr, 2.0, nullptr, E_INVALIDARG}, {_document, 2.0, nullptr, E_INVALIDARG},
      {Get("Cube"), nan, nullptr, E_INVALIDARG}, {Get("P"), 2.0, nullptr, E_FAIL},
      {Get("Cube"), 0.0, nullptr, E_FAIL}, {Get("Cube"), 3.0, &words, E_FAIL},
  };
  for (const auto& c : cases) {
    OffsetItem bad;
    EXPECT_EQ(_offsets->Add(c.product, c.distance, 1, c.constraints ? *c.constraints : KROVariant(),
                            KROUnicodeString(""), 1, 0, bad.p),
              c.expected)
        << c.distance;
    EXPECT_EQ(bad.p, nullptr);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].get(), before[0].get());
  }
  NOVRAQTOThickness* none = nullptr;
  EXPECT_EQ(_thicknesses->Add(Get("Cube"), 1.0, 1.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, none), E_FAIL);
  KROUnicodeString name;
  EXPECT_EQ(_offsets->get_Name(name), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "QTOOffsets");
}

TEST_F(ScriptOffsets, ConstraintsStepTheWorkbenchProgressWhichEndsHidden) {
  KROQTOProgressFeedBack* progress = NOVRAOptimizerWorkBenchImpl::ProgressOf(_workbench.get());
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(NOVRAOptimizerWorkBenchImpl::ProgressOf(_document), nullptr);  // no workbench object
  const double top[6] = {5, 5, 10, 0, 0, 1};
  KROVariant constraints;
  BuildSafeArrayVariant(top, 6, constraints);
  OffsetItem item;
  ASSERT_EQ(_offsets->Add(Get("Cube"), 2.0, 1, constraints, KROUnicodeString(""), 1, 0, item.p), S_OK);
  EXPECT_GT(progress->GetPanel()->GetPosition(), 0);
  EXPECT_FALSE(progress->GetPanel()->IsVisible());
  // A product without representation switches it off again too.
  OffsetItem none;
  EXPECT_EQ(_offsets->Add(Get("P"), 2.0, 0, KROVariant(), KROUnicodeString(""), 1, 0, none.p), E_FAIL);
  EXPECT_FALSE(progress->GetPanel()->IsVisible());
}

TEST_F(ScriptOffsets, SilhouettesAndWrappingsOfAProduct) {
  const KROHandle<NOVRASilhouettes> s = Collection(&NOVRAOptimizerWorkBench::get_Silhouettes);
  const KROHandle<NOVRAQTOWrappings> w = Collection(&NOVRAOptimizerWorkBench::get_Wrappings);
  ASSERT_FALSE(s.IsNull() || w.IsNull());
  KROUnicodeString name;
  EXPECT_EQ(s->get_Name(name), S_OK);
  EXPECT_EQ(name.ConvertToUTF8(), "Silhouettes");
  // The cube seen from above and from the six fixed views is the cube.
  const double up[3] = {0, 0, 1}, six[18] = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
  for (int views : {1, 6}) {
    KROVariant directions;
    BuildSafeArrayVariant(views == 1 ? up : six, 3 * views, directions);
    NOVRASilhouette* item = nullptr;
    ASSERT_EQ(s->Add(Get("Cube"), 1.0, directions, KROUnicodeString(views == 1 ? "SILHOUETTE" : ""), 1, 0, item),
              S_OK);
    ASSERT_NE(item, nullptr);
    item->Release();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Vzm(Results()[0])->StorageName().ConvertToUTF8(), _dir.path() + "/SILHOUETTE_result.vzm");
    double low[3], high[3];
    EXPECT_NEAR(Volume(*Vzm(Results()[0])->GetBag(), low, high), 1000.0, 30.0) << views;
  }
  EXPECT_EQ(Get("Cube")->GetReference()->GetActiveShape(), "SILHOUETTE");
  // Bad input changes nothing.
  const KROQTOObjectList before = Results();
  const double two[2] = {0, 1};
  KROVariant partial;
  BuildSafeArrayVariant(two, 2, partial);
  KROVariant directions;
  BuildSafeArrayVariant(up, 3, directions);
  const struct {
    KROBaseUnknown* product;
    double grain;
    const KROVariant* directions;
    HRESULT expected;
  } cases[] = {{Get("Cube"), 0.0, &directions, E_INVALIDARG},
               {Get("Cube"), std::nan(""), &directions, E_INVALIDARG},
               {nullptr, 1.0, &directions, E_INVALIDARG},
               {Get("P"), 1.0, &directions, E_FAIL},
               {Get("Cube"), 1.0, &partial, E_FAIL},
               {Get("Cube"), 1.0, nullptr, E_OUTOFMEMORY}};  // no direction: no silhouette
  for (const auto& c : cases) {
    NOVRASilhouette* item = nullptr;
    EXPECT_EQ(s->Add(c.product, c.grain, c.directions ? *c.directions : KROVariant(), KROUnicodeString(""), 1, 0,
                     item),
              c.expected)
        << c.grain;
    EXPECT_EQ(item, nullptr);
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].get(), before[0].get());
  }

  // Two boxes a unit apart: grain 1 and ratio 1 fill the slot between them.
  KROPrdReference* pair = Root()->AddProduct(nullptr, "Pair", "Pair")->GetReference();
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(kro_test_support::BoxMesh(0, 0, 0, 10, 10, 10));
  bag->AddChild(kro_test_support::BoxMesh(11, 0, 0, 21, 10, 10));
  pair->SetShape("Default", std::move(bag));
  NOVRAQTOWrapping* wrapped = nullptr;
  ASSERT_EQ(w->Add(Get("Pair"), 1.0, 1.0, KROUnicodeString(""), 1, 0, wrapped), S_OK);
  wrapped->Release();
  double low[3], high[3];
  EXPECT_NEAR(Volume(*Vzm(Results()[0])->GetBag(), low, high), 2100.0, 1e-6);
  EXPECT_EQ(Vzm(Results()[0])->StorageName().ConvertToUTF8(), _dir.path() + "/WRAPPING_result.vzm");
  // A gap of 3 stays open at ratio 1; the hollow box's cavity is filled
  // even at ratio 0.1: its outer box, 8^3.
  KROPrdReference* apart = Root()->AddProduct(nullptr, "Apart", "Apart")->GetReference();
  bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(kro_test_support::BoxMesh(0, 0, 0, 10, 10, 10));
  bag->AddChild(kro_test_support::BoxMesh(13, 0, 0, 23, 10, 10));
  apart->SetShape("Default", std::move(bag));
  Root()->AddProduct(nullptr, "Hollow", "Hollow")->GetReference()->SetShape("Default", kro_test_support::HollowBag());
  const struct {
    const char* product;
    double ratio, volume;
  } closings[] = {{"Apart", 1.0, 2000.0}, {"Hollow", 0.1, 512.0}};
  for (const auto& k : closings) {
    ASSERT_EQ(w->Add(Get(k.product), 1.0, k.ratio, KROUnicodeString(""), 1, 0, wrapped), S_OK) << k.product;
    wrapped->Release();
    EXPECT_NEAR(Volume(*Vzm(Results()[0])->GetBag(), low, high), k.volume, 1e-6) << k.product;
  }
  NOVRAQTOWrapping* refused = nullptr;
  EXPECT_EQ(w->Add(Get("Pair"), 1.0, -0.5, KROUnicodeString(""), 1, 0, refused), E_INVALIDARG);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(ScriptOffsets, AShapeNameForAProductOfAPartDocumentIsRefusedWithTheResultKept) {
  KROPrdProduct* part = BoxProduct(Root(), "Part", 2, 2, 2);
  part->GetReference()->SetPartDocument(_dir.File("Part.KROPart"));
  const KROHandle<NOVRASilhouettes> s = Collection(&NOVRAOptimizerWorkBench::get_Silhouettes);
  const KROHandle<NOVRAQTOWrappings> w = Collection(&NOVRAOptimizerWorkBench::get_Wrappings);
  ASSERT_FALSE(s.IsNull() || w.IsNull());
  const double up[3] = {0, 0, 1};
  KROVariant directions;
  BuildSafeArrayVariant(up, 3, directions);
  // Each computation with a shape name, then without: the result document
  // is made and listed, the item answered, but no shape is added and the
  // named call answers E_INVALIDARG.
  const std::function<HRESULT(const char*, bool&)> calls[] = {
      [&](const char* name, bool& item) {
        NOVRAQTOOffset* i = nullptr;
        const HRESULT status = _offsets->Add(part, 0.5, 0, KROVariant(), KROUnicodeString(name), 1, 0, i);
        item = i != nullptr;
        if (i) i->Release();
        return status;
      },
      [&](const char* name, bool& item) {
        NOVRASilhouette* i = nullptr;
        const HRESULT status = s->Add(part, 0.5, directions, KROUnicodeString(name), 1, 0, i);
        item = i != nullptr;
        if (i) i->Release();
        return status;
      },
      [&](const char* name, bool& item) {
        NOVRAQTOWrapping* i = nullptr;
        const HRESULT status = w->Add(part, 0.5, 1.0, KROUnicodeString(name), 1, 0, i);
        item = i != nullptr;
        if (i) i->Release();
        return status;
      }};
  for (size_t k = 0; k < 3; ++k) {
    bool item = false;
    EXPECT_EQ(calls[k](" ALT ", item), E_INVALIDARG) << k;
    EXPECT_TRUE(item) << k;
    ASSERT_EQ(Results().size(), 1u) << k;
    EXPECT_EQ(part->GetReference()->GetShape("ALT"), nullptr) << k;
    EXPECT_EQ(part->GetReference()->GetActiveShape(), "Default") << k;
    EXPECT_EQ(calls[k]("", item), S_OK) << k;
    EXPECT_TRUE(item) << k;
  }
}

TEST_F(ScriptOffsets, PartComparisonCountsTheCellsAddedAndRemoved) {
  NOVRAPartComps* comparisons = nullptr;
  ASSERT_EQ(_optimizer->get_PartComps(comparisons), S_OK);
  const KROHandle<NOVRAPartComps> c = KROAdopt(comparisons);
  // Old: the cube [0,10]^3; new: [2,10]x[0,10]x[0,15].
  KROPrdProduct* newer = Root()->AddProduct(nullptr, "New", "New");
  newer->GetReference()->SetShape("Default", BoxBag(2, 0, 0, 10, 10, 15));
  auto compare = [&](int type, double display) {
    NOVRAPartComp* item = nullptr;
    const HRESULT status = c->Add(Get("Cube"), newer, 1.0, display, type, item);
    if (item) item->Release();
    std::vector<uint64_t> cells;
    for (const KROBaseUnknown_var& d : Results()) cells.push_back(Cells(d));
    return status == S_OK ? cells : std::vector<uint64_t>{};
  };
  EXPECT_EQ(compare(2, 1.0), (std::vector<uint64_t>{400, 200}));
  EXPECT_EQ(static_cast<KRO3DMAPDocument*>(Results()[0]->GetImpl(0))->StorageName().ConvertToUTF8(),
            _dir.path() + "/AddedMaterial.3dmap");
  EXPECT_EQ(static_cast<KRO3DMAPDocument*>(Results()[0]->GetImpl(0))->GetMap()->GetUnitSize(), 1.0);
  // At 0.3 the cells whose centres lie inside, within a layer of the
  // exact 400 and 200.
  NOVRAPartComp* fine = nullptr;
  ASSERT_EQ(c->Add(Get("Cube"), newer, 0.3, 0.3, 2, fine), S_OK);
  fine->Release();
  ASSERT_EQ(Results().size(), 2u);
  EXPECT_EQ(Cells(Results()[0]), 14586u);
  EXPECT_EQ(Cells(Results()[1]), 7623u);
  // (a layer: the region's surface times the cell; [2,10]x[0,10]x[10,15]
  // has 340 of surface, [0,2]x[0,10]x[0,10] 280).
  const double cell3 = 0.3 * 0.3 * 0.3;
  EXPECT_NEAR(Cells(Results()[0]) * cell3, 400.0, 340 * 0.3);
  EXPECT_NEAR(Cells(Results()[1]) * cell3, 200.0, 280 * 0.3);
  EXPECT_EQ(compare(0, 1.0), (std::vector<uint64_t>{400}));
  EXPECT_EQ(compare(1, 1.0), (std::vector<uint64_t>{200}));
  // Placed 30 apart: nothing shared where they stand; in their own frames
  // (type 5) the same as before.
  const double away[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 0, 0};
  newer->SetPosition(away);
  EXPECT_EQ(compare(2, 1.0), (std::vector<uint64_t>{1200, 1000}));
  EXPECT_EQ(compare(5, 1.0), (std::vector<uint64_t>{400, 200}));
  // A coarser display accuracy resamples both maps.
  compare(5, 2.0);
  ASSERT_EQ(Results().size(), 2u);
  EXPECT_EQ(static_cast<KRO3DMAPDocument*>(Results()[1]->GetImpl(0))->GetMap()->GetUnitSize(), 2.0);
  // Unchanged: the same documents; bad input changes nothing.
  const KROQTOObjectList before = Results();
  compare(5, 2.0);
  EXPECT_EQ(Results()[0].get(), before[0].get());
  const struct {
    KROBaseUnknown* second;
    double accuracy;
    int type;
    HRESULT expected;
  } cases[] = {{Get("P"), 1.0, 2, E_FAIL}, {nullptr, 1.0, 2, E_INVALIDARG}, {newer, 0.0, 2, E_INVALIDARG},
               {newer, 1.0, 6, E_INVALIDARG}, {newer, 1e-4, 2, E_OUTOFMEMORY}};
  for (const auto& k : cases) {
    NOVRAPartComp* item = nullptr;
    EXPECT_EQ(c->Add(Get("Cube"), k.second, k.accuracy, k.accuracy, k.type, item), k.expected) << k.accuracy;
    EXPECT_EQ(item, nullptr);
    ASSERT_EQ(Results().size(), 2u);
    EXPECT_EQ(Results()[0].get(), before[0].get());
  }
}

namespace {

// A law moving a product by a translation over [0, 10], sampled at the
// parameters given.
NOVRASiSiLaw* Translation(KROPrdProduct* product, double dx, double dy, std::vector<double> samples) {
  NOVRASiSiLaw::Position from = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, to = from;
  to[9] = dx;
  to[10] = dy;
  return new NOVRASiSiLaw(product, {0.0, 10.0}, {from, to}, std::move(samples));
}

std::vector<double> Steps(int n) {
  std::vector<double> s;
  for (int i = 1; i <= n; ++i) s.push_back(10.0 * i / n);
  return s;
}

}  // namespace

TEST(SweepSampling, StraightRunsKeepTheirEndsAndTheEndIsSampled) {
  KROPrdProduct* root = KROPrdProduct::CreateRoot("Root");
  KROPrdProduct* cube = root->AddProduct(nullptr, "Cube", "Cube");
  const struct {
    std::vector<double> samples;
    size_t kept;
    double lastX;
  } cases[] = {
      {Steps(10), 2, 10.0},              // one straight run: its two ends
      {{10.0}, 2, 10.0},                 // one step: the start and the end
      {{5.0, 5.0, 2.0}, 2, 10.0},        // a sequence that stops moving on ends at the end
      {{}, 2, 10.0},                     // no sample: the end
  };
  for (const auto& c : cases) {
    NOVRASiSiLaw* law = Translation(cube, 10, 0, c.samples);
    const std::vector<KROQTOPlacement> placements = KROQTOSamplePositions(law, 1000);
    ASSERT_EQ(placements.size(), c.kept) << c.samples.size();
    EXPECT_EQ(placements.front()[9], 0.0);
    EXPECT_EQ(placements.back()[9], c.lastX);
    EXPECT_EQ(law->GetCurrentParameter(), 0.0);  // moved back
    law->Release();
  }
  // A turn keeps the corner; an empty range gives nothing.
  NOVRASiSiLaw::Position a = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, b = a, c = a;
  b[9] = 5;
  c[9] = 5;
  c[10] = 5;
  NOVRASiSiLaw* turn = new NOVRASiSiLaw(cube, {0.0, 5.0, 10.0}, {a, b, c}, Steps(10));
  EXPECT_EQ(KROQTOSamplePositions(turn, 1000).size(), 3u);
  turn->Release();
  NOVRASiSiLaw* still = new NOVRASiSiLaw(cube, {1.0, 1.0}, {a, a}, {});
  EXPECT_TRUE(KROQTOSamplePositions(still, 1000).empty());
  still->Release();
  root->Release();
}

// The coarse level voxelises the product at a fifth of the radius of its
// bounding sphere: for the corner tetrahedron of edge 3 the smallest sphere
// has the radius sqrt 6 (centre (1,1,1)), not the half diagonal 3 sqrt 3 / 2
// of its box. The sweep samples the coarse map's extent, a whole number of
// those cells, at 1/32: the coarse mesh's heights step by a whole number of
// cells over 32 (with the half diagonal's cell, 4.71 of them).
TEST_F(ScriptOffsets, TheCoarseSweepTakesItsCellFromTheBoundingSphere) {
  const KROHandle<NOVRASweptVolumes> c = SweptVolumes();
  ASSERT_FALSE(c.IsNull());
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::make_unique<KROSurfacicRep>(std::vector<double>{0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3},
                                                 std::vector<uint32_t>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
  KROPrdProduct* tetra = Root()->AddProduct(nullptr, "Tetra", "Tetra");
  tetra->GetReference()->SetShape("Default", std::move(bag));
  NOVRAReplay* replay = new NOVRAReplay;
  NOVRASiSiStoryBoard* board = replay->GetStoryBoard();
  NOVRASiSiLaw* law = Translation(tetra, 10, 0, Steps(10));
  board->AddLaw(board->AddObject(tetra, "Position"), law);
  law->Release();
  NOVRASweptVolume* item = nullptr;
  ASSERT_EQ(c->Add(replay, Array({tetra}), Root(), 1, KROUnicodeString(""), 1, 0, item), S_OK);
  if (item) item->Release();
  replay->Release();
  ASSERT_EQ(Results().size(), 1u);
  const auto* lod = dynamic_cast<const KRO3DLodRep*>(Vzm(Results()[0])->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->GetLodCount(), 2);
  std::vector<double> heights;
  static_cast<const KRO3DBagRep*>(lod->GetLod(1))
      ->ForEachMesh([&](const KROSurfacicRep& mesh, const KROMathTransformation& placement) {
        const std::vector<double>& xyz = mesh.GetCoordinates();
        double m[12];
        placement.GetCoef(m);
        for (size_t i = 0; i + 2 < xyz.size(); i += 3)
          heights.push_back(m[2] * xyz[i] + m[5] * xyz[i + 1] + m[8] * xyz[i + 2] + m[11]);
      });
  ASSERT_FALSE(heights.empty());
  std::sort(heights.begin(), heights.end());
  const double cell = 0.2 * std::sqrt(6.0);
  double step = 0;
  for (size_t i = 1; i < heights.size(); ++i) {
    const double gap = heights[i] - heights[i - 1];
    if (gap > 1e-9 && (step == 0 || gap < step)) step = gap;
  }
  const double cells = step * 32 / cell;
  EXPECT_NEAR(cells, std::round(cells), 1e-6);
  EXPECT_GE(std::round(cells), 1.0);
}

TEST_F(ScriptOffsets, SweptVolumesOfProductsMovedByAReplay) {
  const KROHandle<NOVRASweptVolumes> c = SweptVolumes();
  ASSERT_FALSE(c.IsNull());
  KROPrdProduct* unit = BoxProduct(Root(), "Unit", 1, 1, 1);
  KROPrdProduct* brick = BoxProduct(Root(), "Brick", 1, 2, 3);
  NOVRAReplay* replay = new NOVRAReplay;
  NOVRASiSiStoryBoard* board = replay->GetStoryBoard();
  for (KROPrdProduct* p : {unit, brick}) {
    const int i = board->AddObject(p, "Position");
    NOVRASiSiLaw* law = p == unit ? Translation(p, 10, 0, Steps(10)) : Translation(p, 10, 5, Steps(10));
    board->AddLaw(i, law);
    law->Release();
  }
  board->AddObject(Get("Cube"), "Visibility");  // not a motion
  auto add = [&](const std::vector<KROBaseUnknown*>& products, int detail, const char* name) {
    NOVRASweptVolume* item = nullptr;
    const HRESULT status = c->Add(replay, Array(products), Root(), detail, KROUnicodeString(name), 1, 0, item);
    if (item) item->Release();
    return status;
  };
  // The unit cube from x = 0 to 10 in ten steps (two of the eleven
  // positions kept): the interpolation encloses 11 exactly (360,448 cells
  // of 1/32 of the cube), the elbows the two end cubes; the detail flag
  // adds the coarse level.
  ASSERT_EQ(add({unit, unit}, 1, ""), S_OK);
  ASSERT_EQ(Results().size(), 1u);
  const KROVzmDocument* document = Vzm(Results()[0]);
  EXPECT_EQ(document->StorageName().ConvertToUTF8(), _dir.path() + "/SWEPTVOLUME_result.vzm");
  ASSERT_EQ(document->GetBag()->GetChildCount(), 1);  // the product given twice is swept once
  const auto* lod = dynamic_cast<const KRO3DLodRep*>(document->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->GetLodCount(), 2);
  EXPECT_EQ(lod->GetSag(0), 0.02);
  EXPECT_EQ(lod->GetSag(1), 0.4);
  ASSERT_EQ(lod->GetLod(0)->GetChildCount(), 2);  // the elbows, the interpolation
  const auto* interpolation = static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(1));
  double low[3], high[3];
  EXPECT_NEAR(Volume(*interpolation, low, high), 11.0, 1e-9);
  EXPECT_NEAR(Volume(*interpolation, low, high) * 32 * 32 * 32, 360448.0, 1e-6);
  const double swept[2][3] = {{0, 0, 0}, {11, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(low[i], swept[0][i], 1e-12) << i;
    EXPECT_NEAR(high[i], swept[1][i], 1e-12) << i;
  }
  EXPECT_NEAR(Volume(*static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(0)), low, high), 2.0, 1e-9);
  double position[12];
  unit->GetPosition(position);
  EXPECT_EQ(position[9], 0.0);  // moved back where it was
  // Unchanged: the same document.
  KROQTOComputeFlags::SetFirstTime(0);
  const KROBaseUnknown_var first = Results()[0];
  ASSERT_EQ(add({unit}, 1, ""), S_OK);
  EXPECT_EQ(Results()[0].get(), first.get());
  // The 1x2x3 brick moved by (10, 5, 0): the Minkowski sum of the box and
  // the segment, 6 + 60 + 15.
  ASSERT_EQ(add({brick}, 0, "SWEEP"), S_OK);
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Vzm(Results()[0])->StorageName().ConvertToUTF8(), _dir.path() + "/SWEPTVOLUME_result_1.vzm");
  lod = dynamic_cast<const KRO3DLodRep*>(Vzm(Results()[0])->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  const double cell = 3.0 / 32;
  EXPECT_NEAR(Volume(*static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(1)), low, high), 81.0, 0.05 * 81);
  const double expectedLow[3] = {0, 0, 0}, expectedHigh[3] = {11, 7, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(low[i], expectedLow[i], cell) << i;
    EXPECT_NEAR(high[i], expectedHigh[i], cell) << i;
  }
  EXPECT_EQ(brick->GetReference()->GetActiveShape(), "SWEEP");
  // The detail flag alone: the brick's own shape is swept again (made active
  // first), not its former sweep.
  ASSERT_EQ(add({brick}, 1, "SWEEP"), S_OK);
  lod = dynamic_cast<const KRO3DLodRep*>(Vzm(Results()[0])->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->GetLodCount(), 2);
  EXPECT_NEAR(Volume(*static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(1)), low, high), 81.0, 0.05 * 81);
  EXPECT_EQ(brick->GetReference()->GetActiveShape(), "SWEEP");
  // Nothing driven among the products given: E_FAIL, the results kept.
  const KROBaseUnknown_var kept = Results()[0];
  EXPECT_EQ(add({Get("Cube")}, 0, ""), E_FAIL);
  EXPECT_EQ(add({}, 0, ""), E_FAIL);
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Results()[0].get(), kept.get());
  // Past the voxel budget: E_OUTOFMEMORY, the results kept.
  setenv("KROPLT_SPATIALMAP_MAX_CELLS", "1000", 1);
  EXPECT_EQ(add({brick}, 0, ""), E_OUTOFMEMORY);
  unsetenv("KROPLT_SPATIALMAP_MAX_CELLS");
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Results()[0].get(), kept.get());
  replay->Release();
}

TEST_F(ScriptOffsets, SweepOfAProductMadeFromAPartDocumentKeepsOneCommonDocument) {
  const KROHandle<NOVRASweptVolumes> c = SweptVolumes();
  ASSERT_FALSE(c.IsNull());
  KROPrdProduct* part = BoxProduct(Root(), "Part", 1, 1, 1);
  part->GetReference()->SetPartDocument(_dir.File("Part.KROPart"));
  KROPrdProduct* unit = BoxProduct(Root(), "Unit", 1, 1, 1);
  NOVRAReplay* replay = new NOVRAReplay;
  NOVRASiSiStoryBoard* board = replay->GetStoryBoard();
  for (KROPrdProduct* p : {part, unit}) {
    NOVRASiSiLaw* law = Translation(p, 2, 0, Steps(2));
    board->AddLaw(board->AddObject(p, "Position"), law);
    law->Release();
  }
  auto add = [&](const std::vector<KROBaseUnknown*>& products, NOVRASweptVolume*& item) {
    return c->Add(replay, Array(products), Root(), 0, KROUnicodeString(" SWEEP "), 1, 0, item);
  };
  // The part's product among those swept: no shape is made, both sweeps go
  // into the one common document, and the call answers E_INVALIDARG with
  // its item.
  NOVRASweptVolume* item = nullptr;
  EXPECT_EQ(add({unit, part}, item), E_INVALIDARG);
  ASSERT_NE(item, nullptr);
  item->Release();
  ASSERT_EQ(Results().size(), 1u);
  const KROVzmDocument* common = Vzm(Results()[0]);
  EXPECT_EQ(common->StorageName().ConvertToUTF8(), _dir.path() + "/SWEPTVOLUME_result.vzm");
  EXPECT_EQ(common->GetBag()->GetChildCount(), 2);
  for (KROPrdProduct* p : {part, unit}) {
    EXPECT_EQ(p->GetReference()->GetShape("SWEEP"), nullptr) << p->GetName();
    EXPECT_EQ(p->GetReference()->GetActiveShape(), "Default") << p->GetName();
  }
  // Without it, the shape and the per-pair document of a script's call.
  ASSERT_EQ(add({unit}, item), S_OK);
  item->Release();
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Vzm(Results()[0])->StorageName().ConvertToUTF8(), _dir.path() + "/SWEPTVOLUME_result_1.vzm");
  EXPECT_NE(unit->GetReference()->GetShape("SWEEP"), nullptr);
  replay->Release();
}

TEST(ConstraintAxes, FirstAxisOfAPickedNormal) {
  const struct {
    double normal[3], axis[3];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}},      // vertical
      {{-1, 0, 0.5}, {0, -1, 0}},  // in the plane y = 0, x < 0
      {{1, 0, 0}, {0, 1, 0}},      // in the plane y = 0, x > 0
      {{0.6, 0.8, 0}, {0.8, -0.6, 0}},
  };
  for (const auto& c : cases) {
    double axis[3];
    KROQTOFirstAxis(c.normal, axis);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(axis[i], c.axis[i], 1e-12) << c.normal[0] << " " << i;
  }
}

namespace {

class OffsetCommand : public InFrame<ScriptOffsets> {
 protected:
  void SetUp() override {
    InFrame<ScriptOffsets>::SetUp();
    new KROCommandHeader("Offset", "OptimizerStudio", "KROQTOOffsetCommand");
    new KROCommandHeader("Thickness", "OptimizerStudio", "KROQTOThicknessCommand");
    new KROCommandHeader("Silhouette", "OptimizerStudio", "KROQTOSilhouetteCommand");
    new KROCommandHeader("Wrapping", "OptimizerStudio", "KROQTOWrappingCommand");
  }
  void Choose(const char* name) { kro_test_support::SelectProducts(Root(), {name}); }
  // A viewer in the current window, looking down on the cube from
  // (5, 5, 100); the main window keeps it.
  KRONavigation3DViewer* ViewerAbove() {
    auto* viewer = new KRONavigation3DViewer(KROApplicationFrame::GetFrame()->GetMainWindow(), "3DViewer", 0, 800, 500);
    KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()->SetViewer(viewer);
    const double eye[3] = {5, 5, 100}, target[3] = {5, 5, 0}, yAxis[3] = {0, 1, 0};
    viewer->GetMain3DViewpoint()->SetView(eye, target, yAxis);
    return viewer;
  }
};

}  // namespace

TEST_F(OffsetCommand, TypedDistanceAppliedTwiceComputesOnceAndOkSaves) {
  // Nothing chosen: Apply, OK and the switch are off.
  auto* command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  KROQTODistanceDlg* panel = command->GetPanel();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);
  EXPECT_EQ(Widget<KRODlgCheckButton>(panel, "CheckButton006")->GetSensitivity(), KROSensitivityOff);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor005")->GetValue(), 2.0);
  panel->Notify(panel->GetDiaCANCELNotification());

  Choose("Cube");
  command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  panel = command->GetPanel();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);
  EXPECT_EQ(Widget<KRODlgSelectorList>(panel, "SelectorList003")->GetColumnItem(0, 0), "Cube");
  Widget<KROCkeUnitFrame>(panel, "Editor005")->UserSetText("3");
  panel->Notify(panel->GetDiaAPPLYNotification());
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  const KROBaseUnknown_var first = command->GetResultDocuments()[0];
  double low[3], high[3];
  Volume(*Vzm(first)->GetBag(), low, high);
  EXPECT_NEAR(low[0], -3.0, 0.75);
  EXPECT_NEAR(high[0], 13.0, 0.75);
  EXPECT_TRUE(command->GetPreview()->IsVisible());
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetResultDocuments()[0].get(), first.get());  // unchanged: not computed again
  // OK: computed again (the first-time mark) and saved through the save box.
  panel->Notify(panel->GetDiaOKNotification());
  ASSERT_NE(command->GetSaveBox(), nullptr);
  const std::string saved = Vzm(command->GetSaveBox()->GetDocument())->StorageName().ConvertToUTF8();
  EXPECT_EQ(saved, _dir.path() + "/Cube_.vzm");  // no shape name set
  EXPECT_EQ(command->GetSaveBox()->UserSave(), S_OK);
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);
  struct stat info;
  EXPECT_EQ(stat(saved.c_str(), &info), 0);
  // The next panel starts from the distance typed.
  command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(command->GetPanel(), "Editor005")->GetValue(), 3.0);
}

TEST_F(OffsetCommand, ConstraintsArePlacedReversedAndDeletedWhilePickingIsOff) {
  Choose("Cube");
  auto* command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  const double eye[3] = {5, 5, 100}, top[3] = {5, 5, 10}, up[3] = {0, 0, 1};
  EXPECT_FALSE(command->PlaceConstraint(top, up, eye));  // the mode is off
  Widget<KRODlgCheckButton>(command->GetPanel(), "CheckButton006")->UserCheck(true);
  EXPECT_TRUE(command->IsConstraintMode());
  EXPECT_FALSE(command->IsPicking());
  // Seen from above, the top face's normal is turned away from the viewer;
  // the constraint's direction faces the viewer.
  ASSERT_TRUE(command->PlaceConstraint(top, up, eye));
  const KROQTOConstraint placed = command->GetConstraints()[0];
  EXPECT_EQ((std::vector<double>(placed.placement, placed.placement + 12)),
            (std::vector<double>{1, 0, 0, 0, -1, 0, 0, 0, -1, 5, 5, 10}));
  EXPECT_EQ((std::vector<float>(placed.direction, placed.direction + 3)), (std::vector<float>{0, 0, 1}));
  // Reversing twice gives the placement back.
  ASSERT_TRUE(command->ReverseConstraint(0));
  EXPECT_EQ(command->GetConstraints()[0].direction[2], -1.0f);
  EXPECT_EQ(command->GetConstraints()[0].placement[9], 5.0);  // the origin stays
  ASSERT_TRUE(command->ReverseConstraint(0));
  EXPECT_EQ((std::vector<double>(command->GetConstraints()[0].placement, command->GetConstraints()[0].placement + 12)),
            (std::vector<double>(placed.placement, placed.placement + 12)));
  // Up to 50; deleting the first keeps the others in order.
  for (int i = 1; i < KROQTOConstraintCommand::kMaxConstraints; ++i) {
    const double at[3] = {static_cast<double>(i) / 10, 5, 10};
    ASSERT_TRUE(command->PlaceConstraint(at, up, eye)) << i;
  }
  EXPECT_FALSE(command->PlaceConstraint(top, up, eye));
  ASSERT_TRUE(command->DeleteConstraint(0));
  ASSERT_EQ(command->GetConstraints().size(), 49u);
  EXPECT_EQ(command->GetConstraints()[0].point[0], 0.1f);
  EXPECT_EQ(command->GetConstraints()[1].point[0], 0.2f);
  EXPECT_FALSE(command->DeleteConstraint(49));
  // Off again: picking is back.
  Widget<KRODlgCheckButton>(command->GetPanel(), "CheckButton006")->UserCheck(false);
  EXPECT_TRUE(command->IsPicking());
  EXPECT_FALSE(command->IsConstraintMode());
}

// The user's pointer over the cube in the current window's viewer: the
// selector's marker follows the top face, a click there places a constraint
// with its four markers and two manipulators, a click on the arrow turns it
// over, a click on the plane deletes it. A click on anything but a mesh
// places nothing.
TEST_F(OffsetCommand, MarkersFollowThePointerAndClicksOnThemReverseAndDelete) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  KRONavigation3DViewer* viewer = ViewerAbove();
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  Choose("Cube");
  auto* command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  ASSERT_EQ(command->GetViewer(), viewer);
  // The pointer's marker: an edit arrow and plane, hidden at first.
  const KRO3DBagRep* marker = command->GetSelectorRep();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(viewer->GetReps(), (std::vector<const KRO3DBagRep*>{marker}));
  EXPECT_TRUE(marker->GetGraphicAttributeSet().IsHidden());
  EXPECT_EQ(marker->GetBoundingSphere().radius, 15.0);
  EXPECT_EQ(command->GetSelector(), nullptr);

  // The cube as the viewer shows it, picked on its top face.
  const std::unique_ptr<KRO3DBagRep> cube = Get("Cube")->GiveRep();
  const KRO3DRep* mesh = cube->GetChild(0);
  while (mesh && std::string(mesh->GetClassName()) == "KRO3DBagRep")
    mesh = static_cast<const KRO3DBagRep*>(mesh)->GetChild(0);
  ASSERT_NE(mesh, nullptr);
  KROPickPath pick;
  pick.AddRep(cube.get());
  pick.AddRep(mesh);
  const double top[3] = {4, 6, 10}, up[3] = {0, 0, 1};
  pick.SetGlobalIntersection(top);
  pick.SetGlobalNormal(up);
  pick.SetCurrentSubElement(7);
  pick.SetId(31);
  KROPathElement* cubePath = MakePathElement(Get("Cube"));
  pick.SetObjectPath(cubePath);
  cubePath->Release();
  // Picking is on: the pointer goes to no selector.
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), nullptr);

  Widget<KRODlgCheckButton>(command->GetPanel(), "CheckButton006")->UserCheck(true);
  KROSelector* selector = command->GetSelector();
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), selector);
  EXPECT_FALSE(marker->GetGraphicAttributeSet().IsHidden());
  double m[12];
  marker->GetMatrix(m);
  const std::vector<double> seen{1, 0, 0, 0, -1, 0, 0, 0, -1, 4, 6, 10};
  EXPECT_EQ(std::vector<double>(m, m + 12), seen);
  ASSERT_EQ(KROManipulator::PostPointer(KROManipulator::EndPreactivate, pick), selector);
  EXPECT_TRUE(marker->GetGraphicAttributeSet().IsHidden());
  EXPECT_TRUE(command->GetConstraints().empty());

  // A click on the face: one constraint, the pick's mesh, sub-element and id.
  ASSERT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, pick), selector);
  ASSERT_EQ(command->GetConstraints().size(), 1u);
  const KROQTOConstraint& placed = command->GetConstraints()[0];
  EXPECT_EQ(std::vector<double>(placed.placement, placed.placement + 12), seen);
  EXPECT_EQ(placed.picked, mesh);
  EXPECT_EQ(placed.subElement, 7);
  EXPECT_EQ(placed.pickId, 31);
  // Its markers: the edit pair shown, the display pair hidden, all under the
  // constraint's frame and in the viewer.
  struct Expected {
    const char* shape;
    uint32_t word;
    double centre[3], radius;
    int hidden;
  };
  const Expected markers[4] = {{"KRO3DCustomRep", 0xf7014000u, {0, 0, -5}, 5, 0},
                               {"KRO3DPlanRep", 0xF8000000u, {0, 0, 0}, 10, 0},
                               {"KRO3DCustomRep", 0xf4014000u, {0, 0, -5}, 5, 1},
                               {"KRO3DPlanRep", 0xF4000000u, {0, 0, 0}, 10, 1}};
  for (int i = 0; i < 4; ++i) {
    const KRO3DBagRep* rep = command->GetMarker(0, i);
    ASSERT_NE(rep, nullptr) << i;
    EXPECT_EQ(rep->GetGraphicAttributeSet().IsHidden(), markers[i].hidden) << i;
    ASSERT_EQ(rep->GetChildCount(), 1) << i;
    EXPECT_STREQ(rep->GetChild(0)->GetClassName(), markers[i].shape) << i;
    EXPECT_EQ(rep->GetChild(0)->GetGraphicAttributeSet().GetFirstWord(), markers[i].word) << i;
    EXPECT_EQ(rep->GetChild(0)->GetGraphicAttributeSet().GetSecondWord(), 255u) << i;
    const KROBoundingSphere& sphere = rep->GetBoundingSphere();
    EXPECT_EQ(std::vector<double>(sphere.center, sphere.center + 3),
              std::vector<double>(markers[i].centre, markers[i].centre + 3)) << i;
    EXPECT_EQ(sphere.radius, markers[i].radius) << i;
    rep->GetMatrix(m);
    EXPECT_EQ(std::vector<double>(m, m + 12), seen) << i;
    EXPECT_NE(std::find(viewer->GetReps().begin(), viewer->GetReps().end(), rep), viewer->GetReps().end()) << i;
  }
  // The arrow reaches 20 down the frame's third axis: from the point up to
  // z = 30, towards the viewer, as the bounding-box render reads it.
  double low[3], high[3];
  ASSERT_TRUE(KROQTORepBox(*command->GetMarker(0, 0), low, high));
  EXPECT_EQ((std::vector<double>{low[0], low[2], high[0], high[2]}), (std::vector<double>{4, 10, 4, 30}));

  // A click on a plane marker (not a mesh) places nothing.
  KROPickPath planeOnly;
  planeOnly.AddRep(cube.get());
  planeOnly.AddRep(command->GetMarker(0, 3)->GetChild(0));
  planeOnly.SetObjectPath(pick.GetObjectPath());
  ASSERT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, planeOnly), selector);
  EXPECT_EQ(command->GetConstraints().size(), 1u);

  // A second constraint on the side x = 10, seen from the viewer.
  const double side[3] = {10, 5, 5}, out[3] = {1, 0, 0};
  pick.SetGlobalIntersection(side);
  pick.SetGlobalNormal(out);
  ASSERT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, pick), selector);
  ASSERT_EQ(command->GetConstraints().size(), 2u);

  // A click on the first arrow turns its arrows over (the planes stay); a
  // move over it changes nothing; a second click brings it back.
  KROPickPath onArrow;
  onArrow.AddRep(command->GetMarker(0, 0));
  onArrow.AddRep(command->GetMarker(0, 0)->GetChild(0));
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, onArrow), command->GetMarkerManipulator(0, 0));
  EXPECT_EQ(command->GetConstraints()[0].direction[2], 1.0f);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, onArrow), command->GetMarkerManipulator(0, 0));
  EXPECT_EQ(command->GetConstraints()[0].direction[2], -1.0f);
  command->GetMarker(0, 2)->GetMatrix(m);
  EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{-1, 0, 0, 0, 1, 0}));
  command->GetMarker(0, 1)->GetMatrix(m);
  EXPECT_EQ(std::vector<double>(m, m + 12), seen);
  KROManipulator::PostPointer(KROManipulator::Activate, onArrow);
  EXPECT_EQ(std::vector<double>(placed.placement, placed.placement + 12), seen);

  // A click on the first plane deletes it: the second moves down, the
  // viewer keeps the pointer's marker and the second's four markers.
  const KRO3DBagRep* secondArrow = command->GetMarker(1, 0);
  KROPickPath onFirstPlane;
  onFirstPlane.AddRep(command->GetMarker(0, 1));
  KROManipulator* firstPlane = command->GetMarkerManipulator(0, 1);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, onFirstPlane), firstPlane);
  ASSERT_EQ(command->GetConstraints().size(), 1u);
  EXPECT_EQ(command->GetConstraints()[0].point[0], 10.0f);
  EXPECT_EQ(command->GetMarker(0, 0), secondArrow);
  EXPECT_EQ(command->GetMarker(1, 0), nullptr);
  EXPECT_EQ(viewer->GetReps().size(), 5u);
  // The deleted markers' manipulators take nothing more.
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Activate, onFirstPlane), nullptr);

  // Off: the display pair shows, the selector goes and picking is back.
  Widget<KRODlgCheckButton>(command->GetPanel(), "CheckButton006")->UserCheck(false);
  EXPECT_EQ(command->GetSelector(), nullptr);
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), nullptr);
  EXPECT_TRUE(command->GetMarker(0, 0)->GetGraphicAttributeSet().IsHidden());
  EXPECT_FALSE(command->GetMarker(0, 2)->GetGraphicAttributeSet().IsHidden());
  EXPECT_FALSE(command->GetMarker(0, 3)->GetGraphicAttributeSet().IsHidden());

  // The command's end takes every marker out of the viewer (the main
  // window keeps the viewer).
  command->GetPanel()->Notify(command->GetPanel()->GetDiaCANCELNotification());
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  frame->ProcessDelayedDestructions();
  EXPECT_TRUE(viewer->GetReps().empty());
  window->SetViewer(nullptr);
}

namespace {
// A free-space computation that keeps the boxes it is given.
class BoxRecorder : public KROISiVXLFreeSpace {
  KRO_DECLARE_CLASS(BoxRecorder)
 public:
  BoxRecorder() = default;
  HRESULT SetRegion(const double*, const double*) override { return E_NOTIMPL; }
  void GetRegion(double*, double*) const override {}
  HRESULT SetGrain(float) override { return E_NOTIMPL; }
  float GetGrain() const override { return 0.0f; }
  HRESULT SetType(int) override { return E_NOTIMPL; }
  HRESULT SetBox(const double box[12]) override {
    boxes.emplace_back(box, box + 12);
    return S_OK;
  }
  int GetType() const override { return 0; }
  HRESULT SetProducts(KROBaseUnknown* const*, int) override { return E_NOTIMPL; }
  HRESULT Compute() override { return E_NOTIMPL; }
  const KROSiIn3DMap* GetMap() const override { return nullptr; }
  std::vector<std::vector<double>> boxes;

 protected:
  ~BoxRecorder() override = default;
};
}  // namespace
KRO_IMPLEMENT_CLASS(BoxRecorder, KROISiVXLFreeSpace, "OptimizerStudioTests")

// A free-space box given a free-space computation hands it the box at each
// change: set whole, moved by the user, a face pulled; a box that is no
// number is refused and handed to nobody; nothing is handed at creation.
TEST(FreeSpaceBox, EveryChangeOfTheBoxGoesToTheFreeSpaceComputation) {
  auto* recorder = new BoxRecorder;
  const double start[12] = {-10, -10, -10, 20, 0, 0, 0, 20, 0, 0, 0, 20};
  auto* box = new KROSiFreeSpaceBox(nullptr, start, 1.0f, KROISiVXLFreeSpace_var(recorder));
  EXPECT_TRUE(recorder->boxes.empty());
  // A turned box: a quarter turn about z.
  const double turned[12] = {1, 2, 3, 0, 4, 0, -5, 0, 0, 0, 0, 6};
  box->Set3DBox(turned);
  const double motion[3] = {1, 0, 0};
  ASSERT_EQ(box->UserTranslate(motion), S_OK);
  double moved[12];
  box->GetBox(moved);
  double nan[12];
  std::copy(turned, turned + 12, nan);
  nan[4] = std::nan("");
  box->Set3DBox(nan);
  ASSERT_EQ(recorder->boxes.size(), 2u);
  EXPECT_EQ(recorder->boxes[0], std::vector<double>(turned, turned + 12));
  EXPECT_EQ(recorder->boxes[1], std::vector<double>(moved, moved + 12));
  EXPECT_EQ(moved[0], 2.0);
  box->Release();
  recorder->Release();
}

// A constraint that turns the cube's top face inwards overrules the
// outward rule: the computation lists a warning document, whose bag the
// command shows in the viewer apart from the result; the next computation
// without the constraint takes it out, and the command's end leaves the
// viewer empty. The selector goes on the assembly's root through the
// root's own events, for what the products show.
TEST_F(OffsetCommand, TheWarningOfAnOverruledConstraintShowsInTheViewer) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  KRONavigation3DViewer* viewer = ViewerAbove();
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  const double eye[3] = {5, 5, 100};
  Choose("Cube");
  auto* command = Start<KROQTOOffsetCommand>("Offset");
  ASSERT_NE(command, nullptr);
  KROQTODistanceDlg* panel = command->GetPanel();
  Widget<KRODlgCheckButton>(panel, "CheckButton006")->UserCheck(true);
  ASSERT_NE(command->GetSelector(), nullptr);
  // Picks of the cube, whose path runs through the root, reach the selector.
  KROPathElement* cubePath = MakePathElement(Get("Cube"));
  KROPickPath pick;
  pick.SetObjectPath(cubePath);
  cubePath->Release();
  EXPECT_EQ(KROManipulator::PostPointer(KROManipulator::Move, pick), command->GetSelector());

  const double top[3] = {5, 5, 10}, up[3] = {0, 0, 1};
  ASSERT_TRUE(command->PlaceConstraint(top, up, eye));
  ASSERT_TRUE(command->ReverseConstraint(0));  // the top face to face down
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), S_OK);
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  ASSERT_NE(command->GetWarningDocument(), nullptr);
  const KRO3DBagRep* warning = Vzm(command->GetWarningDocument())->GetBag();
  ASSERT_NE(warning, nullptr);
  EXPECT_GT(warning->GetChildCount(), 0);
  EXPECT_EQ(KROI3DGeoVisu_var(command->GetWarningDocument())->GiveRep(), warning);
  const std::vector<const KRO3DBagRep*> shown = viewer->GetReps();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), warning), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), Vzm(command->GetResultDocuments()[0])->GetBag()), 0);

  // Without the constraint: no warning, and it leaves the viewer.
  ASSERT_TRUE(command->DeleteConstraint(0));
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetWarningDocument(), nullptr);
  EXPECT_EQ(viewer->GetReps(), (std::vector<const KRO3DBagRep*>{command->GetSelectorRep()}));

  panel->Notify(panel->GetDiaCANCELNotification());
  frame->ProcessDelayedDestructions();
  EXPECT_TRUE(viewer->GetReps().empty());
  window->SetViewer(nullptr);
}

TEST_F(OffsetCommand, ThicknessBetweenTheTwoDistancesAndARefusedDistanceWarns) {
  Choose("Cube");
  auto* command = Start<KROQTOThicknessCommand>("Thickness");
  ASSERT_NE(command, nullptr);
  KROQTODistanceDlg* panel = command->GetPanel();
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor005")->GetValue(), 2.0);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor007")->GetValue(), -2.0);
  ASSERT_NE(panel->FindChild("CheckButton008"), nullptr);
  // A distance that is no number: refused, the warning box, back in state0.
  Widget<KROCkeUnitFrame>(panel, "Editor007")->UserSetText("abc");
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), E_INVALIDARG);
  ASSERT_NE(command->GetWarningBox(), nullptr);
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "Warning");
  command->GetWarningBox()->Notify(command->GetWarningBox()->GetDiaOKNotification());
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "state0");
  EXPECT_TRUE(command->GetResultDocuments().empty());
  Widget<KROCkeUnitFrame>(panel, "Editor007")->UserSetText("-2");
  panel->Notify(panel->GetDiaAPPLYNotification());
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  const double shell = kGrown - 216;
  double low[3], high[3];
  EXPECT_NEAR(Volume(*Vzm(command->GetResultDocuments()[0])->GetBag(), low, high), shell, 0.03 * shell);
  double second = 0;
  GetValFromSettings("Thickness2", &second, 0);
  EXPECT_EQ(second, -2.0);
}

TEST_F(OffsetCommand, SilhouetteOfTheViewsChosenAndNoViewWarns) {
  Choose("Cube");
  auto* command = Start<KROQTOSilhouetteCommand>("Silhouette");
  ASSERT_NE(command, nullptr);
  KROSilhouetteDlg* panel = command->GetPanel();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);
  EXPECT_EQ(Widget<KROCkeUnitFrame>(panel, "Editor005")->GetValue(), 20.0);
  // The six fixed views, all chosen, in a hidden list the button shows and hides.
  KROQTOListDialog* views = command->GetViewList();
  ASSERT_EQ(views->_list->GetLineCount(), 6);
  EXPECT_EQ(views->_list->GetColumnItem(0, 4), "Top");
  EXPECT_EQ(views->_list->GetSelect(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(views->IsVisible());
  Widget<KRODlgPushButton>(panel, "PushButton008")->UserPush();
  EXPECT_TRUE(views->IsVisible());
  views->Notify(views->GetWindCloseNotification());
  EXPECT_FALSE(views->IsVisible());
  // Only the top view: the cube seen from above.
  views->_list->UserSelectLine(4);
  EXPECT_EQ(std::string(Widget<KRODlgEditor>(panel, "Editor007")->GetText()), " 1");
  Widget<KROCkeUnitFrame>(panel, "Editor005")->UserSetText("1");
  panel->Notify(panel->GetDiaAPPLYNotification());
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  const KROBaseUnknown_var first = command->GetResultDocuments()[0];
  double low[3], high[3];
  EXPECT_NEAR(Volume(*Vzm(first)->GetBag(), low, high), 1000.0, 30.0);
  EXPECT_EQ(Vzm(first)->StorageName().ConvertToUTF8(), _dir.path() + "/Cube_.vzm");
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetResultDocuments()[0].get(), first.get());  // unchanged: not computed again
  float grain = 0;
  GetValFromSettings("Silhouette_grain", &grain, 0);
  EXPECT_EQ(grain, 1.0f);
  // No view: no silhouette, the warning, no result.
  views->_list->UserSelectLine(-1);
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), E_OUTOFMEMORY);
  EXPECT_TRUE(command->GetResultDocuments().empty());
  ASSERT_NE(command->GetWarningBox(), nullptr);
  command->GetWarningBox()->Notify(command->GetWarningBox()->GetWindCloseNotification());
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "state0");
}

TEST_F(OffsetCommand, WrappingAtTheRatioOfTheSliderAndOkSaves) {
  auto* command = Start<KROQTOWrappingCommand>("Wrapping");
  ASSERT_NE(command, nullptr);
  KROWrappingDlg* panel = command->GetPanel();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);  // nothing chosen
  KRODlgSlider* ratio = Widget<KRODlgSlider>(panel, "_ratSlider");
  EXPECT_NEAR(ratio->GetCurrentValue(), 0.1, 1e-6);
  EXPECT_EQ(ratio->GetMaximum(), 1.001);
  KROPathElement* cube = MakePathElement(Get("Cube"));
  EXPECT_TRUE(KROApplicationFrame::GetFrame()->PostPick(cube));
  cube->Release();
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);
  Widget<KROCkeUnitFrame>(panel, "Editor005")->UserSetText("1");
  ratio->UserSetValue(1.0);
  panel->Notify(panel->GetDiaOKNotification());
  ASSERT_NE(command->GetSaveBox(), nullptr);
  double low[3], high[3];
  EXPECT_NEAR(Volume(*Vzm(command->GetSaveBox()->GetDocument())->GetBag(), low, high), 1000.0, 1e-6);
  EXPECT_EQ(command->GetSaveBox()->UserSave(), S_OK);
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);
  float stored = 0;
  GetValFromSettings("Wrapping_ratio", &stored, 0);
  EXPECT_EQ(stored, 1.0f);
}

TEST_F(OffsetCommand, PartComparisonOfTwoPickedVersionsInTheDoubleViewer) {
  new KROCommandHeader("PartCompN", "OptimizerStudio", "KROQTOPartCompCommand");
  KROPrdProduct* newer = Root()->AddProduct(nullptr, "New", "New");
  newer->GetReference()->SetShape("Default", BoxBag(2, 0, 0, 10, 10, 15));
  Choose("Cube");
  auto* command = Start<KROQTOPartCompCommand>("PartCompN");
  ASSERT_NE(command, nullptr);
  KROPartComparisonDlg* panel = command->GetPanel();
  // The old product from the selection; the new one still to pick.
  EXPECT_EQ(Widget<KRODlgSelectorList>(panel, "SelectorList003")->GetColumnItem(0, 0), "Cube");
  EXPECT_EQ(Widget<KRODlgSelectorList>(panel, "SelectorList003")->GetSelect(), std::vector<int>{0});
  EXPECT_TRUE(command->GetList(2).empty());
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);
  // The settings' defaults: accuracy 5, display 5, both results where they stand.
  KRODlgCombo* type = Widget<KRODlgCombo>(panel, "_TypeCombo");
  ASSERT_EQ(type->GetLineCount(), 3);
  EXPECT_EQ(type->GetLine(2), "Added + removed");
  EXPECT_EQ(type->GetVisibleTextWidth(), 15);
  EXPECT_EQ(type->GetVisibleTextHeight(), 3);
  EXPECT_EQ(type->GetSelect(), 2);
  EXPECT_EQ(Widget<KRODlgCheckButton>(panel, "_PositionButton")->GetState(), KROStateClear);
  EXPECT_EQ(Widget<KRODlgSlider>(panel, "_ratSlider")->GetCurrentValue(), 1.0);
  EXPECT_STREQ(Widget<KRODlgLabel>(panel, "0123456789")->GetTitle(), "5mm");
  // A click on the second list makes it receive the pick.
  Widget<KRODlgSelectorList>(panel, "SelectorList006")->UserSelectLine(0);
  EXPECT_EQ(command->GetActiveList(), 2);
  EXPECT_TRUE(Widget<KRODlgSelectorList>(panel, "SelectorList003")->GetSelect().empty());
  KROPathElement* path = MakePathElement(newer);
  EXPECT_TRUE(KROApplicationFrame::GetFrame()->PostPick(path));
  path->Release();
  ASSERT_EQ(command->GetList(2).size(), 1u);
  EXPECT_EQ(command->GetList(1).size(), 1u);
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOn);
  // Accuracy 1, display twice that.
  Widget<KROCkeUnitFrame>(panel, "Editor009")->UserSetText("1");
  Widget<KRODlgSlider>(panel, "_ratSlider")->UserSetValue(2.0);
  EXPECT_STREQ(Widget<KRODlgLabel>(panel, "0123456789")->GetTitle(), "2mm");
  Widget<KRODlgSlider>(panel, "_ratSlider")->UserSetValue(1.0);
  panel->Notify(panel->GetDiaAPPLYNotification());
  ASSERT_EQ(command->GetResultDocuments().size(), 2u);
  EXPECT_EQ(Cells(command->GetResultDocuments()[0]), 400u);
  EXPECT_EQ(Cells(command->GetResultDocuments()[1]), 200u);
  KROQTODoubleViewer* viewer = command->GetDoubleViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->IsVisible());
  EXPECT_EQ(viewer->GetViewer(1)->GetReps().size(), 2u);
  EXPECT_EQ(viewer->GetViewer(2)->GetReps().size(), 2u);
  // The added material (viewer 1's second) and the removed one (viewer 2's
  // first) carry their colours in the top byte, with inheritance mode 4.
  const KRO3DBagRep* added = viewer->GetViewer(1)->GetReps()[1];
  const KRO3DBagRep* removed = viewer->GetViewer(2)->GetReps()[0];
  EXPECT_EQ(added->GetGraphicAttribute() >> 24, 247u);
  EXPECT_EQ(removed->GetGraphicAttribute() >> 24, 246u);
  EXPECT_EQ(added->GetInheritance(), 4);
  EXPECT_EQ(removed->GetInheritance(), 4);
  EXPECT_NE(std::string(viewer->GetTitle(2)->GetTitle()).find("New"), std::string::npos);
  // Turning one view turns the other once, with no echo.
  const double eye[3] = {30, 40, 50}, target[3] = {5, 5, 5}, up[3] = {0, 0, 1};
  viewer->GetViewer(1)->GetMain3DViewpoint()->SetView(eye, target, up);
  double copied[3], at[3], upward[3];
  viewer->GetViewer(2)->GetMain3DViewpoint()->GetView(copied, at, upward);
  EXPECT_EQ(std::vector<double>(copied, copied + 3), std::vector<double>(eye, eye + 3));
  EXPECT_EQ(viewer->GetViewer(2)->GetDrawCount(), 1);
  EXPECT_EQ(viewer->GetViewer(1)->GetDrawCount(), 0);
  viewer->GetViewer(2)->GetMain3DViewpoint()->SetView(target, eye, up);
  EXPECT_EQ(viewer->GetViewer(1)->GetDrawCount(), 1);
  // Unchanged: compared once. Added only: the second viewer shows the new product alone.
  const KROBaseUnknown_var first = command->GetResultDocuments()[0];
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetResultDocuments()[0].get(), first.get());
  type->UserSelect(0);
  panel->Notify(panel->GetDiaAPPLYNotification());
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  EXPECT_EQ(viewer->GetViewer(2)->GetReps().size(), 1u);
  int stored = -1;
  GetValFromSettings("Compar_type", &stored, 0);
  EXPECT_EQ(stored, 0);
  // Placed apart, each in its own frame: the same cells as where they overlap.
  const double away[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 0, 0};
  newer->SetPosition(away);
  type->UserSelect(2);
  Widget<KRODlgCheckButton>(panel, "_PositionButton")->UserCheck(true);
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetComparisonType(), 5);
  ASSERT_EQ(command->GetResultDocuments().size(), 2u);
  EXPECT_EQ(Cells(command->GetResultDocuments()[0]), 400u);
  EXPECT_EQ(Cells(command->GetResultDocuments()[1]), 200u);
  // A version without representation: the warning, Apply and OK off.
  Widget<KRODlgSelectorList>(panel, "SelectorList006")->UserSelectLine(0);  // odd: picks off
  Widget<KRODlgSelectorList>(panel, "SelectorList006")->UserSelectLine(0);  // even: picks on
  path = MakePathElement(Get("P"));
  EXPECT_TRUE(KROApplicationFrame::GetFrame()->PostPick(path));
  path->Release();
  EXPECT_EQ(static_cast<KROPrdProduct*>(command->GetList(2)[0]->GetImpl(0))->GetName(), "P");
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), E_FAIL);
  ASSERT_NE(command->GetWarningBox(), nullptr);
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "Warning");
  EXPECT_EQ(panel->GetApplySensitivity(), KROSensitivityOff);
  command->GetWarningBox()->Notify(command->GetWarningBox()->GetDiaOKNotification());
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "state0");
  // Closing the viewer hides it; Cancel ends the command.
  viewer->Notify(viewer->GetWindCloseNotification());
  EXPECT_FALSE(viewer->IsVisible());
  panel->Notify(panel->GetDiaCANCELNotification());
  EXPECT_EQ(KROApplicationFrame::GetFrame()->GetCurrentCommand(), nullptr);
}

TEST_F(OffsetCommand, SweptVolumeOfAShuttleRecordedOnlyWhenOkAndWarnedForAPartsProduct) {
  new KROCommandHeader("QTOSweptVol", "OptimizerStudio", "KROQTOSweptVolumeCommand");
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer"))
    repo->WriteSetting("Manage_sweptvolume_As_Alternate_Shape", 1);
  KROPrdProduct* unit = BoxProduct(Root(), "Unit", 1, 1, 1);
  KROPrdProduct* brick = BoxProduct(Root(), "Brick", 1, 2, 3);
  // A shuttle carrying both, moved by (2, 0, 0) in two steps: the replay
  // records each carried product's motion.
  KROSiShuttle* shuttle = new KROSiShuttle("Shuttle.1");
  shuttle->AddProduct(unit);
  shuttle->AddProduct(brick);
  NOVRAReplay* replay = new NOVRAReplay;
  NOVRASiSiLaw::Position still = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, moved = still;
  moved[9] = 2;
  ASSERT_EQ(shuttle->RecordMotion(replay->GetStoryBoard(), {0.0, 10.0}, {still, moved}, Steps(2)), 2);
  KROISiMuSimulate* simulation = new KROISiMuSimulate;
  simulation->AddDrivableObject(shuttle);
  replay->AddSimulation(simulation);
  simulation->Release();
  _document->AddReplay(replay);
  replay->Release();

  // The shuttle, then the products the storyboard drives, all chosen.
  auto* command = Start<KROQTOSweptVolumeCommand>("QTOSweptVol");
  ASSERT_NE(command, nullptr);
  KROSweptVolumeDlg* panel = command->GetPanel();
  ASSERT_EQ(command->GetCandidates().size(), 3u);
  EXPECT_EQ(command->GetCandidates()[0].get(), static_cast<KROBaseUnknown*>(shuttle));
  EXPECT_EQ(command->GetChosenShuttles().size(), 1u);
  EXPECT_EQ(command->GetChosenProducts().size(), 2u);
  EXPECT_STREQ(Widget<KRODlgEditor>(panel, "Editor005")->GetText(), " 3");
  EXPECT_EQ(frame->GetEditor()->GetCSO()->GetSize(), 3);
  KROQTOListDialog* list = command->GetListPanel();
  ASSERT_EQ(list->_list->GetLineCount(), 3);
  EXPECT_EQ(list->_list->GetColumnItem(0, 0), "Shuttle.1");
  EXPECT_EQ(list->_list->GetSelect(), (std::vector<int>{0, 1, 2}));
  // A pick of the shuttle takes it out and puts it back.
  KROPathElement* path = new KROPathElement;
  path->AddChildElement(shuttle);
  EXPECT_TRUE(frame->PostPick(path));
  EXPECT_TRUE(command->GetChosenShuttles().empty());
  EXPECT_STREQ(Widget<KRODlgEditor>(panel, "Editor005")->GetText(), " 2");
  EXPECT_TRUE(frame->PostPick(path));
  EXPECT_EQ(command->GetChosenShuttles().size(), 1u);
  path->Release();
  // Only the shuttle's line: no product chosen, the shuttle's two swept.
  list->_list->UserSelectLine(0);
  EXPECT_EQ(command->GetChosenShuttles().size(), 1u);
  EXPECT_TRUE(command->GetChosenProducts().empty());
  EXPECT_STREQ(list->_editor->GetText(), " 1");

  // Apply with the journal off: a command's call, its documents named after
  // the products. With the journal on, an Apply that computes (the detail
  // switch changed) records nothing, though its call names the documents as
  // a script's does; OK's call, computing nothing new, is recorded.
  auto recorded = [] {
    const std::vector<std::string>& j = KROIExecLogEnv::GetJournal();
    return std::count(j.begin(), j.end(), std::string("NOVRASweptVolumes#8"));
  };
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), S_OK);
  ASSERT_EQ(command->GetResultDocuments().size(), 2u);
  EXPECT_EQ(Vzm(command->GetResultDocuments()[0])->StorageName().ConvertToUTF8(),
            _dir.path() + "/Unit_SWEPTVOLUME.vzm");
  double low[3], high[3];
  const auto* commandLod =
      dynamic_cast<const KRO3DLodRep*>(Vzm(command->GetResultDocuments()[0])->GetBag()->GetChild(0));
  ASSERT_NE(commandLod, nullptr);
  EXPECT_EQ(commandLod->GetLodCount(), 1);
  KROIExecLogEnv::ClearJournal();
  KROIExecLogEnv::SetLogOn(1);
  Widget<KRODlgCheckButton>(panel, "CheckButton007")->UserCheck(true);
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_TRUE(KROIExecLogEnv::GetJournal().empty());
  EXPECT_EQ(KROIExecLogEnv::IsLogActive(), 1);  // allowed again
  ASSERT_EQ(command->GetResultDocuments().size(), 2u);
  EXPECT_EQ(Vzm(command->GetResultDocuments()[0])->StorageName().ConvertToUTF8(),
            _dir.path() + "/SWEPTVOLUME_result_1.vzm");
  const auto* lod = dynamic_cast<const KRO3DLodRep*>(Vzm(command->GetResultDocuments()[0])->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->GetLodCount(), 2);
  // The unit cube moved by 2 along x, carried by the shuttle (its own shape
  // swept again, not the former result).
  EXPECT_NEAR(Volume(*static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(1)), low, high), 3.0, 1e-9);
  EXPECT_EQ(brick->GetReference()->GetActiveShape(), "SWEPTVOLUME");
  const KROBaseUnknown_var applied = command->GetResultDocuments()[0];
  panel->Notify(panel->GetDiaOKNotification());
  EXPECT_EQ(recorded(), 1);
  ASSERT_NE(command->GetSaveBox(), nullptr);
  EXPECT_EQ(command->GetSaveBox()->GetDocument(), applied.get());
  EXPECT_EQ(command->GetSaveBox()->UserSave(), S_OK);
  ASSERT_NE(command->GetSaveBox(), nullptr);
  EXPECT_EQ(command->GetSaveBox()->UserSave(), S_OK);
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  KROIExecLogEnv::SetLogOn(0);
  KROIExecLogEnv::ClearJournal();

  // The brick made from a part document: the warning "PartInSelection", the
  // sweeps kept in the one common document; closing the warning goes back.
  brick->GetReference()->SetPartDocument(_dir.File("Brick.KROPart"));
  for (KROPrdProduct* p : {unit, brick}) p->GetReference()->SetActiveShape("Default");
  command = Start<KROQTOSweptVolumeCommand>("QTOSweptVol");
  ASSERT_NE(command, nullptr);
  panel = command->GetPanel();
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), E_INVALIDARG);
  ASSERT_NE(command->GetWarningBox(), nullptr);
  EXPECT_TRUE(command->GetWarningBox()->IsVisible());
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "Warning");
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  EXPECT_EQ(Vzm(command->GetResultDocuments()[0])->StorageName().ConvertToUTF8(),
            _dir.path() + "/SWEPTVOLUME_result.vzm");
  EXPECT_EQ(Vzm(command->GetResultDocuments()[0])->GetBag()->GetChildCount(), 2);
  command->GetWarningBox()->Notify(command->GetWarningBox()->GetDiaOKNotification());
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "state0");
  EXPECT_EQ(command->GetWarningBox(), nullptr);
  EXPECT_EQ(command->GetResultDocuments().size(), 1u);
  panel->Notify(panel->GetDiaCANCELNotification());
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  shuttle->Release();
}

TEST_F(OffsetCommand, SweptVolumeOfTheProductsAReplayDrivesByCommand) {
  new KROCommandHeader("QTOSweptVol", "OptimizerStudio", "KROQTOSweptVolumeCommand");
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  // A document without replay: the warning, and the command ends at once.
  frame->StartCommand("QTOSweptVol");
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  EXPECT_NE(frame->GetMainWindow()->FindChild("Info"), nullptr);

  KROPrdProduct* unit = BoxProduct(Root(), "Unit", 1, 1, 1);
  KROPrdProduct* brick = BoxProduct(Root(), "Brick", 1, 2, 3);
  KROPrdProduct* bare = Get("P");  // no representation
  ASSERT_NE(bare, nullptr);
  NOVRAReplay* replays[2] = {new NOVRAReplay, new NOVRAReplay};
  for (KROPrdProduct* p : {unit, brick, bare}) {
    NOVRASiSiStoryBoard* board = replays[0]->GetStoryBoard();
    NOVRASiSiLaw* law = Translation(p, 2, 0, Steps(2));
    board->AddLaw(board->AddObject(p, "Position"), law);
    law->Release();
  }
  replays[1]->GetStoryBoard()->AddObject(brick, "Position");
  for (NOVRAReplay* r : replays) {
    _document->AddReplay(r);
    r->Release();
  }

  // The first replay current, its three products the candidates, all chosen.
  auto* command = Start<KROQTOSweptVolumeCommand>("QTOSweptVol");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetCurrentReplay(), replays[0]);
  KROSweptVolumeDlg* panel = command->GetPanel();
  ASSERT_NE(panel, nullptr);
  KRODlgCombo* combo = Widget<KRODlgCombo>(panel, "Combo003");
  EXPECT_EQ(combo->GetLineCount(), 2);
  EXPECT_EQ(combo->GetSelect(), 0);
  EXPECT_EQ(command->GetCandidates().size(), 3u);
  EXPECT_EQ(command->GetChosenProducts().size(), 3u);
  EXPECT_STREQ(Widget<KRODlgEditor>(panel, "Editor005")->GetText(), " 3");
  EXPECT_EQ(frame->GetEditor()->GetCSO()->GetSize(), 3);
  // A pick of a chosen candidate takes it out, another puts it back; a pick
  // of anything else changes nothing.
  auto pick = [&](KROPrdProduct* p) {
    KROPathElement* path = MakePathElement(p);
    EXPECT_TRUE(frame->PostPick(path));
    path->Release();
  };
  pick(brick);
  EXPECT_EQ(command->GetChosenProducts().size(), 2u);
  pick(brick);
  EXPECT_EQ(command->GetChosenProducts().size(), 3u);
  pick(Get("Cube"));
  EXPECT_EQ(command->GetChosenProducts().size(), 3u);
  // The list panel: the button shows it; its lines chosen are exactly the
  // chosen products. The product without representation alone sweeps
  // nothing: no result, no warning.
  Widget<KRODlgPushButton>(panel, "PushButton006")->UserPush();
  KROQTOListDialog* list = command->GetListPanel();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsVisible());
  ASSERT_EQ(list->_list->GetLineCount(), 3);
  EXPECT_EQ(list->_list->GetColumnItem(0, 2), "P");
  EXPECT_EQ(list->_list->GetSelect(), (std::vector<int>{0, 1, 2}));
  list->_list->UserSelectLine(2);
  ASSERT_EQ(command->GetChosenProducts().size(), 1u);
  EXPECT_EQ(static_cast<KROPrdProduct*>(command->GetChosenProducts()[0]->GetImpl(0))->GetName(), "P");
  EXPECT_STREQ(list->_editor->GetText(), " 1");
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), E_FAIL);
  EXPECT_TRUE(command->GetResultDocuments().empty());
  EXPECT_EQ(command->GetWarningBox(), nullptr);
  EXPECT_STREQ(command->GetCurrentState()->GetName(), "state0");
  list->Notify(list->GetWindCloseNotification());
  EXPECT_FALSE(list->IsVisible());

  // The second replay from the combo: its one product; back to the first,
  // all three chosen again.
  combo->UserSelect(1);
  EXPECT_EQ(command->GetCurrentReplay(), replays[1]);
  ASSERT_EQ(command->GetCandidates().size(), 1u);
  EXPECT_EQ(command->GetChosenProducts().size(), 1u);
  combo->UserSelect(0);
  ASSERT_EQ(command->GetChosenProducts().size(), 3u);
  EXPECT_STREQ(Widget<KRODlgEditor>(panel, "Editor005")->GetText(), " 3");

  // The brick taken out, the detail switch on: the unit cube from x = 0 to
  // 2 (the product without representation skipped), its interpolation
  // enclosing 3 exactly, with the coarse level.
  pick(brick);
  ASSERT_EQ(command->GetChosenProducts().size(), 2u);
  Widget<KRODlgCheckButton>(panel, "CheckButton007")->UserCheck(true);
  panel->Notify(panel->GetDiaAPPLYNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), S_OK);
  ASSERT_EQ(command->GetResultDocuments().size(), 1u);
  const KROBaseUnknown_var result = command->GetResultDocuments()[0];
  const KROVzmDocument* document = Vzm(result);
  EXPECT_EQ(document->StorageName().ConvertToUTF8(), _dir.path() + "/SWEPTVOLUME_result.vzm");
  ASSERT_EQ(document->GetBag()->GetChildCount(), 1);
  const auto* lod = dynamic_cast<const KRO3DLodRep*>(document->GetBag()->GetChild(0));
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->GetLodCount(), 2);
  double low[3], high[3];
  EXPECT_NEAR(Volume(*static_cast<const KRO3DBagRep*>(lod->GetLod(0)->GetChild(1)), low, high), 3.0, 1e-9);
  // OK, unchanged, keeps that result and saves it through the save box;
  // the command ends.
  panel->Notify(panel->GetDiaOKNotification());
  EXPECT_EQ(command->GetLastComputationStatus(), S_OK);
  ASSERT_NE(command->GetSaveBox(), nullptr);
  EXPECT_EQ(command->GetSaveBox()->GetDocument(), result.get());
  EXPECT_EQ(command->GetSaveBox()->UserSave(), S_OK);
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
}
