// Context of a thickness run.
#include "KROhkContext.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROAttributeStore.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROFace.h"
#include "KROSurface.h"
#include "KROGeoFactory.h"
#include "KROTopOpInError.h"
#include "KROTopOpErrorCommon.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkTraceSwitches.h"
#include "KROhkSurfRep.h"
#include "KROhkVisualDebug.h"
#include "KRODebugThick.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDump.h"
#include "KROPLXOutput.h"

namespace {

// Sets up, holds and takes down what one run shares: a chain of elements per class, the attribute
// keys used on the input body, the tolerance and the debug outputs. The constructor checks the
// body, notes the factory's last tag and hands keys to chains. EndWorkingWithDomain empties the
// chains except IERep between domains; the destructor empties them all, strips the run's
// attributes from the input and removes the geometry created since the noted tag. Both follow the
// order in kTeardown, since elements refer to each other across chains.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkContext";
// Largest number of domains a body of a run may have.
const int32_t kMaxDomains = 1000000;

struct ChainSpec {
  const char* name;
  int16_t marks;
};
// Indexed by the Chain enumeration, so the rows must stay in its order: a row out of place would
// give a chain another's name and marks. A new chain also needs a place in kTeardown, or its
// elements outlive the domain.
const ChainSpec kChains[KROhkContext::NbChains] = {
    {"OfSur", 2}, {"ItECrv", 2},   {"SRep", 2},   {"VRep", 3},   {"VRBk", 1},    {"IERep", 2},
    {"ERep", 2},  {"ERBk", 1},     {"ECvRp", 2},  {"Tp", 3},     {"AcPt", 1},    {"FRep", 1},
    {"DgPt", 1},  {"Skbv", 1},     {"MErp", 1},   {"VolRep", 1}, {"PCRep", 1},   {"LRep", 1},
    {"Sector", 1}, {"GAcPt", 1},   {"ShellRep", 1}, {"Subset", 1}, {"Anomaly", 1}, {"TriSurPt", 1}};

// Order of the end-of-domain teardown: elements that point to others go
// first. "IERep" survives across domains.
const KROhkContext::Chain kTeardown[] = {
    KROhkContext::GAcPt,  KROhkContext::AcPt,     KROhkContext::VRBk,    KROhkContext::ERBk,
    KROhkContext::VRep,   KROhkContext::Tp,       KROhkContext::OfSur,   KROhkContext::Sector,
    KROhkContext::Skbv,   KROhkContext::LRep,     KROhkContext::PCRep,   KROhkContext::ERep,
    KROhkContext::MErp,   KROhkContext::DgPt,     KROhkContext::FRep,    KROhkContext::VolRep,
    KROhkContext::ShellRep, KROhkContext::SRep,   KROhkContext::ECvRp,   KROhkContext::ItECrv,
    KROhkContext::Subset, KROhkContext::Anomaly,  KROhkContext::TriSurPt};

// An input error of the run, logged as a failure point of this unit.
[[noreturn]] void InputError(int point, unsigned number, const char* key) {
  KRObftier(point, kUnit, KROErrThrower, new KROTopOpInError(number, key, KRO_BREPOPS_CATALOG));
  // Reached only if KRObftier returns; it keeps the promise of [[noreturn]].
  std::abort();
}

KROPLXOutput* SpecialCaseStreamOf(KROhkContext* context) { return context->GetPilot().GetSpecialCaseStream(); }

// The unit's row in the debug pilot's table.
const int kDebugRow = 21;

// A text value of the pilot, empty when unset.
std::string TextValue(KROhkDbgPilot* pilot, const char* name) {
  char* text = nullptr;
  pilot->InitVal(name, &text, 3, nullptr);
  // The text handed back by InitVal belongs to the caller. It is released on return, after the
  // result has been copied from it.
  std::unique_ptr<char[]> owned(text);
  return text ? std::string(text) : std::string();
}

// A class-output value without its mode word and the blanks around.
std::string OutputName(const std::string& value) {
  // Example: "  append  trace.txt " is trimmed, loses "append " and is trimmed again to
  // "trace.txt". A bare "append" has no blank after it once trimmed, so it is taken as a name.
  std::string v = value;
  auto trim = [&v]() {
    const size_t a = v.find_first_not_of(" \t");
    const size_t b = v.find_last_not_of(" \t");
    v = a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
  };
  trim();
  for (const char* mode : {"append ", "replace "})
    if (v.compare(0, std::strlen(mode), mode) == 0) {
      v = v.substr(std::strlen(mode));
      trim();
    }
  return v;
}

}  // namespace

