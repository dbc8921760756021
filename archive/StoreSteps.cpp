#include "archive/StoreSteps.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "archive/ArchiveMessages.h"
#include "common/AppFolders.h"
#include "platform/FileSystem.h"

namespace archive {
namespace {

bool IsRecordFileName(const std::string& name) {
    return CUser::MatchWildcard("??????????????.xml", name);
}

// The largest id the store records in the patient's folder hold.
uint64_t LargestStoredId(const std::string& folder) {
    uint64_t largest = 0;
    std::vector<platform::DirEntry> entries;
    if (folder.empty() || !platform::ListDirectory(folder, entries))
        return largest;
    for (const platform::DirEntry& e : entries) {
        if (e.isDirectory || e.isSymlink || !IsRecordFileName(e.name))
            continue;
        CStoreInfo stored;
        if (stored.LoadXml(platform::JoinPath(folder, e.name)))
            largest = std::max(largest, stored.id);
    }
    return largest;
}

// The patient file's last id is ahead of every id it gave, because it is written before the
// record that takes the id. A patient file that holds none (written before ids were kept, or
// one that lost it), or one left behind by a writer that put the record first and was stopped
// between the two, is found by the newest record: that one holds the largest id. Only then are
// all records read.
bool LastIdIsAhead(const CUser& user) {
    if (user.m_nLastStoreInfoId == 0)
        return false;
    std::vector<std::string> names;
    if (user.m_strFolder.empty() || !platform::ListNames(user.m_strFolder, names))
        return false;
    const std::string* newest = nullptr;
    for (const std::string& name : names)
        if (IsRecordFileName(name) && (!newest || name > *newest))
            newest = &name;
    if (!newest)
        return true;
    CStoreInfo stored;
    return stored.LoadXml(platform::JoinPath(user.m_strFolder, *newest)) &&
           stored.id <= user.m_nLastStoreInfoId;
}

}  // namespace

void ShowStoreError(const char* text, const char* caption) {
    platform::ShowMessageBox(text, caption, platform::MsgIcon::Error);
}

bool PrepareStore(const StoreIdentity& who, int32_t storeType, const char* caption, CUser& user,
                  CStoreInfo& record) {
    if (!user.Load(who.patientId)) {
        ShowStoreError(kMsgFileNotFound, caption);
        return false;
    }
    // No id may name two items; the largest id stays.
    if (!LastIdIsAhead(user))
        user.m_nLastStoreInfoId = std::max(user.m_nLastStoreInfoId, LargestStoredId(user.m_strFolder));
    if (user.m_nLastStoreInfoId != std::numeric_limits<uint64_t>::max())
        ++user.m_nLastStoreInfoId;
    record = CStoreInfo(user.m_nLastStoreInfoId, storeType, who.probeType, user.m_strId, who.hwInfo,
                        GetProductName(), who.appVersion);
    return true;
}

bool WriteStoreRecords(const CStoreInfo& record, const CUser& user, const char* caption) {
    // The patient file first: stopped between the two writes, the store skips an id rather
    // than leave a record the patient file's last id is behind.
    if (!user.Save() || !record.Save()) {
        ShowStoreError(kMsgInfoWriteError, caption);
        return false;
    }
    return true;
}

}  // namespace archive
