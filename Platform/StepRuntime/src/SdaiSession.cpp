// Session, repositories, models, the arena and error events.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "SdaiInternal.h"

namespace {
// Keeps the process-wide session that owns repositories, which own models, whose data and arena
// hold the instances; deleting an owner ends everything below it. An arena hands out memory by
// moving a pointer through large blocks, and its destructor returns them to a shared pool from
// which Grow serves later arenas. Errors go through SdaiErrorEvent::Raise, which records them in
// the session and then calls g_handler if one is set. New instances take the model's next label
// and are registered with Add.
SdaiErrorEvent::Handler g_handler = nullptr;
}

void SdaiErrorEvent::SetErrorHandler(Handler handler) { g_handler = handler; }
SdaiErrorEvent::Handler SdaiErrorEvent::GetErrorHandler() { return g_handler; }

void SdaiErrorEvent::DefaultErrorHandler(const SdaiErrorEvent& event) {
  std::fprintf(stderr, "SDAI error %d: %s\n", event.Code(), event.Message());
}

void SdaiErrorEvent::Raise(int code, const std::string& message) {
  SdaiErrorEvent event(code, message);
  SdaiSession::CurrentSession()->RecordEvent(event);
  if (Handler h = g_handler) h(event);
}

namespace kro_platform {

void RaiseEvent(int code, const std::string& message) { SdaiErrorEvent::Raise(code, message); }

namespace {
// Blocks given back by deleted models, kept for the next ones: memory fresh
// from the system costs a page fault per page on its first use, which is most
// of the time of reading a large file.
struct BlockPool {
  // Guards the pool, which the arenas of all models share; bytes is the sum of the sizes in blocks
  // and has to change together with it.
  std::mutex lock;
  std::vector<std::pair<char*, size_t>> blocks;
  size_t bytes = 0;
  static constexpr size_t kBound = size_t(256) << 20;
};
BlockPool& Pool() {
  static BlockPool* pool = new BlockPool;  // never destroyed: models may outlive static destruction
  return *pool;
}
}  // namespace

void Arena::Grow(size_t bytes) {
  // Blocks grow with the model (1 MB, then as much as it holds, up to 8 MB),
  // so that large files need few of them and those take huge pages.
  const size_t mb = size_t(1) << 20;
  // With nothing reserved this gives 1 MB, with 3 MB reserved 3 MB, with 20 MB reserved 8 MB. A
  // single request larger than that sets the block size itself.
  size_t block = _reserved < mb ? mb : _reserved > 8 * mb ? 8 * mb : _reserved;
  size_t size = bytes > block ? bytes : block;
  char* p = nullptr;
  {
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    // Takes the most recently returned block that is large enough, and takes it whole, so size may
    // end up above the request.
    for (size_t i = pool.blocks.size(); i-- > 0;)
      if (pool.blocks[i].second >= size) {
        p = pool.blocks[i].first;
        size = pool.blocks[i].second;
        pool.bytes -= size;
        pool.blocks.erase(pool.blocks.begin() + static_cast<long>(i));
        break;
      }
  }
  if (!p) {
    // Large blocks are aligned for huge pages, which spares most page faults of a big read.
    const size_t huge = size_t(2) << 20;
    if (size >= huge) {
      // aligned_alloc wants a size that is a multiple of the alignment, so 3 MB becomes 4 MB.
      size = (size + huge - 1) / huge * huge;
      p = static_cast<char*>(std::aligned_alloc(huge, size));
      if (p) ::madvise(p, size, MADV_HUGEPAGE);
    } else {
      p = static_cast<char*>(std::malloc(size));
    }
    if (!p) throw std::bad_alloc();
  }
  _blocks.push_back(Block{p, size});
  // What was left of the previous block is given up: _blocks still owns it, but it serves no
  // further requests.
  _next = p;
  _left = size;
  _reserved += size;
}

void AdviseHugePages(const void* p, size_t bytes) {
  const uintptr_t huge = uintptr_t(2) << 20;
  // The start is rounded up and the end down, so only whole 2 MB pages inside the range are
  // advised. For p at 1 MB and 4 MB of data this gives 2 MB to 4 MB.
  uintptr_t from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(huge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Only raw blocks are released and no destructors run for objects placed in them, so such objects
// must not own memory elsewhere. A block that would lift the pool above 256 MB is freed, while a
// later, smaller one may still be kept.
Arena::~Arena() {
  BlockPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  for (const Block& b : _blocks) {
    if (pool.bytes + b.size <= BlockPool::kBound) {
      pool.blocks.emplace_back(b.p, b.size);
      pool.bytes += b.size;
    } else {
      std::free(b.p);
    }
  }
}

// The text is copied behind its length: 3 characters need 4 + 3 + 1 = 8 bytes. text may be null if
// length is 0.
StringRep* SdaiModelData::MakeString(const char* text, size_t length) {
  auto* s = static_cast<StringRep*>(arena.Allocate(sizeof(uint32_t) + length + 1));
  s->length = static_cast<uint32_t>(length);
  if (length) std::memcpy(s->text, text, length);
  s->text[length] = 0;
  return s;
}

// For equal labels the last instance added wins, here as in the index built by FindInstance.
// nextLabel stays above the registered labels: after 120 it is 121, and a later 5 leaves it there.
void SdaiModelData::Add(SdaiAppInstance* instance) {
  instances.push_back(instance);
  if (indexed) byLabel[instance->GetLabel()] = instance;
  if (instance->GetLabel() >= nextLabel) nextLabel = instance->GetLabel() + 1;
}

}  // namespace kro_platform

// ---------------------------------------------------------------------------

SdaiSession* SdaiSession::CurrentSession() {
  static SdaiSession session;
  return &session;
}

void SdaiSession::StartEventLogging() { _logging = true; }
void SdaiSession::StopEventLogging() { _logging = false; }

void SdaiSession::RecordEvent(const SdaiErrorEvent& event) {
  // Events are counted even while logging is off; the log itself keeps the latest 256 and drops
  // the oldest.
  ++_eventCount;
  if (!_logging) return;
  if (_log.size() >= 256) _log.erase(_log.begin());
  _log.push_back(event);
}

SdaiVolatileModelRepo* SdaiSession::OpenVolatileModelRepo(const char* name) {
  auto* repo = new SdaiVolatileModelRepo(name ? name : "");
  _repos.emplace_back(repo);
  return repo;
}

void SdaiSession::CloseRepo(SdaiRepo* repo) {
  for (size_t i = 0; i < _repos.size(); ++i)
    if (_repos[i].get() == repo) {
      _repos.erase(_repos.begin() + static_cast<long>(i));
      return;
    }
}

SdaiRepo::~SdaiRepo() = default;

SdaiModel* SdaiRepo::CreateModel(const char* modelName, const char* schemaName) {
  const SdaiSchema* schema = SdaiDictionaryRepo::TheOne()->FindSchema(schemaName);
  if (!schema) {
    SdaiErrorEvent::Raise(sdaiSC_NEXS, std::string("schema unknown to the dictionary: ") + (schemaName ? schemaName : ""));
    return nullptr;
  }
  _models.emplace_back(new SdaiModel(this, modelName ? modelName : "", schema));
  return _models.back().get();
}

// Destroying the model ends its arena too, so instances, aggregates and strings taken from it
// become invalid. The caller's pointer is nulled only if this repository owned the model.
void SdaiRepo::DeleteModel(SdaiModel*& model) {
  for (size_t i = 0; i < _models.size(); ++i)
    if (_models[i].get() == model) {
      _models.erase(_models.begin() + static_cast<long>(i));
      model = nullptr;
      return;
    }
}

void SdaiRepo::Close() {
  // The models go first, while the repository their data points to still exists. No member may be
  // touched after the CloseRepo call.
  _models.clear();
  SdaiSession::CurrentSession()->CloseRepo(this);  // deletes this
}

// ---------------------------------------------------------------------------

SdaiModel::SdaiModel(SdaiRepo* repo, const std::string& name, const SdaiSchema* schema)
    : _data(new kro_platform::SdaiModelData) {
  _data->repo = repo;
  _data->name = name;
  _data->schema = schema;
}

SdaiModel::~SdaiModel() = default;

const char* SdaiModel::Name() const { return _data->name.c_str(); }
SdaiRepo* SdaiModel::Repo() const { return _data->repo; }
const SdaiSchema* SdaiModel::Underlying_schema() const { return _data->schema; }

const SdaiEntity* SdaiModel::GetEntityDefinition(const char* name) const {
  return _data->schema ? _data->schema->GetEntity(name) : nullptr;
}

SdaiAppInstance* SdaiModel::CreateEntityInstance(const char* name) {
  const SdaiEntity* e = GetEntityDefinition(name);
  if (!e) {
    SdaiErrorEvent::Raise(sdaiED_NDEF, std::string("entity unknown to the schema: ") + (name ? name : ""));
    return nullptr;
  }
  return e->CreateEntityInstance(this);
}

long SdaiModel::GetInstanceCount() const { return static_cast<long>(_data->instances.size()); }

SdaiAppInstance* SdaiModel::GetInstance(long i) const {
  if (i < 0 || i >= GetInstanceCount()) return nullptr;
  return _data->instances[static_cast<size_t>(i)];
}

void SdaiModel::GetExtent(const SdaiEntity* entity, KROListPtrSdaiAppInstance& out) const {
  if (!entity) return;
  for (SdaiAppInstance* inst : _data->instances)
    if (inst->GetEntity()->IsKindOf(entity)) out.Append(inst);
}

long SdaiModel::GetExtentSize(const SdaiEntity* entity) const {
  long n = 0;
  if (entity)
    for (SdaiAppInstance* inst : _data->instances)
      if (inst->GetEntity()->IsKindOf(entity)) ++n;
  return n;
}

SdaiAppInstance* SdaiModel::FindInstance(long long label) const {
  // Although the method is const, the first call fills the mutable index in one pass over the
  // instances; later calls cost one hash lookup.
  if (!_data->indexed) {
    _data->byLabel.reserve(_data->instances.size());
    for (SdaiAppInstance* inst : _data->instances) _data->byLabel[inst->GetLabel()] = inst;
    _data->indexed = true;
  }
  auto it = _data->byLabel.find(label);
  return it == _data->byLabel.end() ? nullptr : it->second;
}

long long SdaiModel::GetNextLabel() const { return _data->nextLabel; }

SdaiAppInstance* SdaiEntity::CreateEntityInstance(SdaiModel* model) const {
  if (!model || model->Underlying_schema() != _schema) {
    SdaiErrorEvent::Raise(sdaiED_NVLD, std::string("no model of the schema for ") + Name());
    return nullptr;
  }
  if (IsAbstract()) {
    SdaiErrorEvent::Raise(sdaiED_NVLD, std::string("abstract entity: ") + Name());
    return nullptr;
  }
  SdaiAppInstance* inst = SdaiAppInstance::Make(model, this, model->Data().nextLabel);
  // Add moves nextLabel past the label just used; without it the next instance would get the same
  // one.
  model->Data().Add(inst);
  return inst;
}
