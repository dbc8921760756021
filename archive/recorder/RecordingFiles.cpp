/*
 * Builds a recording's file paths from its folder, patient id, local time stamp and typed name,
 * and reserves the AVI by creating it exclusively through a HeldVideoFile. MakeRecordingPaths
 * gives the candidate paths for one suffix number, and CreateRecordingFile tries suffixes in order
 * until one is free and created. Mp4RowFor maps the dialog's quality index to a row of the MP4
 * profile table.
 */
#include "archive/recorder/RecordingFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/export/NumberedName.h"
#include "platform/FileSystem.h"

namespace recorder {

namespace {

// The typed name is one file-name part: a '/' must not lead into another folder.
std::string FileNamePartOf(const std::string& typed) {
    std::string part = typed;
    for (char& c : part)
        if (c == '/')
            c = '_';
    return part;
}

}  // namespace

RecordingPaths MakeRecordingPaths(const RecordingName& name, int suffix) {
    const platform::SystemTime& t = name.stamp;
    char stamp[32];
    // The zero-padded widths always give 8 digits, '_', then 6 digits, which is the recording
    // stamp the leftover sweep looks for in a name.
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u_%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    const std::string base = platform::JoinPath(
        name.folder,
        exportfile::NumberedName(name.patientId + "_" + stamp + "_" + FileNamePartOf(name.fileName), suffix));
    // A "SEL" recording keeps its AVI as the result, so it has no MP4 path and no "_temp" marker.
    if (name.select)
        return {base + ".avi", ""};
    return {base + "_temp.avi", base + ".mp4"};
}

bool CreateRecordingFile(const RecordingName& name, RecordingPaths& paths, exportfile::HeldVideoFile& hold,
                         std::string& error) {
    for (int suffix = 1; suffix <= exportfile::kMaxFileNumber; ++suffix) {
        const RecordingPaths candidate = MakeRecordingPaths(name, suffix);
        // A finished recording may have only its MP4 left at this suffix, so the number counts as
        // taken even though the AVI could be created.
        if (!candidate.mp4.empty() && platform::PathExists(candidate.mp4))
            continue;
        // EEXIST means another file already holds this name, so the next suffix is tried. For
        // example, if "_2" exists, the file is created as "_3".
        const int err = hold.CreateExclusive(candidate.avi);
        if (err == EEXIST)
            continue;
        // Any other error ends the search and reports the path that was tried.
        if (err != 0) {
            error = candidate.avi + " (" + std::strerror(err) + ")";
            return false;
        }
        paths = candidate;
        return true;
    }
    // This is reached only when every suffix up to kMaxFileNumber was taken. The message names the
    // unnumbered AVI.
    error = MakeRecordingPaths(name).avi + ": too many recordings of that name";
    return false;
}

std::optional<int> Mp4RowFor(bool withCamera, int qualityIndex) {
    if (qualityIndex == kQualitySelect)
        return std::nullopt;
    // For example, with a camera and Middle quality the row is 0+1=1. Without a camera and Low
    // quality it is 3+2=5.
    const int level = qualityIndex == kQualityHigh ? 0 : qualityIndex == kQualityMiddle ? 1 : 2;
    return (withCamera ? 0 : 3) + level;
}

}  // namespace recorder
