// The thickness debug pilot, the failure-point function and the
// special-case log.
#include "KROhkDbgPilot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <unistd.h>

#include "KROEnvironment.h"
#include "KROPLXOutput.h"
#include "KROTopOpIntError.h"

namespace {

// A row number is the one-based position in this list: KROhkPilot is row 40, KROhkUtil row 47 and
// KROhkSpecialCase row 107, and the units ask for their level with such constants. A name put in
// the middle would shift the rows after it, so additions belong at the end. Names that stand
// twice, such as KROhkHomEdgGen at rows 31 and 77, hold their place for the same reason.
const char* const kUnits[] = {
    "KROCrvSurTriPoint", "KROLumpNonIso", "KROManThick", "KROOffSurAtt", "KROOpThick", "KROOrderedCellsIter",
    "KRORadialIterator", "KROSharpTriPoint", "KROThick", "KROTriPoint", "KROhkUniNormalPoint", "KRObftier",
    "KROhkAccuPt", "KROhkAlgoElt", "KROhkBiPoint", "KROhkBorder", "KROhkChainMaster", "KROhkCollVertGen",
    "KROhkCollVertGenData", "KROhkCollVertIter", "KROhkContext", "KROhkDbgPilot", "KROhkDegenPoint",
    "KROhkDisconnect3D", "KROhkEdgeOff", "KROhkEdgeRep", "KROhkEdgeRepBreak", "KROhkFaceRep", "KROhkHEGSide",
    "KROhkHomEdgClone", "KROhkHomEdgGen", "KROhkHomEdgGen2Sur", "KROhkHomEdgX2S", "KROhkHomEdgSmooth",
    "KROhkHomEdgGenData", "KROhkHomEdgIter", "KROhkHomotp", "KROhkMultiERep", "KROhkOffSur", "KROhkPilot",
    "KROhkPolygon", "KROhkPtConfusion", "KROhkSkinBdEdgCrvOff", "KROhkSkinBorderVRep", "KROhkSurfRep",
    "KROhkSurfRepInst", "KROhkUtil", "KROhkUtilAttrib", "KROhkConnector2D", "KROhkUtilDump", "KROhkVertexRep",
    "KROhkVertexRepClone", "KROhkVertexRepBreak", "KROhkVolRep", "KROhkXEdgeRebuild", "KRODbgHomotopy", "KRODcnLoop",
    "KRODebugShell", "KRODebugThick", "KROhkDisconnect2D", "KROhkExt3SurKO", "KROhkExtCrvSurKO", "KROhkHomBiPoint",
    "KROhkHomCrvSurBiPoint", "KROhkHomExtKo", "KROhkHomIntKo", "KROhkUtilDegen", "KROhkHomRescue", "KROhkHomSeamKO",
    "KROhkHomSharpBiPoint", "KROhkPoint", "KROhkSeam3SurKO", "KROhkSkinBorderOffOp", "KROhkSeamCrvSurKO",
    "KROShellOperator", "KROhkEdgGen", "KROhkHomEdgGen", "KROhkBorderMapping", "KROhkDisconnect2D",
    "KROhkLateCollisions", "KROEdgeCurveSimplify", "KROhkCollisions", "KROhkMonoIsoCrv", "KROhkIsoCurve",
    "KROhkUniSectorPoint", "KROhkMultiNormalPoint", "KROhkGEdge", "KROhkLoopRep", "KROhkPCurveRep", "KROhkUnfold",
    "KROhkVertexRepClone", "KROhkSector", "KROhkDistrict", "KROhkNormalPLine", "KROhkDirectionalSurfRep",
    "KROLocalOrientationInvert", "KROhkUtilOffset", "KROhkX2SRebuild", "KROhkUtilDistrict", "KROhkTopologicalChecker",
    "KROhkConnector2D", "KROhkSkinCell2D", "KROhkRebuild2D", "KROhkDegenOffsetPt", "KROhkInitEdgCrv",
    "KROhkEdgCrvRep", "KROhkSpecialCase", "KROhkX2S", "KROhkSeamLRep", "KROhkShellRep", "KROhkUtilCollisions",
    "KROhkFRepGen", "KROhkVolRepGen", "KROhkSkinRebuild", "KROhkBasicEdgeRep", "KROhkInitEdgeRep", "KROhkImport",
    "KROhkCellRep", "KROhkSubset", "KROhkSubset0D", "KROhkSubset1D", "KROhkSubset2D", "KROhkDegenUniNorm",
    "KROhkEdgeEmbryo", "KROhkInitExit", "KROhkDegenTriSurfPt", "KROhkDegenSurfAnomaly", "KROhkAnomaly",
    "KROhkPilotCollisions", "KROhkSubset1DOnSRep", "KROhkTriSurPtGen", "KROhkTriSurPtOp", "KROhkVisualDebug"};

// Built by the first call of Get(). KRObftier and Write test the pointer directly when they look
// for the failure output, so that lookup does not build a pilot.
KROhkDbgPilot* g_pilot = nullptr;
// Row of the special-case unit in the unit table.
const int kSpecialCaseRow = 107;
int g_initCalls = 0;

// An empty variable counts as unset, so callers have a single null test for both.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Decimal value of a text, "$NAME" standing for the environment variable.
long ReadLong(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '$') {
    // The name runs to the end of the line, so blanks and the carriage return of a DOS line end
    // are cut first; otherwise the lookup would fail.
    std::string name(text + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\n')) name.pop_back();
    const char* v = Env(name.c_str());
    // An unset or empty variable gives level 0, which means no trace.
    return v ? std::strtol(v, nullptr, 10) : 0;
  }
  // strtol stops at the first character that is no digit, so "2 // note" gives 2 and a text
  // without a number gives 0.
  return std::strtol(text, nullptr, 10);
}

// The application name of the logs, control characters removed so that a
// hostile value cannot forge log lines; empty when unset.
std::string LogName() {
  const char* v = Env("ZRT_LOG_NAME");
  std::string name;
  if (!v) return name;
  // The cast keeps bytes from 0x80 up, such as those of UTF-8 letters; as a signed char they would
  // be negative and be dropped with the control characters.
  for (const char* c = v; *c; ++c)
    if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) name += *c;
  return name;
}

