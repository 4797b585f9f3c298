#pragma once
// Small measurements on mono sample buffers (full scale = 1.0), shared by the sound
// generator's report and the tests that check the committed sounds: peak, loudness,
// pitch and loop-seam figures.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sounds {

inline double Peak(const std::vector<double>& x, size_t begin = 0,
                   size_t end = static_cast<size_t>(-1)) {
    end = std::min(end, x.size());
    double peak = 0;
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(x[i]));
    return peak;
}

inline double Rms(const std::vector<double>& x, size_t begin = 0,
                  size_t end = static_cast<size_t>(-1)) {
    end = std::min(end, x.size());
    if (end <= begin) return 0;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline double ToDb(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

// A rough stand-in for gated loudness: the mean power of the 100 ms blocks that lie
// within 20 dB of the loudest block, so leading and trailing silence and the tail of a
// decay do not drag the figure down. Returned as an RMS amplitude.
inline double ActiveRms(const std::vector<double>& x, double rate) {
    const size_t block = static_cast<size_t>(rate * 0.1);
    const size_t hop = block / 2;
    std::vector<double> powers;
    for (size_t start = 0; start < x.size(); start += hop) {
        const double r = Rms(x, start, start + block);
        powers.push_back(r * r);
        if (start + block >= x.size()) break;
    }
    if (powers.empty()) return 0;
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int count = 0;
    for (double p : powers) {
        if (p >= loudest * 0.01) {
            sum += p;
            ++count;
        }
    }
    return std::sqrt(sum / count);
}

// Fundamental frequency of a stretch of a harmonic tone, by the cumulative-mean-
// normalised difference function: the first lag whose normalised difference drops
// under the threshold is the period, so strong upper partials do not pull the answer
// up an octave. Parabolic interpolation gives sub-sample lag resolution. Returns 0
// when the stretch is too short or nothing periodic is found.
inline double EstimatePitch(const std::vector<double>& x, size_t begin, size_t length, double rate,
                            double minHz = 50, double maxHz = 2000) {
    const size_t tauMin = std::max<size_t>(2, static_cast<size_t>(rate / maxHz));
    const size_t tauMax = static_cast<size_t>(std::ceil(rate / minHz));
    if (begin + length > x.size() || length <= tauMax + 16) return 0;
    const size_t window = length - (tauMax + 1);
    std::vector<double> d(tauMax + 2, 0.0);
    for (size_t tau = 1; tau <= tauMax + 1; ++tau) {
        double sum = 0;
        for (size_t j = 0; j < window; ++j) {
            const double diff = x[begin + j] - x[begin + j + tau];
            sum += diff * diff;
        }
        d[tau] = sum;
    }
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0;
    for (size_t tau = 1; tau < d.size(); ++tau) {
        running += d[tau];
        cmnd[tau] = running > 0 ? d[tau] * static_cast<double>(tau) / running : 1.0;
    }
    size_t best = 0;
    for (size_t tau = tauMin; tau <= tauMax; ++tau) {
        if (cmnd[tau] < 0.15) {
            while (tau + 1 <= tauMax && cmnd[tau + 1] < cmnd[tau]) ++tau;
            best = tau;
            break;
        }
    }
    if (best == 0) {
        best = tauMin;
        for (size_t tau = tauMin; tau <= tauMax; ++tau) {
            if (cmnd[tau] < cmnd[best]) best = tau;
        }
        if (cmnd[best] > 0.5) return 0;
    }
    double lag = static_cast<double>(best);
    if (best > 1 && best + 1 < cmnd.size()) {
        const double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
        const double denom = a - 2 * b + c;
        if (denom > 0) lag += 0.5 * (a - c) / denom;
    }
    return rate / lag;
}

// What a phone's small speaker leaves of a sound: a 4th-order Butterworth high-pass
// (two cascaded biquads, 24 dB an octave below `cutoffHz`).
inline std::vector<double> HighPass(const std::vector<double>& x, double rate,
                                    double cutoffHz = 500) {
    std::vector<double> y = x;
    for (double q : {0.54119610, 1.30656296}) {
        const double w = 2.0 * 3.14159265358979323846 * cutoffHz / rate;
        const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) * 0.5 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

// Where a sound is first heard: the first sample that reaches a tenth of its peak.
inline size_t Onset(const std::vector<double>& x) {
    const double peak = Peak(x);
    size_t i = 0;
    while (i < x.size() && std::abs(x[i]) < peak * 0.1) ++i;
    return i;
}

// Where a struck sound has finished its attack: the first sample that reaches half of
// the peak, plus a short settling time.
inline size_t AttackEnd(const std::vector<double>& x, double rate, double settleSeconds = 0.02) {
    const double peak = Peak(x);
    size_t i = 0;
    while (i < x.size() && std::abs(x[i]) < peak * 0.5) ++i;
    return std::min(x.size(), i + static_cast<size_t>(rate * settleSeconds));
}

// How a looping track behaves where its end runs into its start, against how the
// rest of the track moves: the step across the seam and the change of slope there,
// next to high percentiles of the ordinary steps and slope changes.
struct SeamFigures {
    double jump = 0;          // |x[0] - x[N-1]|
    double slopeChange = 0;   // |(x[0] - x[N-1]) - (x[N-1] - x[N-2])|
    double typicalStep = 0;   // 99th percentile of |x[i+1] - x[i]|
    double typicalCurve = 0;  // 99th percentile of |x[i+1] - 2 x[i] + x[i-1]|
    double endRms = 0;        // last 100 ms
    double startRms = 0;      // first 100 ms
};

inline SeamFigures MeasureSeam(const std::vector<double>& x, double rate) {
    SeamFigures f;
    const size_t n = x.size();
    if (n < 4) return f;
    std::vector<double> steps, curves;
    steps.reserve(n);
    curves.reserve(n);
    for (size_t i = 1; i < n; ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
    for (size_t i = 1; i + 1 < n; ++i) curves.push_back(std::abs(x[i + 1] - 2 * x[i] + x[i - 1]));
    auto percentile = [](std::vector<double>& v, double q) {
        const size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    };
    f.typicalStep = percentile(steps, 0.99);
    f.typicalCurve = percentile(curves, 0.99);
    f.jump = std::abs(x[0] - x[n - 1]);
    f.slopeChange = std::abs((x[0] - x[n - 1]) - (x[n - 1] - x[n - 2]));
    const size_t tenth = static_cast<size_t>(rate * 0.1);
    f.endRms = Rms(x, n - std::min(n, tenth), n);
    f.startRms = Rms(x, 0, tenth);
    return f;
}

}  // namespace sounds
