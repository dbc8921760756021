// Where each pixel of a row of the image reads the upsampled lines: its line and sample
// positions as integer part (toward zero) and 6-bit fraction (of the floor), as the address
// cache of the upsampling converter stores them. The formulas take a square root, divisions
// and, on a convex probe, an arcsine per pixel. Rows are filled four pixels at a time (and
// their mirror images on a convex probe, which share the radius) with the same correctly
// rounded operations, the arcsine from a table of anchors and a short series with an error
// bound: a position whose split that bound leaves open (rare) takes the library's arcsine.
// Every position is the one the plain formulas give, but that pixels of a convex image far
// beside its sector (certainly outside the lines) get line position -1: they are not drawn,
// and a drawn pixel's neighbour below is never one of them.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "imaging/ScanGeometry.h"

struct CellPosition {
    int whole;
    int frac64;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct UpsampledCell {
    CellPosition line;
    CellPosition sample;
    friend bool operator==(const UpsampledCell&, const UpsampledCell&) = default;
};

// One row of cells, each part in its own array (x = 0 .. 479).
struct UpsampledCellRow {
    alignas(32) std::array<int, kImageSize> lineWhole;
    alignas(32) std::array<int, kImageSize> lineFrac;
    alignas(32) std::array<int, kImageSize> sampleWhole;
    alignas(32) std::array<int, kImageSize> sampleFrac;

    // The line parts in force: the arrays above, or a row of the shared convex table.
    const int* sharedLineWhole = nullptr;
    const int* sharedLineFrac = nullptr;
    const int* LineWhole() const { return sharedLineWhole ? sharedLineWhole : lineWhole.data(); }
    const int* LineFrac() const { return sharedLineFrac ? sharedLineFrac : lineFrac.data(); }

    UpsampledCell At(int x) const {
        return {{LineWhole()[x], LineFrac()[x]}, {sampleWhole[x], sampleFrac[x]}};
    }
    // A cell of its own: with a shared table row in force, the line part stays the table's
    // (the same position, or -1 for a pixel certainly outside the lines).
    void Set(int x, const UpsampledCell& c) {
        lineWhole[x] = c.line.whole;
        lineFrac[x] = c.line.frac64;
        sampleWhole[x] = c.sample.whole;
        sampleFrac[x] = c.sample.frac64;
    }
};

struct UpsampledCellGeometry {
    bool convex = true;
    int samples = 0;
    double fieldOfView = 0.0;  // convex, degrees
    double pixelsPerSample = 0.0;
    double topOffset = 0.0;
    double linearWidthPx = 0.0;  // linear
    int leftMargin = 0;          // linear
};

// Convex probes: the line position of a pixel depends on its angle alone, not on the depth, so
// the positions of every pixel of the cache rows are kept for the probe's field of view and
// line count and shared by all its depths (built once, by whichever thread needs them first).
struct ConvexLinePositions {
    double fieldOfView = 0.0;
    int samples = 0;
    std::vector<int> whole;  // [y x 480 + x], y < kCacheRows
    std::vector<int> frac64;
};

class CUpsampledCellRows {
public:
    // `sharedLines`: convex line positions from the shared table (else computed per row).
    explicit CUpsampledCellRows(const UpsampledCellGeometry& geometry, bool sharedLines = true);

    void Fill(int y, UpsampledCellRow& row) const;
    // The same by the plain formulas, one pixel at a time.
    void FillPlain(int y, UpsampledCellRow& row) const;
    UpsampledCell Plain(int x, int y) const;

private:
    UpsampledCellGeometry g_;
    // Linear: the line position depends on x alone.
    std::vector<int> linearWhole_;
    std::vector<int> linearFrac_;
    // Convex: pixels with |dx / r| above the anchors' range are certainly not drawn (their line
    // lies outside the lines) when this holds; else they take the plain formulas.
    bool wideNotDrawn_ = false;
    std::shared_ptr<const ConvexLinePositions> lines_;
};