bool Matches(const std::string& pattern, const std::string& row, bool wildcard) {
  // A prefix test: the row may go on after the pattern.
  if (!wildcard) return row.compare(0, pattern.size(), pattern) == 0;
  size_t at = 0, start = 0;
  while (true) {
    const size_t star = pattern.find('*', start);
    const std::string piece = pattern.substr(start, star == std::string::npos ? std::string::npos : star - start);
    if (row.compare(at, piece.size(), piece) != 0) return false;
    // A piece that matched lies wholly inside the row, so the position cannot pass the row's end,
    // where compare would throw.
    at += piece.size();
    if (star == std::string::npos) return true;
    start = star + 1;
  }
}

// Cuts leading blanks and tabs only; what trails stays and takes part in later comparisons.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a);
}

}  // namespace

// Both level tables have one slot more than there are rows, because levels are indexed from 1
// while _rows is indexed from 0. The row names must be filled in before ReadLevels runs, since it
// matches its patterns against them.
KROhkDbgPilot::KROhkDbgPilot(int16_t wildcardMatching, int16_t checkPointReading)
    : _wildcard(wildcardMatching), _checkPoints(checkPointReading), _dbg(NbRows + 1, 0), _checkpt(NbRows + 1, 0) {
  for (int i = 0; i < NbRows; ++i) {
    const size_t n = sizeof(kUnits) / sizeof(kUnits[0]);
    // Rows beyond the name list get a blank name, so that _rows has NbRows entries and the loops
    // and GetRowName can index it without a further check.
    _rows.push_back(static_cast<size_t>(i) < n ? std::string("TopologicalOperators/Thick.m/src/") + kUnits[i] : " ");
  }
  const char* pilot = Env("KROPLXDebugThickPilot");
  // A value that starts with NoDebug or NODEBUG switches off both the file and the environment
  // fallback, even if "GetEnv" follows in it.
  if (pilot && std::strncmp(pilot, "NoDebug", 7) != 0 && std::strncmp(pilot, "NODEBUG", 7) != 0) {
    if (const char* file = Env("KROPLXDebugThickFile")) _path = file;
    _envFallback = std::strstr(pilot, "GetEnv") ? 1 : 0;
  }
  if (!_path.empty()) {
    std::ifstream in(_path);
    // Recorded once, here: if the file cannot be opened now, later calls of Init do nothing.
    _readable = in.good() ? 1 : 0;
    if (_readable) {
      ReadLevels("dbg", _dbg);
      if (_checkPoints) ReadLevels("checkpt", _checkpt);
    }
  }
}

KROhkDbgPilot::~KROhkDbgPilot() = default;

