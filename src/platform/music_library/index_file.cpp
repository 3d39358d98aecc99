// The index file's failures and how a damaged one is set aside (see index_file.h).
#include "platform/music_library/index_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexatune {

namespace {

constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool isIndexDamage(int sqliteCode) {
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isIndexUnwritable(int sqliteCode) {
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

bool setIndexAside(const std::string& path, std::string& why) {
    const std::string target = path + kSetAsideSuffix;
    // One set aside is kept: the older one goes whole, so no journal of it is left beside the new.
    std::remove(target.c_str());
    for (const char* suffix : kJournalSuffixes) std::remove((target + suffix).c_str());
    for (const char* suffix : kJournalSuffixes) {
        const std::string journal = path + suffix;
        if (exists(journal) && std::rename(journal.c_str(), (target + suffix).c_str()) != 0 &&
            std::remove(journal.c_str()) != 0) {
            why = journal + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string readOnlyIndexUri(const std::string& path, bool immutable) {
    // Everything but unreserved characters and '/' is percent-encoded, so '?', '#' and '%' in a
    // folder name stay part of the path.
    std::string uri = "file:";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + (immutable ? "?immutable=1" : "?mode=ro");
}

FileIdentity fileIdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

}  // namespace vexatune
