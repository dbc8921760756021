// The steps both stores share: the patient record with its id raised, and the store record.
#pragma once

#include <string>

#include "archive/StoreIdentity.h"
#include "common/StoreInfo.h"
#include "common/User.h"
#include "platform/MessageBox.h"

namespace archive {

void ShowStoreError(const char* text, const char* caption);

// Loads the patient and builds the item's record with the next id (the largest id stays): the
// patient file's last id plus one, or past every record's id when that one is missing or found
// behind the newest record. False, after "File is not found.", when the patient file does not
// load.
bool PrepareStore(const StoreIdentity& who, int32_t storeType, const char* caption, CUser& user,
                  CStoreInfo& record);

// Writes the patient record with the raised id, then the store record. False after
// "info write error!" when either fails; a raised id stays (ids are never reused).
bool WriteStoreRecords(const CStoreInfo& record, const CUser& user, const char* caption);

}  // namespace archive
