/*
 * Reads and writes BMP bytes for the archive. ReadLayout checks a file's headers and bounds and
 * fills a Layout, which ForEachPixel and DecodeGreyPixels then walk to build 32-bit or grey
 * images. The file readers load bytes with ReadFile and pass them to the decoders.
 * ReadBmpFileGreyFitted first tries one scattered preadv of an archive grey frame straight into
 * the caller's image, and falls back to a full decode when the headers differ from those
 * EncodeBmpGrey8 would write. The encoders fill MakeHeaders' zeroed buffer with bottom-up rows,
 * and each decode call adds to a shared atomic counter.
 */
#include "platform/BmpCodec.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

namespace {

// The values of the BMP compression field for uncompressed pixels and for pixels described by
// colour masks.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// Larger pictures are not ours; the bound also keeps the size arithmetic far from overflow.
constexpr int64_t kMaxSide = 32768;

// Only a count shared across threads that orders no other data, so relaxed increments and loads
// are enough.
std::atomic<uint64_t> g_decodes{0};

// Little-endian; each byte is cast to uint8_t first so that a signed char does not sign-extend
// into the high bits. The caller keeps at + 1 inside the string.
uint16_t Get16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Get32(const std::string& b, size_t at) {
    return uint32_t{Get16(b, at)} | uint32_t{Get16(b, at + 2)} << 16;
}
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
// Writes into bytes that already exist; indexing never grows the string, so the buffer must be
// sized first.
void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Returns false so that callers can write return Fail(...). `error` may be null when the caller
// wants no reason.
bool Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

// rowStride is the padded byte length of one file row, and pixelOffset is where the rows start.
// Palette entries are already converted to pixels, and paletteCount is set only for 8-bit files.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    size_t rowStride = 0;
    size_t pixelOffset = 0;
    uint32_t palette[256] = {};
    uint32_t paletteCount = 0;
};

bool ReadLayout(const std::string& b, Layout& l, std::string* error) {
    // Checking the 54-byte minimum first keeps every fixed-offset read below (up to offset 49)
    // inside the string.
    if (b.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize)
        return Fail(error, "the file is too short for a BMP header");
    if (b[0] != 'B' || b[1] != 'M')
        return Fail(error, "the file is not a BMP picture");
    const uint32_t fileSize = Get32(b, 2);
    const uint32_t offBits = Get32(b, 10);
    const uint32_t infoSize = Get32(b, 14);
    // The core header of OS/2 (12 bytes) and unknown sizes are not read.
    if (infoSize < kBmpInfoHeaderSize || infoSize > 1024)
        return Fail(error, "the BMP header has an unsupported size");
    // A zero file-size field is not checked; a nonzero one must not exceed the bytes at hand.
    if (fileSize != 0 && fileSize > b.size())
        return Fail(error, "the BMP file is shorter than its header says");
    // Read as signed 32-bit, because a negative height marks top-down rows; widened to 64 bits so
    // the range checks and the negation cannot overflow.
    const int64_t width = static_cast<int32_t>(Get32(b, 18));
    const int64_t height = static_cast<int32_t>(Get32(b, 22));
    const uint16_t planes = Get16(b, 26);
    const uint16_t bits = Get16(b, 28);
    const uint32_t compression = Get32(b, 30);
    const uint32_t clrUsed = Get32(b, 46);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || height < -kMaxSide ||
        planes != 1)
        return Fail(error, "the BMP header gives an impossible size");
    if (bits != 8 && bits != 24 && bits != 32)
        return Fail(error, "the BMP pixel depth is not supported");
    if (compression != kBiRgb && !(bits == 32 && compression == kBiBitfields))
        return Fail(error, "the BMP compression is not supported");
    // headerEnd is where the palette starts.
    size_t headerEnd = kBmpFileHeaderSize + infoSize;
    if (compression == kBiBitfields) {
        // Only the usual masks: red, green and blue bytes in their BI_RGB places.
        const size_t masks = infoSize >= 52 ? kBmpFileHeaderSize + 40 : headerEnd;
        if (masks + 12 > b.size() || Get32(b, masks) != 0xFF0000 || Get32(b, masks + 4) != 0xFF00 ||
            Get32(b, masks + 8) != 0xFF)
            return Fail(error, "the BMP colour masks are not supported");
        if (infoSize < 52)
            headerEnd += 12;
    }
    l.width = static_cast<int>(width);
    l.topDown = height < 0;
    l.height = static_cast<int>(height < 0 ? -height : height);
    l.bits = bits;
    // Bits per row rounded up to whole 32-bit words. For example, width 481 at 24 bits gives
    // (11544 + 31) / 32 * 4 = 1444 bytes, one pad byte past 1443.
    l.rowStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (bits == 8) {
        // A clrUsed of 0 means a full 256-entry palette. Entries are stored blue, green, red,
        // reserved, hence at + 2 for red.
        l.paletteCount = clrUsed == 0 ? 256 : clrUsed;
        if (l.paletteCount > 256)
            return Fail(error, "the BMP palette is too large");
        if (headerEnd + l.paletteCount * 4 > b.size())
            return Fail(error, "the BMP file is shorter than its palette");
        for (uint32_t i = 0; i < l.paletteCount; ++i) {
            const size_t at = headerEnd + i * 4;
            l.palette[i] = MakePixel(static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]),
                                     static_cast<uint8_t>(b[at]));
        }
        headerEnd += l.paletteCount * 4;
    }
    // offBits may lie anywhere past the fixed headers, not necessarily at headerEnd. The check
    // that follows keeps every row ForEachPixel reads inside the file.
    if (offBits < kBmpFileHeaderSize + kBmpInfoHeaderSize || offBits > b.size())
        return Fail(error, "the BMP pixel offset lies outside the file");
    l.pixelOffset = offBits;
    if (l.pixelOffset + l.rowStride * static_cast<size_t>(l.height) > b.size())
        return Fail(error, "the BMP file is shorter than its pixels");
    return true;
}

