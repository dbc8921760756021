// Per-frame processing of the echo samples before scan conversion: frame correlation with
// the previous raw frame, optional averaging across and along the lines, then STC, gain and
// contrast, clamped to 0..255. A sample of exactly 0 stays 0 whatever the gain, so empty
// samples stay black.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/ImagingParams.h"

struct ProcessingInput {
    const int* const* raw = nullptr;       // [line][sample], 0..255
    const int* const* previous = nullptr;  // the raw frame before, same size
    bool blend = false;                    // false for the first frame of a run
    int lines = 0;
    int samples = 0;
    int firstSample = 0;
    const int* stc = nullptr;  // gain offset per sample, or null
    int stcSize = 0;
};

// Writes work[line][sample] for every line and every sample; samples before the first
// sample are 0.
void ProcessFrame(const ProcessingInput& in, const ImagingParams& params, double* const* work);

// With the settings of most frames (no averaging, no frame-correlation weight, contrast factor
// 1, a whole gain offset) every processed sample is a whole number 0..255. Then writes them
// as bytes, sample by sample: out[sample x stride + line] (stride at least lines), the same
// values ProcessFrame gives, and returns true. False, with nothing written, for other
// settings or without AVX2. `scratch` keeps one buffer from frame to frame.
bool ProcessFrameWhole(const ProcessingInput& in, const ImagingParams& params, uint8_t* out, int stride,
                       std::vector<int32_t>& scratch);

// With the settings of the depth presets (no averaging, no frame-correlation weight, a whole
// gain offset) but a contrast factor c between 1 and 2, every processed sample is
// min(n x c, 255) for the whole number n of raw value, STC and gain offset (0 for n at or
// below 0): its value depends on n alone. Then writes n clamped to 0..last as bytes, laid
// out as ProcessFrameWhole lays them out, fills `steps` (last - 1 is the largest n whose
// product stays at most 255, so `last` stands for every clamped one) and returns last;
// 0, with nothing written, for other settings or without AVX2.
struct ToneSteps {
    double factor = 1.0;              // the contrast factor c
    int last = 0;                     // the highest step
    std::array<double, 256> value{};  // the processed value of each step, as ProcessFrame gives it
};
int ProcessFrameSteps(const ProcessingInput& in, const ImagingParams& params, uint8_t* out, int stride,
                      std::vector<int32_t>& scratch, ToneSteps& steps);

// Without averaging, the processed samples straight in 8.8 fixed point, laid out as
// ProcessFrameWhole lays them out: `hi` gets the whole part and `lo` the 256ths of 256 x
// the value ProcessFrame gives, floored. True when written; false, with nothing written, with
// averaging, an STC curve shorter than the line, or without AVX2.
bool ProcessFrameFixed(const ProcessingInput& in, const ImagingParams& params, uint8_t* hi, uint8_t* lo,
                       int stride);

// The value ProcessFrame gives sample `sample` of line `line` without averaging, alone.
double ProcessedSample(const ProcessingInput& in, const ImagingParams& params, int line, int sample);