// The shared pilot takes wildcards but does not read check points when built, so those levels stay
// 0 until Init("checkpt") is called.
KROhkDbgPilot* KROhkDbgPilot::Get() {
  if (!g_pilot) g_pilot = new KROhkDbgPilot(1, 0);
  return g_pilot;
}

int16_t KROhkDbgPilot::InitDbg(int index) {
  ++g_initCalls;
  return Get()->GetDbg(index);
}

int16_t KROhkDbgPilot::InitCheckPt(int index) {
  ++g_initCalls;
  return Get()->GetCheckPt(index);
}

// A row out of range answers 0, so a unit with a bad row number just stays silent.
int16_t KROhkDbgPilot::GetDbg(int index) const { return index >= 1 && index <= NbRows ? _dbg[index] : 0; }
// A level set here lasts until the "dbg" section is read again and names the row; the KROhkPilot
// constructor causes such a reading.
void KROhkDbgPilot::SetDbg(int index, int16_t level) {
  if (index >= 1 && index <= NbRows) _dbg[static_cast<size_t>(index)] = level;
}
int16_t KROhkDbgPilot::GetCheckPt(int index) const { return index >= 1 && index <= NbRows ? _checkpt[index] : 0; }

// The text belongs to the pilot, so the caller must not free it.
const char* KROhkDbgPilot::GetRowName(int index) const {
  return index >= 1 && index <= NbRows ? _rows[index - 1].c_str() : "";
}

// Reads one section again without clearing its levels first: a row that the file no longer names
// keeps its former level. The section name is compared by its first letters, and check points are
// read here even if the constructor skipped them.
void KROhkDbgPilot::Init(const char* sectionName, int16_t) {
  if (!_readable || !sectionName) return;
  if (std::strncmp(sectionName, "dbg", 3) == 0) ReadLevels("dbg", _dbg);
  else if (std::strncmp(sectionName, "checkpt", 7) == 0) ReadLevels("checkpt", _checkpt);
}

// Finds the first block opened by "begin" and the section name, then applies its lines in order up
// to the "end " line. Later lines overwrite earlier ones, so a general level has to stand before
// its exceptions.
void KROhkDbgPilot::ReadLevels(const char* section, std::vector<int16_t>& levels) {
  std::ifstream in(_path);
  std::string line;
  bool inside = false;
  const std::string name(section);
  while (std::getline(in, line)) {
    if (line.size() > 1023) line.resize(1023);
    const std::string t = Trim(line);
    if (!inside) {
      // The section name is compared as a prefix, so blanks or a carriage return after it do no
      // harm.
      if (t.compare(0, 5, "begin") == 0 && Trim(t.substr(5)).compare(0, name.size(), name) == 0) inside = true;
      continue;
    }
    if (t.compare(0, 4, "end ") == 0) break;
    if (t.empty() || t.compare(0, 2, "//") == 0) continue;
    const size_t eq = t.find('=');
    // A line without '=' is a level for the whole table: "2" followed by a line giving 5 to
    // KROhkUtil leaves 2 everywhere except 5 in row 47.
    if (eq == std::string::npos) {
      const int16_t v = static_cast<int16_t>(ReadLong(t.c_str()));
      for (int i = 1; i <= NbRows; ++i) levels[i] = v;
      continue;
    }
    // The pattern starts with the directory, as the row names do, and reaches right up to the '='.
    const std::string pattern = Trim(t.substr(0, eq));
    const int16_t v = static_cast<int16_t>(ReadLong(t.c_str() + eq + 1));
    const bool all = t.find('*') != std::string::npos;
    for (int i = 1; i <= NbRows; ++i) {
      if (!Matches(pattern, _rows[i - 1], _wildcard != 0)) continue;
      levels[i] = v;
      // Without a '*' the first matching row alone is set. A pattern ending in KROhkHomEdgGen
      // changes row 31 and leaves rows 32, 35 and 77, which begin with the same text; with a '*'
      // at its end it sets the four of them.
      if (!all) break;
    }
  }
}