// Calls put(x, y, pixel) for every pixel in top-down order.
template <typename Put>
void ForEachPixel(const std::string& b, const Layout& l, Put&& put) {
    const auto* data = reinterpret_cast<const uint8_t*>(b.data());
    for (int y = 0; y < l.height; ++y) {
        // Bottom-up files store the picture's last row first. With height 480, y = 0 reads file
        // row 479.
        const int fileRow = l.topDown ? y : l.height - 1 - y;
        const uint8_t* row = data + l.pixelOffset + static_cast<size_t>(fileRow) * l.rowStride;
        if (l.bits == 8) {
            for (int x = 0; x < l.width; ++x)
                put(x, y, row[x] < l.paletteCount ? l.palette[row[x]] : 0u);
        } else {
            // Three or four bytes per pixel, stored blue, green, red.
            const int step = l.bits / 8;
            for (int x = 0; x < l.width; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * step;
                put(x, y, MakePixel(p[2], p[1], p[0]));  // the fourth byte of 32-bit is ignored
            }
        }
    }
}

// Returns a zeroed buffer of the full file size with only the headers set. The caller writes the
// palette and the rows, and row padding stays zero.
std::string MakeHeaders(int width, int height, int bits, uint32_t paletteBytes, size_t rowStride) {
    const size_t offBits = kBmpFileHeaderSize + kBmpInfoHeaderSize + paletteBytes;
    const size_t pixelBytes = rowStride * static_cast<size_t>(height);
    std::string b(offBits + pixelBytes, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(offBits));
    Put32(b, 14, kBmpInfoHeaderSize);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));  // positive: bottom-up
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint16_t>(bits));
    Put32(b, 30, kBiRgb);
    Put32(b, 34, static_cast<uint32_t>(pixelBytes));
    Put32(b, 38, 3780);  // 96 dpi
    Put32(b, 42, 3780);
    // The clrUsed field: 256 palette entries for 8-bit, none for 32-bit.
    Put32(b, 46, bits == 8 ? 256 : 0);
    return b;
}

}  // namespace

bool DecodeBmp(const std::string& bytes, Image32& out, std::string* error) {
    // Counted before validation, so a file that fails to decode counts too.
    g_decodes.fetch_add(1, std::memory_order_relaxed);
    Layout l;
    if (!ReadLayout(bytes, l, error))
        return false;
    // `out` is touched only after ReadLayout succeeds, so a rejected file leaves it as it was.
    out.Resize(l.width, l.height);
    ForEachPixel(bytes, l, [&](int x, int y, uint32_t p) { out.At(x, y) = p; });
    return true;
}

