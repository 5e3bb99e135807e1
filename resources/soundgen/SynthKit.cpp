// SPDX-FileCopyrightText: 2026 The Tabulon developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SynthKit.h"

#include <algorithm>
#include <cmath>

#include "DetMath.h"

namespace soundgen {

// Fills sample buffers with modes, square waves or noise, then filters, shapes, mixes, saturates
// or fades them in place. Seconds are rounded to whole samples, and envelopes and glides count
// time from the start of the buffer they are given. Oscillator phases are in turns and wrapped
// below 1. Noise advances the caller's generator, so the order of calls affects the result.
size_t samplesFor(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

Buffer silence(double seconds) { return Buffer(samplesFor(seconds), 0.0); }

double Pitch::at(double t) const
{
    return glide == 0.0 ? hz : hz * (1.0 + glide * expDet(-t / glideTime));
}

void addModes(Buffer& out, const Pitch& pitch, std::initializer_list<Mode> modes, double gain)
{
    for (const Mode& m : modes) {
        double phase = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double level = gain * m.gain * expDet(-t / m.decay);
            // With a positive decay the level only falls, so the rest of the mode can be skipped.
            if (level < 1e-7 && t > 0.01)
                break;
            out[i] += level * sinTurns(phase);
            // The phase is accumulated because the pitch changes; computing it from the current
            // frequency times t would bend the glide.
            phase += m.ratio * pitch.at(t) / kRate;
            phase -= std::floor(phase);
        }
    }
}

namespace {

// Correction of a unit step at phase t for a band-limited edge (two-sample polynomial).
double polyBlep(double t, double dt)
{
    // Just after the wrap this is near -1 and just before it near +1, which pulls both sides of a
    // rising step towards zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

Buffer squareCluster(size_t n, std::initializer_list<double> hz)
{
    Buffer out(n, 0.0);
    const double scale = 1.0 / static_cast<double>(hz.size());
    double startPhase = 0.0;
    for (double f : hz) {
        const double dt = f / kRate;
        double phase = startPhase;
        startPhase += 0.37;
        startPhase -= std::floor(startPhase);
        for (size_t i = 0; i < n; ++i) {
            double v = phase < 0.5 ? 1.0 : -1.0;
            // The falling edge lies half a turn away, so its distance is measured from there and
            // its correction subtracted.
            double half = phase + 0.5;
            half -= std::floor(half);
            v += polyBlep(phase, dt) - polyBlep(half, dt);
            out[i] += scale * v;
            phase += dt;
            phase -= std::floor(phase);
        }
    }
    return out;
}

Buffer whiteNoise(size_t n, Prng& rng)
{
    Buffer out(n);
    for (double& v : out)
        v = rng.bipolar();
    return out;
}

// The filter is taken by value: its running state changes in this copy, and the caller's section
// can be reused.
void apply(Buffer& b, Biquad f)
{
    for (double& v : b)
        v = f.process(v);
}

double Envelope::at(double t) const
{
    double ramp = 1.0;
    // With an attack of 0 this is not reached for t >= 0, so nothing is divided by zero.
    if (t < attack)
        ramp = 0.5 - 0.5 * cosTurns(0.5 * t / attack);
    // Decay waits for attack and hold: 0.012 and 0.065 keep d at 0 until 0.077 s.
    const double d = t < attack + hold ? 0.0 : t - attack - hold;
    double level = (1.0 - tailLevel) * expDet(-d / decay);
    if (tailLevel > 0.0)
        level += tailLevel * expDet(-d / tailDecay);
    return ramp * level;
}

void shape(Buffer& b, const Envelope& e)
{
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= e.at(static_cast<double>(i) / kRate);
}

void mix(Buffer& dst, const Buffer& src, double gain, size_t offset)
{
    if (dst.size() < offset + src.size())
        dst.resize(offset + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i)
        dst[offset + i] += gain * src[i];
}

void saturate(Buffer& b, double drive)
{
    const double norm = 1.0 / tanhDet(drive);
    for (double& v : b)
        v = tanhDet(drive * v) * norm;
}

Buffer noiseBurst(size_t n, Prng& rng, std::initializer_list<Biquad> filters, const Envelope& e)
{
    Buffer b = whiteNoise(n, rng);
    for (const Biquad& f : filters)
        apply(b, f);
    shape(b, e);
    return b;
}

void normalise(Buffer& b)
{
    double peak = 0.0;
    for (double v : b)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0.0)
        for (double& v : b)
            v /= peak;
}

void damp(Buffer& b, double at, double over)
{
    const size_t start = samplesFor(at);
    const size_t end = samplesFor(at + over);
    // This sets the final length whether the buffer was longer or shorter: at 0.11 and over 0.03
    // give 6174 + 441 = 6615 samples.
    b.resize(end + samplesFor(0.01), 0.0);  // room for the silent tail
    for (size_t i = start; i < b.size(); ++i)
        b[i] *= i < end ? 0.5 + 0.5 * cosTurns(0.5 * static_cast<double>(i - start) / (end - start)) : 0.0;
}

}  // namespace soundgen