KROhkContext::KROhkContext(KROBody* body, int16_t optionMode, KROhkDbgPilot* debugPilot)
    : _pilot(optionMode, debugPilot) {
  // Comes first because the outputs and the keys are set on the chains further down.
  for (int i = 0; i < NbChains; ++i) _chains[i] = std::make_unique<KROhkChainMaster>(kChains[i].marks, kChains[i].name);
  KROhkSpecialCase::SetStreamOfContext(SpecialCaseStreamOf);
  if (!body) KROhkFail(2101, kUnit);
  _body = body;
  _factory = body->GetFactory();
  // The mark between the input and the run: RemoveRunGeometry treats objects with a higher tag as
  // the run's own. It has to be read before the run creates geometry.
  _firstRunTag = _factory->GetLastTag();
  KROhkDbgPilot* pilot = debugPilot ? debugPilot : KROhkDbgPilot::Get();
  _dbg = pilot->GetDbg(kDebugRow);
  const int16_t dbg = _dbg;
  ReadTraceSwitches(pilot);
  if (dbg) KROPLXOutput::std_out << " KROhkContext::constructeur" << "\n";
  InitClassOutput(pilot);
  // With a resolution of 0.001 and a factor of 10, the run works at 0.01.
  _tolerance = _factory->GetResolution() * _pilot.GetResolutionFactor();
  _nbDomains = body->GetNbDomains();
  int16_t lowest = 0, highest = 0;
  for (int32_t i = 1; i <= _nbDomains; ++i) {
    KRODomain* d = body->GetDomain(i);
    if (!d) KROhkFail(2102, kUnit);
    const int16_t dim = d->GetLowDimension();
    // The first domain sets both bounds, so the starting zeros do not count as a dimension.
    if (i == 1 || dim < lowest) lowest = dim;
    if (i == 1 || dim > highest) highest = dim;
  }
  // All domains must have one dimension: a shell beside a volume gives 2 and 3 and is refused. A
  // body without domains leaves both at 0, passes here and fails the next test.
  if (lowest != highest) InputError(2103, 7, "TopOpInInvalidDimension");
  _dimension = lowest;
  if (_dimension < 2) InputError(2104, 9, "TopOpInInvalidShellOperand");
  if (_dimension > 3) InputError(2105, 7, "TopOpInInvalidDimension");
  // Fresh keys for each context keep the attributes of one run apart from those of another on the
  // same cells.
  for (int32_t& k : _keys) k = KROGiveUniqueAttributeKey();
  // These seven chains receive their key here; the remaining keys, such as NormalSurfKey, are read
  // from the table directly.
  _chains[IERep]->SetAttributeKey(_keys[InitERepKey]);
  _chains[ERep]->SetAttributeKey(_keys[ERepKey]);
  _chains[FRep]->SetAttributeKey(_keys[FRepKey]);
  _chains[SRep]->SetAttributeKey(_keys[SRepKey]);
  _chains[OfSur]->SetAttributeKey(_keys[SurfaceOffsetKey]);
  _chains[ECvRp]->SetAttributeKey(_keys[ECrvRepKey]);
  _chains[ItECrv]->SetAttributeKey(_keys[InitECrvKey]);
  _visualDebug = std::make_unique<KROhkVisualDebug>(this);
  if (dbg) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkContext::KROhkContext - sortie du constructeur," << " Objet construit:\n";
    Dump(out);
    out << "\n";
  }
}

// The switches are static, so a value read here holds for the whole process and outlasts this
// context.
void KROhkContext::ReadTraceSwitches(KROhkDbgPilot* pilot) {
  static const struct {
    const char* name;
    int16_t (*get)();
    void (*set)(int16_t);
  } kSwitches[] = {
      {"KROThickDisconnect2DTracesOn", KROhkDisconnect2DSwitches::GetDisconnect2DTraces,
       KROhkDisconnect2DSwitches::SetDisconnect2DTraces},
      {"KROThickDisconnect3DTracesOn", KROhkDisconnect3DSwitches::GetDisconnect3DTraces,
       KROhkDisconnect3DSwitches::SetDisconnect3DTraces},
      {"KROThicknessJournalTracesOn", KROhkEdgeRep::GetJournalTraces, KROhkEdgeRep::SetJournalTraces},
      // The switch with which dumps write addresses (FormatTraceAddress).
      {"ShowAddr", []() { return KROhkShowAddr; }, [](int16_t v) { KROhkShowAddr = v; }}};
  for (const auto& s : kSwitches) {
    const int16_t current = s.get();
    // The present state is both the starting value and the default passed to InitVal, so that a
    // switch the pilot does not mention keeps its state.
    int16_t value = current;
    pilot->InitVal(s.name, &value, 0, &current);
    s.set(value);
  }
}