// Looks for the value in the pilot file, then in the environment if that is allowed, then takes
// the default. Type 0 stores an int16_t, 1 a long, 2 a double, and another type a new[] string
// that the caller must delete[]. Returns 0, with the value untouched, only when nothing was found
// and there is no default.
int KROhkDbgPilot::InitVal(const char* name, void* value, int type, const void* defaultValue) {
  std::string text;
  bool found = false;
  if (!_path.empty()) {
    std::ifstream in(_path);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      const std::string t = Trim(line);
      if (!inside) {
        // Here the whole rest of the line must equal the name, unlike the prefix test for
        // sections, so that one option name may begin another.
        if (t.compare(0, 5, "begin") == 0 && Trim(t.substr(5)) == name) inside = true;
        continue;
      }
      if (t.compare(0, 4, "end ") == 0) break;
      const size_t eq = t.find('=');
      // Each line of the block replaces the one before, so the last line ahead of "end " counts.
      // Both "Name = 3" and a plain "3" give 3.
      text = Trim(eq == std::string::npos ? t : t.substr(eq + 1));
      found = true;
    }
  }
  if (!found && _envFallback) {
    // ShowAddr, for example, is looked up as KROPLXDebugThickShowAddr.
    if (const char* v = Env((std::string("KROPLXDebugThick") + name).c_str())) {
      text = v;
      found = true;
    }
  }
  if (found && !text.empty() && text[0] == '$') {
    const char* v = Env(text.c_str() + 1);
    text = v ? v : "";
    // A reference to an unset or empty variable counts as not found, so the default applies
    // instead of a 0.
    if (text.empty()) found = false;
  }
  if (!found) {
    if (!defaultValue) return 0;
    // The default must point to an object of the very type asked for, because its bytes are copied
    // as they are.
    switch (type) {
      case 0: std::memcpy(value, defaultValue, 2); break;
      case 1: std::memcpy(value, defaultValue, sizeof(long)); break;
      case 2: std::memcpy(value, defaultValue, 8); break;
      default: {
        const char* d = static_cast<const char*>(defaultValue);
        // The default is copied too, so the caller can use delete[] wherever the text came from.
        char* copy = new char[std::strlen(d) + 1];
        std::strcpy(copy, d);
        *static_cast<char**>(value) = copy;
      }
    }
    return 1;
  }
  switch (type) {
    case 0: *static_cast<int16_t*>(value) = static_cast<int16_t>(std::strtol(text.c_str(), nullptr, 10)); break;
    case 1: *static_cast<long*>(value) = std::strtol(text.c_str(), nullptr, 10); break;
    case 2: *static_cast<double*>(value) = std::strtod(text.c_str(), nullptr); break;
    default: {
      char* copy = new char[text.size() + 1];
      std::strcpy(copy, text.c_str());
      *static_cast<char**>(value) = copy;
    }
  }
  return 1;
}

FILE* KROhkOpenDebugFile(const char* name) {
  // Debug files are only ever created new, inside the debug directory; the
  // append and replace modes of the pilot both give a fresh file.
  const int fd = KROCreateDebugFile(name);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  // If fdopen fails the descriptor is still ours and would leak; if it succeeds, fclose on the
  // returned file closes it.
  if (!f) close(fd);
  return f;
}

void KROhkDbgPilot::UpdateBftierOutput(int, KROPLXOutput* output) {
  // The stream goes before the file it writes through. A stream passed in becomes the pilot's own,
  // so it must not be the one already held, which is deleted here.
  _bftierOutput.reset();
  _bftierFile.reset();
  if (output) {
    _bftierOutput.reset(output);
    return;
  }
  char* name = nullptr;
  const char* none = "";
  InitVal("BftierOutput", &name, 3, none);
  // Takes over the new[] copy made by InitVal, so it is freed on leaving.
  std::unique_ptr<char[]> owned(name);
  if (name && *name) {
    _bftierFile.reset(KROhkOpenDebugFile(name));
    // If the file cannot be created there is no failure output, and KRObftier writes to the
    // standard output alone.
    if (_bftierFile) _bftierOutput = std::make_unique<KROPLXOutput>(_bftierFile.get());
  }
}

bool KROhkDbgPilot::ShowAddresses() {
  // The named value, when the pilot gives one, sets the process-wide
  // switch; otherwise the switch keeps what it was set to.
  const int16_t current = KROhkShowAddr;
  int16_t show = current;
  // With a pilot file set, this reads the file again at each call, so an edited value counts at
  // once.
  Get()->InitVal("ShowAddr", &show, 0, &current);
  KROhkShowAddr = show;
  return KROhkShowAddr != 0;
}

// With addresses hidden the tag is printed in angle brackets, and a null tag gives "<>".
void KROhkTraceAddress(KROPLXOutput& out, const void* address, const char* tag) {
  if (KROhkDbgPilot::ShowAddresses())
    out << address;
  else
    out << "<" << (tag ? tag : "") << ">";
}

