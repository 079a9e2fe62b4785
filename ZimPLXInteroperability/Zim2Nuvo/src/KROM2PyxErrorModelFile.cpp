// Error models written to files: the geometry of the records and a text of
// their fields, side by side in the error-model directory.
#include "KROM2PyxErrorModelFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KROEnvironment.h"
#include "KROM2PyxErrorModel.h"
#include "KROPLXContainerEncode.h"

namespace {

// Owner read and write only.
constexpr mode_t kOwnerOnly = 0600;

// Saves made by this process; the suffix of the next is one more.
long saveCount = 0;

// A new file in the directory: never an existing one, never through a link.
int CreateNew(int directory, const std::string& name) {
  return openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The text of the information file; each record with a text gets its VTag.
std::string InformationText(KROM2PyxDebugInfos& infos, const std::vector<long>& positions) {
  std::string out = std::to_string(infos.GetNbInfos()) + "\n";
  for (long i = 0; i < infos.Size(); ++i) {
    KROM2PyxDebugInfo* r = infos.Get(i);
    if (r->InfoEmpty()) continue;
    r->AppendLong("VTag", positions[static_cast<size_t>(i)]);
    out += std::to_string(r->GetInfo().size()) + "\n";
    out += r->GetInfo();
  }
  return out;
}

}  // namespace

std::string KROM2PyxErrorModelDirectory() {
  const char* chosen = KROGetEnv("QBL_ZRT_ERROR");
  if (chosen && *chosen) return chosen;
  return KROGetDebugDirectory();
}

void KROM2PyxSaveErrorModelFile(char* name, KROM2PyxDebugInfos& infos) {
  const std::string stem =
      KROSafeFileName(name ? name : "ErrorModel") + "_" + std::to_string(++saveCount);
  const std::string directory = KROM2PyxErrorModelDirectory();
  if (directory.empty()) return;
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const std::string modelName = stem + ".NPLX";
  const std::string infoName = stem + ".info";
  // Both names are ours before anything is written, or neither is kept.
  const int info = CreateNew(dir, infoName);
  const int model = info < 0 ? -1 : CreateNew(dir, modelName);
  if (model < 0) {
    if (info >= 0) {
      close(info);
      unlinkat(dir, infoName.c_str(), 0);
    }
    close(dir);
    return;
  }
  std::vector<KROGeometry*> geometries;
  for (long i = 0; i < infos.Size(); ++i) geometries.push_back(infos.GetGeometry(i));
  std::vector<unsigned char> bytes;
  std::vector<long> positions;
  KROEncodePLXContainerPartly(geometries, bytes, positions);
  const std::string text = InformationText(infos, positions);
  const bool written = WriteAll(info, text.data(), text.size()) &&
                       WriteAll(model, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  close(info);
  close(model);
  if (!written) {
    unlinkat(dir, infoName.c_str(), 0);
    unlinkat(dir, modelName.c_str(), 0);
  }
  close(dir);
}

void KROM2PyxSetSaveFonction() {
  KROM2PyxErrorModel = 1;
  KROM2PyxSaveErrorModel = &KROM2PyxSaveErrorModelFile;
}