void KROhkContext::DumpAll() const {
  KROPLXOutput& out = KROPLXOutput::std_out;
  static const struct {
    Chain chain;
    const char* heading;
  } kDumped[] = {{Tp, "de tous les KROhkPoint"},  {SRep, "des SReps"},       {VRep, "des KROhkVertexRep"},
                 {Skbv, "des KROhkSkinBorderVRep"}, {ERep, "des KROhkEdgeRep"}, {MErp, "des KROhkMultiERep"},
                 {FRep, "des KROhkFaceRep"},       {ShellRep, "des KROhkShellRep"}, {VolRep, "des KROhkVolRep"}};
  for (const auto& d : kDumped) {
    out << "KROhkContext::DumpAll - sortie : liste " << d.heading << "\n";
    _chains[d.chain]->DumpClass(out, 0, 1, nullptr, nullptr);
  }
  KROhkUtilDump::DumpBody(_body, out, this, -1);
  out << "KROhkContext::DumpAll - sortie" << "\n";
}

// The context owns both the file and the stream that writes to it. Callers get a plain pointer,
// which stays valid when the vectors grow because the stream itself does not move. Null when the
// file cannot be opened.
KROPLXOutput* KROhkContext::OpenClassOutput(const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(KROhkOpenDebugFile(name.c_str()), fclose);
  if (!file) return nullptr;
  _classOutputs.push_back(std::make_unique<KROPLXOutput>(file.get()));
  _classFiles.push_back(std::move(file));
  return _classOutputs.back().get();
}

// A class's own value comes before the common one. With "all.txt" as ClassOutput and "srep.txt" as
// the value of one class, that class writes to "srep.txt" and the classes without a value share
// "all.txt". With neither value the chain gets a null output.
void KROhkContext::InitClassOutput(KROhkDbgPilot* pilot) {
  const std::string common = OutputName(TextValue(pilot, "ClassOutput"));
  KROPLXOutput* commonOutput = nullptr;
  bool commonTried = false;
  for (auto& chain : _chains) {
    const std::string own = OutputName(TextValue(pilot, (std::string(chain->GetShortClassName()) + "Output").c_str()));
    KROPLXOutput* out = nullptr;
    if (own == "console" || (own.empty() && common == "console")) {
      out = &KROPLXOutput::std_out;
    } else if (!own.empty() && own != common) {
      out = OpenClassOutput(own);
    } else if (!common.empty()) {
      if (!commonTried) commonOutput = OpenClassOutput(common);
      // Set even when the opening failed, so that it is tried once and not again for each chain.
      commonTried = true;
      out = commonOutput;
    }
    chain->SetDumpOutput(out);
  }
}

