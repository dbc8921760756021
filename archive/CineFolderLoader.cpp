#include "archive/CineFolderLoader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "archive/ArchiveMessages.h"
#include "archive/RecordReadAhead.h"
#include "common/AppFolders.h"
#include "common/ArchiveNames.h"
#include "common/User.h"
#include "imaging/CineRing.h"
#include "platform/BmpCodec.h"
#include "platform/FileHints.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace archive {

namespace {

constexpr int kFrameSide = 480;

class OnceMessage {
public:
    explicit OnceMessage(const char* text) : text_(text) {}
    void Show() {
        if (shown_)
            return;
        shown_ = true;
        platform::ShowMessageBox(text_, GetProductName(), platform::MsgIcon::None);
    }

private:
    const char* text_;
    bool shown_ = false;
};

bool IsFrameImageName(const std::string& name) {
    return CUser::MatchWildcard("???.bmp", name);
}

bool IsFrameSidecarName(const std::string& name) {
    return CUser::MatchWildcard("???.info", name);
}

enum class EntryKind { Other, Image, Sidecar };

// What a folder entry is to the load, and the frame number of an image or sidecar.
EntryKind Classify(const platform::DirEntry& e, int& number) {
    if (e.isDirectory || e.name == "Body.bmp")
        return EntryKind::Other;
    const EntryKind kind = IsFrameImageName(e.name)     ? EntryKind::Image
                           : IsFrameSidecarName(e.name) ? EntryKind::Sidecar
                                                        : EntryKind::Other;
    if (kind == EntryKind::Other)
        return kind;
    number = 0;
    size_t digits = 0;
    while (digits < e.name.size() && e.name[digits] >= '0' && e.name[digits] <= '9')
        number = number * 10 + (e.name[digits++] - '0');
    return digits == 3 ? kind : EntryKind::Other;  // three digits and the extension, nothing else
}

bool IsRingIndex(int index) {
    return index >= 0 && index < kMaxCineFrames;
}

}  // namespace

LoadedCine LoadCineFolder(const std::string& folder, const CineLoadSink& sink) {
    LoadedCine out;
    out.records.assign(kMaxCineFrames, std::nullopt);
    std::vector<platform::DirEntry> entries;
    out.folderRead = platform::ListDirectory(folder, entries);
    out.entries = static_cast<int>(entries.size());

    // The kernel is asked for every frame file at once on one thread, so a cold disk works on
    // many together, and the sidecars' records are read on another, while each picture is
    // read here straight into the place that keeps it.
    std::vector<EntryKind> kinds(entries.size(), EntryKind::Other);
    std::vector<int> numbers(entries.size(), 0);
    std::vector<std::string> sidecars;
    std::vector<std::string> hints;
    for (size_t i = 0; i < entries.size(); ++i) {
        const platform::DirEntry& e = entries[i];
        kinds[i] = Classify(e, numbers[i]);
        if (kinds[i] == EntryKind::Other)
            continue;
        const std::string path = platform::JoinPath(folder, e.name);
        if (!e.isSymlink)
            hints.push_back(path);
        if (kinds[i] == EntryKind::Sidecar && IsRingIndex(numbers[i] - 1))
            sidecars.push_back(path);
    }
    const platform::FileHintsAhead hinting(std::move(hints));
    RecordReadAhead records(std::move(sidecars));

    OnceMessage loadError(kMsgBitmapLoadError);
    OnceMessage infoError(kMsgInfoReadError);
    Image8 unkept;        // where pictures go that nobody keeps
    std::string scratch;  // a picture's headers, or a foreign picture's whole file
    int done = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sink.progress)
            sink.progress(++done, out.entries);
        if (kinds[i] == EntryKind::Other)
            continue;
        const int index = numbers[i] - 1;
        if (index + 1 > out.count)
            out.count = index + 1;
        if (!IsRingIndex(index))
            continue;
        const std::string path = platform::JoinPath(folder, entries[i].name);
        if (kinds[i] == EntryKind::Image) {
            const FrameDecoder decode = [&path, &scratch](Image8& into) {
                return platform::ReadBmpFileGreyFitted(path, into, scratch);
            };
            bool loaded;
            if (sink.frame) {
                loaded = sink.frame(index, decode);
            } else {
                if (unkept.empty())
                    unkept.Resize(kFrameSide, kFrameSide);
                loaded = decode(unkept);
            }
            if (!loaded && (!sink.unreadFile || sink.unreadFile(path)))
                loadError.Show();  // the frame stays black
        } else {
            const std::optional<FrameRecord> record = records.Next();
            if (!record) {
                if (!sink.unreadFile || sink.unreadFile(path))
                    infoError.Show();
                continue;
            }
            out.records[static_cast<size_t>(index)] = *record;
            if (sink.record)
                sink.record(index, *record);
        }
    }
    return out;
}

LoadedCine LoadCineIntoRing(const std::string& folder, CCineRing& ring, CineLoadSink sink) {
    ring.ClearFrames();
    // No record of an earlier cine may survive into this one.
    for (int slot = 0; slot < kCineFrames; ++slot)
        ring.SetFrameRecord(slot, FrameRecord{});
    sink.frame = [&ring](int index, const FrameDecoder& decode) { return ring.FillFrame(index, decode); };
    sink.record = [&ring](int index, const FrameRecord& record) { ring.SetFrameRecord(index, record); };
    // The page faults of new pixels are most of a first load's time: another thread takes
    // them on while the pictures are read and decoded.
    ring.PreparePixelsAhead();
    LoadedCine loaded = LoadCineFolder(folder, sink);
    ring.Reset(std::min(loaded.count, kCineFrames));
    return loaded;
}

bool LoadStoredPicture(const std::string& bmpPath, Image32& out) {
    Image32 picture;
    if (!platform::ReadBmpFile(bmpPath, picture))
        return false;
    if (picture.width() == kFrameSide && picture.height() == kFrameSide) {
        out = std::move(picture);
        return true;
    }
    out.Resize(kFrameSide, kFrameSide, 0);
    const int w = std::min(picture.width(), kFrameSide);
    for (int y = 0; y < std::min(picture.height(), kFrameSide); ++y)
        std::copy(picture.Row(y), picture.Row(y) + w, out.Row(y));
    return true;
}

int64_t ParseTrailingNumber(const std::string& path, bool isCine) {
    const size_t drop = isCine ? 13 : 4;
    std::string rest = path.size() > drop ? path.substr(0, path.size() - drop) : std::string();
    if (rest.size() > kStampLength)
        rest = rest.substr(rest.size() - kStampLength);
    return std::strtoll(rest.c_str(), nullptr, 10);
}

}  // namespace archive
