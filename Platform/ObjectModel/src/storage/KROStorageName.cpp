// Storage names and their hints: four parts joined by a separator.
#include "KROStorageName.h"

namespace {

const char kNameSeparator = '\x1f';
const char kHintSeparator = '\x1e';

// Needs exactly three separators. The test breaks when one of the first three parts has no
// separator after it, or when the fourth has one: a|b|c stops at the third part, a|b|c|d|e at the
// fourth. Empty parts are accepted, and a failure clears all four.
bool Split(const std::string& text, char separator, std::string parts[4]) {
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = text.find(separator, start);
    if ((i < 3) == (end == std::string::npos)) break;  // too few or too many parts
    parts[i] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (i == 3) return true;
    start = end + 1;
  }
  for (int i = 0; i < 4; ++i) parts[i].clear();
  return false;
}

// Refuses either separator inside a part, whichever one is joining, so Split gives the same four
// parts back. On refusal made keeps its old value.
bool Join(const std::string parts[4], char separator, std::string& made) {
  std::string joined;
  for (int i = 0; i < 4; ++i) {
    if (parts[i].find(kNameSeparator) != std::string::npos || parts[i].find(kHintSeparator) != std::string::npos)
      return false;
    if (i) joined += separator;
    joined += parts[i];
  }
  made = joined;
  return true;
}

}  // namespace

// A name without separators counts as a bare file name and succeeds, with the other parts empty.
bool KROSplitName_B(const std::string& storageName, std::string parts[4]) {
  if (storageName.find(kNameSeparator) == std::string::npos) {
    parts[0] = storageName;
    for (int i = 1; i < 4; ++i) parts[i].clear();
    return true;
  }
  return Split(storageName, kNameSeparator, parts);
}

std::string GetFileFromName_B(const std::string& storageName) {
  std::string parts[4];
  return KROSplitName_B(storageName, parts) ? parts[0] : std::string();
}

bool KROSplitHint_B(const std::string& hint, std::string parts[4]) { return Split(hint, kHintSeparator, parts); }

bool KROMakeStorageName_B(const std::string parts[4], std::string& made) {
  // The hint's own separators may stay in the fourth part.
  std::string head[4] = {parts[0], parts[1], parts[2], std::string()};
  std::string joined;
  // The empty fourth part leaves a separator at the end of joined, ready for the hint to be
  // appended.
  if (!Join(head, kNameSeparator, joined)) return false;
  std::string hint[4];
  if (!parts[3].empty() && !KROSplitHint_B(parts[3], hint)) return false;
  // A name separator inside the hint would yield a fifth part when the name is split.
  if (parts[3].find(kNameSeparator) != std::string::npos) return false;
  made = joined + parts[3];
  return true;
}

bool KROMakeHint_B(const std::string parts[4], std::string& made) { return Join(parts, kHintSeparator, made); }