// Called at the end of the constructor and at the start of the destructor, since it reads the
// chains, keys and pilot, which must all be there.
void KROhkContext::Dump(KROPLXOutput& out) const {
  const std::string rule(67, '-');
  const std::string indent(14, ' ');
  out << rule << "\n";
  out << "KROhkContext: adresse         =";
  KROhkTraceAddress(out, this, "KROhkContext");
  out << "\n" << indent << "_Factory        =";
  KROhkTraceAddress(out, _factory, "KROGeoFactory");
  out << "\n" << indent << "_InitialBody    =" << (_body ? _body->GetPersistentTag() : 0);
  out << "\n" << indent << "_NbDomains      =" << _nbDomains;
  out << "\n" << indent << "_BodyDimension  =" << _dimension;
  out << "\n" << indent << "_FaceOffsetKey  =" << _keys[FaceOffsetKey] << " _SurfaceOffsetKey =" << _keys[SurfaceOffsetKey];
  out << "\n" << indent << "_ImageSurfaceKey =" << _keys[ImageSurfaceKey] << " _TouchedKey =" << _keys[TouchedKey]
      << " _SRepKey =" << _keys[SRepKey] << " _FRepKey =" << _keys[FRepKey] << " _VRepKey =" << _keys[VRepKey];
  out << "\n" << indent << "_InitECrvKey =" << _keys[InitECrvKey] << " _ECrvRepKey = " << _keys[ECrvRepKey]
      << " _ERepKey =" << _keys[ERepKey];
  out << "\n" << indent << "_NormalSurfKey  =" << _keys[NormalSurfKey] << " _EdgeExtrapolKey  =" << _keys[EdgeExtrapolKey];
  // No debug object of a stage exists in a run yet.
  out << "\n" << indent << "_dbgHomotp=0 _dbgEdgeOff =0 _dbgOffSur =0";
  out << "\n" << indent << "_Pilot = ";
  _pilot.Dump(out);
  out << "\n" << indent << "_CurManThick = 0";
  static const struct {
    const char* label;
    Chain chain;
  } kListed[] = {{"_OfSurAdmin :", OfSur},       {"_InitECrvAdmin :", ItECrv}, {"_SRepAdmin :", SRep},
                 {"_VRepAdmin :", VRep},         {"_VRepBkAdmin :", VRBk},     {"_ERepAdmin :", ERep},
                 {"_ERepBkAdmin :", ERBk},       {"_ECrvRepAdmin :", ECvRp},   {"_ThkPtAdmin :", Tp},
                 {"_AcPtAdmin :", AcPt},         {"_FRepAdmin :", FRep},       {"_SkbvAdmin :", Skbv},
                 {"_MERepAdmin :", MErp},        {"_ShellRepAdmin :", ShellRep}, {"_VolRepAdmin :", VolRep},
                 {"_GAcPtAdmin  :", GAcPt},      {"_SubsetAdmin  :", Subset}};
  for (const auto& l : kListed) {
    out << "\n" << indent << l.label << "\n" << indent;
    KROhkTraceAddress(out, _chains[l.chain].get(), _chains[l.chain]->GetShortClassName());
  }
  out << "\n" << rule << "\n";
}

KROhkContext::~KROhkContext() {
  if (_dbg) {
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkContext::destructeur de l'objet suivant:\n";
    Dump(out);
    out << "\n";
  }
  // The bulk flags are not raised here, so destructors such as that of KROhkAccuPt still unlink
  // from their peers. The order makes this possible: AcPt goes before Tp, PCRep and SRep, whose
  // elements it reaches.
  for (KROhkContext::Chain c : kTeardown) KROhkAlgoElt::DeleteAll(_chains[c].get());
  // Last, as the other chains' elements may refer to it; EndWorkingWithDomain leaves it alone for
  // the same run's next domain.
  KROhkAlgoElt::DeleteAll(_chains[IERep].get());
  if (_visualDebug) _visualDebug->Reset();
  _visualDebug.reset();
  if (!_body) return;
  // The pocket-offset borders recorded on the pcurves of the input's edges
  // go with their records.
  KROhkUtilAttrib::RemoveKeyOnCells(_body, 2, _keys[NormalSurfKey], 1, KROhkUtilAttrib::ReleasePocketOffsetBorder);
  // The input keeps none of the run's attributes.
  KROListPtrKROCell cells;
  // The release of the NormalSurfKey records has to come before this pass, which deletes
  // attributes without calling a release function.
  _body->GetAllCells(cells);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROCell* cell = cells[i];
    // Only faces have a surface to strip as well; for other cells support stays null and is
    // skipped.
    KROGeometry* support = cell->GetDimension() == 2 ? static_cast<KROFace*>(cell)->GetSurface() : nullptr;
    for (int32_t k : _keys) {
      // The test before each deletion matters for surfaces shared by several faces: the first face
      // strips the surface and the next one finds nothing left.
      if (cell->HasAttribute(k)) cell->DeleteAttribute(k);
      if (support && support->HasAttribute(k)) support->DeleteAttribute(k);
    }
  }
  // Comes after the elements and attributes are gone, so that they no longer refer to the geometry
  // removed here.
  RemoveRunGeometry();
}