// Writes the failure point to the standard output and, if there is one, to the pilot's failure
// output, then calls the thrower. Without a thrower it returns and the caller goes on.
void KRObftier(int number, const char* sourceUnit, KROhkThrower thrower, void* data) {
  KROPLXOutput& out = KROPLXOutput::std_out;
  out << "BFTIER " << number << " ";
  if (sourceUnit) out << "in " << sourceUnit;
  out << "\n";
  if (KROPLXOutput* f = g_pilot ? g_pilot->GetBftierOutput() : nullptr) {
    const std::string app = LogName();
    // Tests the variable itself, not the cleaned name: a variable that is set but empty still
    // gives the " : " form.
    if (std::getenv("ZRT_LOG_NAME"))
      *f << app << " : ";
    else
      *f << "Unknown Application - ";
    *f << "BFTIER " << number << " ";
    if (sourceUnit)
      *f << "in " << sourceUnit;
    else
      *f << ".";
    *f << "\n";
  }
  // Comes last because a thrower need not return, and the lines above would then be lost.
  if (thrower) thrower(data);
}

// The data must point to a KROError.
void KROErrThrower(void* error) { static_cast<KROError*>(error)->Throw("KROErrThrower", 13, nullptr); }

// Callers rely on this not returning: SideIndex in KROhkUtil, for one, has no return after it. The
// abort keeps that promise should the thrower come back.
void KROhkFail(int number, const char* sourceUnit) {
  KRObftier(number, sourceUnit, KROErrThrower, new KROTopOpIntError(13, "TopOpIntShell", KRO_BREPOPS_CATALOG));
  // The thrower does not return.
  std::abort();
}

void KROhkNotImplemented(int number, const char* sourceUnit) {
  KRObftier(number, sourceUnit, KROErrThrower,
            new KROTopOpIntError(14, "TopOpIntNotImplemented", KRO_BREPOPS_CATALOG));
  std::abort();
}

namespace {
// While this is null, HandleSpecialCase passes no stream and the other outputs still work.
KROPLXOutput* (*g_streamOfContext)(KROhkContext*) = nullptr;
}

void KROhkSpecialCase::SetStreamOfContext(KROPLXOutput* (*streamOfContext)(KROhkContext*)) {
  g_streamOfContext = streamOfContext;
}

void KROhkSpecialCase::HandleSpecialCase(int number, KROhkContext* context, const char** comment) {
  Write(number, context && g_streamOfContext ? g_streamOfContext(context) : nullptr, comment);
}

// Feeds three outputs, independent of one another: the given stream, the pilot's failure output,
// and the standard output when row 107 has a level.
void KROhkSpecialCase::Write(int number, KROPLXOutput* stream, const char** comment) {
  KROPLXOutput* f = g_pilot ? g_pilot->GetBftierOutput() : nullptr;
  const bool named = std::getenv("ZRT_LOG_NAME") != nullptr;
  const std::string app = LogName();
  // A null pointer, a pointer to null and an empty text all mean no comment.
  const char* text = comment && *comment && **comment ? *comment : nullptr;
  if (stream) {
    char num[16];
    // Padded with zeros, 57 becomes "0057"; the buffer holds any 32-bit int with its sign.
    std::snprintf(num, sizeof(num), "%04d", number);
    *stream << (named ? app : std::string("Unknown_Application")) << " : SpecialCase" << num << " ";
    if (text) *stream << " - " << text;
    *stream << "\n";
    stream->Flush();
  }
  if (f) *f << (named ? app : std::string("Unknown_Application")) << " :" << " BFTIER for SpecialCase # " << number << " \n";
  if (KROhkDbgPilot::Get()->GetDbg(kSpecialCaseRow)) {
    char num[16];
    std::snprintf(num, sizeof(num), "%3d", number);
    KROPLXOutput& out = KROPLXOutput::std_out;
    out << "KROhkSpecialCase::HandleSpecialCase - number " << num << " for appli = ";
    if (named) out << app << " ";
    out << " ";
    if (text) out << text << " ";
    out << "\n";
  }
}

int16_t KROhkShowAddr = 0;

std::string FormatTraceAddress(const void* pointer) {
  if (!KROhkDbgPilot::ShowAddresses()) return pointer ? "<NOT NULL>" : "0x00000000";
  char text[32];
  // At least eight digits; a 64-bit address takes up to sixteen, which still fits the buffer.
  std::snprintf(text, sizeof text, "0x%08llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return text;
}