namespace {

// The grey pixels of a checked file into `out`, which has the picture's size: every pixel is
// written, so `out` needs no clearing first.
void DecodeGreyPixels(const std::string& bytes, const Layout& l, Image8& out) {
    if (l.bits == 8) {
        // The grey of each palette entry once, then one lookup per pixel.
        uint8_t grey[256] = {};
        // Identity means the palette is exactly the 256-level grey one. NearestGrey of (i, i, i)
        // is (3i + 1) / 3 = i, so each row's bytes are already the grey levels.
        bool identity = l.paletteCount == 256;
        for (uint32_t i = 0; i < l.paletteCount; ++i) {
            grey[i] = NearestGrey(l.palette[i]);
            identity = identity && grey[i] == i;
        }
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        for (int y = 0; y < l.height; ++y) {
            const int fileRow = l.topDown ? y : l.height - 1 - y;
            const uint8_t* row = data + l.pixelOffset + static_cast<size_t>(fileRow) * l.rowStride;
            uint8_t* dst = out.Row(y);
            if (identity) {  // the archive's own grey frames: rows as they stand
                std::memcpy(dst, row, static_cast<size_t>(l.width));
                continue;
            }
            for (int x = 0; x < l.width; ++x)
                dst[x] = grey[row[x]];
        }
        return;
    }
    ForEachPixel(bytes, l, [&](int x, int y, uint32_t p) { out.At(x, y) = NearestGrey(p); });
}

}  // namespace

bool DecodeBmpGrey(const std::string& bytes, Image8& out, std::string* error) {
    g_decodes.fetch_add(1, std::memory_order_relaxed);
    Layout l;
    if (!ReadLayout(bytes, l, error))
        return false;
    // Resize is skipped when the size already matches, so a reused image is refilled in place.
    if (out.width() != l.width || out.height() != l.height)
        out.Resize(l.width, l.height);
    DecodeGreyPixels(bytes, l, out);
    return true;
}

bool DecodeBmpGreyFitted(const std::string& bytes, Image8& out, std::string* error) {
    g_decodes.fetch_add(1, std::memory_order_relaxed);
    Layout l;
    if (!ReadLayout(bytes, l, error))
        return false;
    // A picture of `out`'s size is decoded straight into it.
    if (out.width() == l.width && out.height() == l.height) {
        DecodeGreyPixels(bytes, l, out);
        return true;
    }
    // A picture of another size: rare, so decoded aside and fitted.
    Image8 picture(l.width, l.height);
    DecodeGreyPixels(bytes, l, picture);
    // Cleared to black so that any part the smaller picture does not cover is black.
    std::fill(out.data(), out.data() + out.size(), uint8_t{0});
    out.CopyTopLeftFrom(picture);
    return true;
}

