/*
 * Turns a service name and protocol into a port number in host byte order. When
 * KROPLT_SERVICES_FILE names a file, that file is the only source; otherwise the system's service
 * database is asked. The answer is 0 when found, 1 when not, 2 when the file cannot be opened and
 * 3 for bad arguments.
 */
#include "KROServices.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KROEnvironment.h"

namespace {

const int kMaxLine = 1024;    // longer lines are skipped
const int kMaxLines = 100000;  // bound on the file read

// Looks the service up in a file of the services format.
int LookupInFile(const char* path, const char* service, const char* protocol, unsigned short* port) {
  FILE* f = std::fopen(path, "r");
  if (!f) return 2;
  // Room for kMaxLine characters, the line break and the terminator.
  char line[kMaxLine + 2];
  int rc = 1;
  bool skipping = false;  // inside a line longer than the bound
  for (int n = 0; n < kMaxLines && std::fgets(line, sizeof line, f); ++n) {
    size_t len = std::strlen(line);
    bool complete = len > 0 && line[len - 1] == '\n';
    // fgets delivers a long line in pieces. Without this flag, the tail of such a line would be
    // parsed as an entry of its own.
    if (skipping) {
      skipping = !complete;
      continue;
    }
    // A missing line break is accepted at the end of the file, so the last entry still counts.
    if (!complete && !std::feof(f)) {
      skipping = true;
      continue;
    }
    if (char* hash = std::strchr(line, '#')) *hash = '\0';
    char* save = nullptr;
    const char* name = strtok_r(line, " \t\r\n", &save);
    const char* portProto = name ? strtok_r(nullptr, " \t\r\n", &save) : nullptr;
    if (!portProto) continue;
    const char* slash = std::strchr(portProto, '/');
    // For "web 8080/tcp www", the text after the slash is "tcp"; the name and then each alias are
    // compared, case included.
    if (!slash || std::strcmp(slash + 1, protocol) != 0) continue;
    bool match = std::strcmp(name, service) == 0;
    for (const char* alias = strtok_r(nullptr, " \t\r\n", &save); alias && !match;
         alias = strtok_r(nullptr, " \t\r\n", &save))
      match = std::strcmp(alias, service) == 0;
    if (!match) continue;
    std::string digits(portProto, slash);
    // At most five digits reach strtol, so the value cannot overflow. An unusable number does not
    // end the search; a later line may still match.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value <= 0 || value > 65535) continue;
    *port = static_cast<unsigned short>(value);
    rc = 0;
    break;
  }
  std::fclose(f);
  return rc;
}

}  // namespace

int KROGetServicePort(const char* service, const char* protocol, unsigned short* port) {
  if (port) *port = 0;
  if (!service || !*service || !port) return 3;
  if (!protocol || !*protocol) protocol = "tcp";
  const char* file = KROGetEnv("KROPLT_SERVICES_FILE");
  // A service missing from this file is not looked up in the system database.
  if (file && *file) return LookupInFile(file, service, protocol, port);
  struct servent entry;
  struct servent* found = nullptr;
  char work[4096];
  // The entry's strings are stored in work, and s_port arrives in network byte order, hence the
  // conversion below.
  if (getservbyname_r(service, protocol, &entry, work, sizeof work, &found) != 0 || !found) return 1;
  *port = static_cast<unsigned short>(ntohs(static_cast<uint16_t>(found->s_port)));
  return 0;
}