void KROhkContext::RemoveRunGeometry() {
  // The locks held the run's geometry for its elements, which are gone.
  _locks.UnlockAll();
  const int32_t last = _factory->GetLastTag();
  // Nothing was created. Otherwise the tags above the mark are looked at: from 150 down to 121
  // when the run began at 120 and ended at 150.
  if (last <= _firstRunTag) return;
  // A removal takes with an object what only it used: the former objects
  // the run's objects use are held meanwhile, so that none of them goes.
  KROPLXFormol former;
  std::vector<KROGeometry*> links;
  // This pass only takes holds. It must be complete before the first removal, because one removal
  // could already take a former object along.
  for (int32_t tag = last; tag > _firstRunTag; --tag) {
    KROGeometry* g = _factory->GetObjectByTag(tag);
    if (!g) continue;
    g->GetLinks(links, 0);
    for (KROGeometry* l : links)
      if (l && _factory->IsValidObject(l) && l->GetPersistentTag() <= _firstRunTag) former.lock(l);
  }
  // Newest first, since an object mostly uses older ones; an object used
  // by a newer one that goes is taken on a later pass.
  for (bool again = true; again;) {
    again = false;
    for (int32_t tag = last; tag > _firstRunTag; --tag) {
      KROGeometry* g = _factory->GetObjectByTag(tag);
      // Tags already emptied, by this loop or along with another object, give null. Topology,
      // objects of mode 1 and objects still in use are left in the factory.
      if (!g || g->IsATypeOf(KROTypeTopology) || g->GetMode() == 1 || g->GetUseCount() > 0) continue;
      if (_factory->Remove(g, 1)) again = true;
    }
  }
}

// A test of consistency that changes nothing. The dimension must be 2 or 3, as the constructor
// requires.
void KROhkContext::Check(int) const {
  if (!_factory || !_body) KROhkFail(2108, kUnit);
  if (_nbDomains < 0 || _nbDomains > kMaxDomains) KROhkFail(9002, kUnit);
  if (_dimension != 2 && _dimension != 3) KROhkFail(2109, kUnit);
  static const struct {
    Chain chain;
    int point;
  } kRoots[] = {{OfSur, 2110}, {SRep, 2111}, {VRep, 2112},     {VRBk, 2113},   {ERep, 2114},
                {FRep, 2115},  {ShellRep, 2116}, {VolRep, 2117}, {ERBk, 2118}, {Tp, 2119},
                {AcPt, 2120},  {GAcPt, 2121}, {Subset, 2122}};
  for (const auto& r : kRoots) {
    // Only the first element of each listed chain is looked at, so this is a quick test and no
    // full walk. An empty chain has no root and passes.
    const KROhkAlgoElt* root = _chains[r.chain]->GetRoot();
    if (root && root->GetContext() != this) KROhkFail(r.point, kUnit);
  }
}

// An index outside the table gives null instead of a failure, so callers with a computed index
// have to test the result.
KROhkChainMaster* KROhkContext::GetChain(int index) {
  return index >= 0 && index < NbChains ? _chains[index].get() : nullptr;
}

void KROhkContext::EndWorkingWithDomain() {
  // With a display switch on, the domain's objects stay to be shown.
  if (KRODebugThick::IsShowWire() || KRODebugThick::IsShowSkin()) return;
  // No surface rep may point to an element about to go.
  KROhkChainMaster* sReps = _chains[SRep].get();
  // Runs while all chains are still full, because SRep comes late in kTeardown and its reps would
  // otherwise keep pointers to elements deleted before them.
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(sReps, nullptr); e; e = KROhkAlgoElt::Next(sReps, e)) {
    KROhkSurfRep* rep = KROhkSurfRep::Cast(e);
    rep->RemoveEndPOECs();
    rep->ResetAccuPts();
    rep->ResetEReps();
    rep->ResetFaceReps();
  }
  // Raised on all chains before the first deletion, so that a destructor does not reach into a
  // chain that is going too: that of KROhkAccuPt, for one, reads the flags of SRep, Tp and PCRep.
  for (auto& c : _chains) c->SetBulkDelete(1);
  // IERep is not in the list, so its elements remain for the next domain.
  for (KROhkContext::Chain c : kTeardown) KROhkAlgoElt::DeleteAll(_chains[c].get());
  // Elements deleted one by one in a later domain unlink themselves from
  // their peers again.
  for (auto& c : _chains) c->SetBulkDelete(0);
}

int KROhkContext::IsValidObject(const KROGeometry* object) const {
  return object && _factory && _factory->IsValidObject(object) ? 1 : 0;
}

// An object that is null or no longer valid gives 0 without a call to Remove, so asking twice for
// the same one does no harm.
int KROhkContext::RemoveObject(KROGeometry* object, int withDependencies) {
  if (!IsValidObject(object)) return 0;
  // The sense is turned round: Remove receives 0 when the dependencies are to go as well and 1
  // when they are not.
  return _factory->Remove(object, withDependencies ? 0 : 1);
}