namespace {

// The headers and palette EncodeBmpGrey8 writes for a picture of this size, made once per
// size and thread.
const std::string& ArchiveGreyHeaders(int width, int height) {
    // thread_local, so no lock is needed. The returned reference stays valid until the same thread
    // asks for another size.
    thread_local int madeWidth = -1;
    thread_local int madeHeight = -1;
    thread_local std::string headers;
    if (width != madeWidth || height != madeHeight) {
        // Built by encoding a blank image of that size, then cut to headers plus palette (14 + 40
        // + 1024 = 1078 bytes).
        headers = EncodeBmpGrey8(Image8(width, height));
        headers.resize(kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpGreyPaletteSize);
        madeWidth = width;
        madeHeight = height;
    }
    return headers;
}

// Reads an archive grey frame of `out`'s size with one call that puts the headers into
// `headers` and each row straight into its place in `out` (the file keeps them bottom-up).
// False when the file is of another size, or its rows are padded, or the read falls short.
bool ReadArchiveGreyRows(int fd, size_t fileSize, Image8& out, std::string& headers) {
    const size_t width = static_cast<size_t>(out.width());
    const size_t height = static_cast<size_t>(out.height());
    const size_t headerBytes = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpGreyPaletteSize;
    // A width that is a multiple of 4 means rows carry no padding, so the file is exactly headers
    // plus width times height bytes. For 480 x 480 that is 1078 + 230400 = 231478. IOV_MAX caps
    // the number of pieces one preadv takes.
    if (width == 0 || width % 4 != 0 || height + 1 > IOV_MAX || fileSize != headerBytes + width * height)
        return false;
    headers.resize(headerBytes);
    std::vector<iovec> parts(height + 1);
    parts[0] = {headers.data(), headerBytes};
    // The file's first row is the image's last. With height 480, image row 0 is filled by
    // parts[480].
    for (size_t row = 0; row < height; ++row)
        parts[height - row] = {out.Row(static_cast<int>(row)), width};
    ssize_t n;
    do {
        // Retried only when a signal interrupts the call; a short read or any other error yields
        // false. The header bytes are not checked here but by the caller.
        n = ::preadv(fd, parts.data(), static_cast<int>(parts.size()), 0);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(fileSize);
}

}  // namespace

bool ReadBmpFileGreyFitted(const std::string& path, Image8& out, std::string& scratch, std::string* error) {
    size_t size = 0;
    const int fd = OpenRegularFileToRead(path, kMaxBmpFileBytes, size);
    if (fd < 0)
        return Fail(error, "the file cannot be read");
    const bool read = ReadArchiveGreyRows(fd, size, out, scratch);
    ::close(fd);
    // The read is accepted only when its header bytes equal exactly those this file writes for
    // that size. That proves the identity grey palette and bottom-up unpadded rows, so the rows
    // read are the pixels.
    if (read && out.width() > 0 && scratch == ArchiveGreyHeaders(out.width(), out.height())) {
        // Counted here because no decoder ran on this path.
        g_decodes.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // Any other picture, or a file that changed under the read: the whole file, decoded.
    if (!ReadFile(path, scratch, kMaxBmpFileBytes))
        return Fail(error, "the file cannot be read");
    return DecodeBmpGreyFitted(scratch, out, error);
}

bool ReadBmpFile(const std::string& path, Image32& out, std::string* error) {
    std::string bytes;
    if (!ReadFile(path, bytes, kMaxBmpFileBytes))
        return Fail(error, "the file cannot be read");
    return DecodeBmp(bytes, out, error);
}

bool ReadBmpFileGrey(const std::string& path, Image8& out, std::string* error) {
    std::string bytes;
    if (!ReadFile(path, bytes, kMaxBmpFileBytes))
        return Fail(error, "the file cannot be read");
    return DecodeBmpGrey(bytes, out, error);
}

std::string EncodeBmpGrey8(const Image8& image) {
    // Width rounded up to a multiple of 4; for example, 481 gives 484.
    const size_t stride = (static_cast<size_t>(image.width()) + 3) / 4 * 4;
    std::string b = MakeHeaders(image.width(), image.height(), 8, kBmpGreyPaletteSize, stride);
    for (uint32_t i = 0; i < 256; ++i)
        Put32(b, kBmpFileHeaderSize + kBmpInfoHeaderSize + i * 4, i << 16 | i << 8 | i);
    const size_t offBits = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpGreyPaletteSize;
    for (int y = 0; y < image.height(); ++y) {
        // Image row y goes to file row height - 1 - y, matching the positive height MakeHeaders
        // writes.
        char* row = b.data() + offBits + static_cast<size_t>(image.height() - 1 - y) * stride;
        std::memcpy(row, image.Row(y), static_cast<size_t>(image.width()));
    }
    return b;
}

std::string EncodeBmp32(const Image32& image) {
    // Four bytes per pixel always fill whole 32-bit words, so 32-bit rows need no padding.
    const size_t stride = static_cast<size_t>(image.width()) * 4;
    std::string b = MakeHeaders(image.width(), image.height(), 32, 0, stride);
    const size_t offBits = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint8_t*>(b.data() + offBits +
                                               static_cast<size_t>(image.height() - 1 - y) * stride);
        const uint32_t* src = image.Row(y);
        for (int x = 0; x < image.width(); ++x) {
            row[x * 4] = PixelB(src[x]);
            row[x * 4 + 1] = PixelG(src[x]);
            row[x * 4 + 2] = PixelR(src[x]);
            row[x * 4 + 3] = 0;
        }
    }
    return b;
}

uint64_t BmpDecodeCount() {
    return g_decodes.load(std::memory_order_relaxed);
}

}  // namespace platform
