#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace art {

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * M_PI;

using Buffer = std::vector<double>;

struct Noise {
    uint32_t s = 22222;
    double operator()() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / double(1 << 23) - 1.0;
    }
};

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

/// Attack-decay envelope: linear rise over a, then exponential fall with time constant d.
double Env(double t, double a, double d) {
    if (t < 0) return 0;
    if (t < a) return t / a;
    return std::exp(-(t - a) / d);
}

/// Adds a tone into the buffer at `start` seconds; `wave` maps phase (radians) to -1..1.
void AddTone(Buffer& b, double start, double len, double f0, double f1, double amp, double a, double d,
             const std::function<double(double)>& wave, bool wrap = false) {
    int s0 = static_cast<int>(start * kRate), n = static_cast<int>(len * kRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / double(kRate);
        double f = f0 + (f1 - f0) * (t / len);
        phase += kTau * f / kRate;
        double tail = std::min(1.0, (n - i) / (0.01 * kRate)); // no click at the cut
        double v = amp * Env(t, a, d) * tail * wave(phase);
        int at = s0 + i;
        if (wrap) at %= static_cast<int>(b.size());
        if (at >= 0 && at < static_cast<int>(b.size())) b[at] += v;
    }
}

double Sine(double p) {
    return std::sin(p);
}
double Tri(double p) {
    return 2 / M_PI * std::asin(std::sin(p));
}
/// A softened square: odd harmonics rolled off, so it sounds like a toy brass.
double Soft(double p) {
    return std::sin(p) + std::sin(3 * p) / 4 + std::sin(5 * p) / 12;
}
double Saw(double p) {
    double v = 0;
    for (int k = 1; k <= 8; ++k)
        v += std::sin(k * p) / k;
    return v * 0.6;
}
/// A bell: inharmonic partials decaying at their own speed are approximated by
/// summing detuned sines; callers give the decay.
double Bell(double p) {
    return std::sin(p) + 0.45 * std::sin(2.76 * p) + 0.2 * std::sin(5.4 * p);
}

void AddNoise(Buffer& b, double start, double len, double amp, double a, double d, double smooth, Noise& rnd,
              bool wrap = false) {
    int s0 = static_cast<int>(start * kRate), n = static_cast<int>(len * kRate);
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / double(kRate);
        lp += (rnd() - lp) * smooth; // one-pole low-pass: smaller is darker
        int at = s0 + i;
        if (wrap) at %= static_cast<int>(b.size());
        if (at >= 0 && at < static_cast<int>(b.size())) b[at] += amp * Env(t, a, d) * lp;
    }
}

void Normalize(Buffer& b, double peak) {
    double m = 0;
    for (double v : b)
        m = std::max(m, std::abs(v));
    if (m > 0)
        for (double& v : b)
            v *= peak / m;
}

void FadeEdges(Buffer& b, double inSec, double outSec) {
    int in = static_cast<int>(inSec * kRate), out = static_cast<int>(outSec * kRate);
    for (int i = 0; i < in && i < static_cast<int>(b.size()); ++i)
        b[i] *= i / double(in);
    for (int i = 0; i < out && i < static_cast<int>(b.size()); ++i)
        b[b.size() - 1 - i] *= i / double(out);
}

bool WriteWav(const std::string& path, const Buffer& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t data = static_cast<uint32_t>(b.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767));
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

Buffer Make(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0);
}

// ---------------------------------------------------------------------------------------
// [SECTION] The effects
// ---------------------------------------------------------------------------------------

Buffer Btn() {
    Buffer b = Make(0.09);
    Noise n;
    AddTone(b, 0, 0.09, 1400, 650, 0.8, 0.002, 0.025, Sine);
    AddNoise(b, 0, 0.015, 0.3, 0.001, 0.004, 0.5, n);
    return b;
}

Buffer Ding() {
    Buffer b = Make(0.7);
    AddTone(b, 0, 0.7, Midi(91), Midi(91), 0.6, 0.002, 0.22, Bell);
    AddTone(b, 0.0, 0.7, Midi(98), Midi(98), 0.25, 0.002, 0.12, Sine);
    return b;
}

Buffer Ground() {
    Buffer b = Make(0.3);
    Noise n;
    AddTone(b, 0, 0.3, 130, 45, 1.0, 0.003, 0.07, Sine);
    AddNoise(b, 0, 0.12, 0.5, 0.001, 0.03, 0.08, n);
    return b;
}

/// Rising bell chimes; more notes and sparkle for the bigger merges.
Buffer Chimes(const std::vector<int>& notes, double step, double tail, bool sparkle) {
    double len = step * notes.size() + tail;
    Buffer b = Make(len);
    for (size_t i = 0; i < notes.size(); ++i) {
        double t = i * step;
        AddTone(b, t, len - t, Midi(notes[i]), Midi(notes[i]), 0.5, 0.003, 0.25 + 0.05 * i, Bell);
        AddTone(b, t, len - t, Midi(notes[i] - 12), Midi(notes[i] - 12), 0.2, 0.005, 0.2, Tri);
    }
    if (sparkle) {
        Noise n;
        for (int i = 0; i < 10; ++i) {
            double t = step * notes.size() * 0.6 + i * 0.045;
            double note = 96 + (n() > 0 ? 3 : 7) + (i % 3) * 2;
            AddTone(b, t, 0.2, Midi(note), Midi(note), 0.12, 0.002, 0.05, Sine);
        }
    }
    return b;
}

Buffer Dragon() {
    Buffer b = Make(0.75);
    Noise n;
    int len = static_cast<int>(b.size());
    double phase = 0, lp = 0, nz = 0;
    for (int i = 0; i < len; ++i) {
        double t = i / double(kRate);
        // pitch rises into the roar and sags at its end, with a rough wobble
        double f = 85 + 60 * std::sin(std::min(1.0, t / 0.6) * M_PI) + 8 * std::sin(kTau * 31 * t);
        phase += kTau * f / kRate;
        nz += (n() - nz) * 0.15;
        double raw = Saw(phase) * (0.8 + 0.4 * nz) + nz * 0.6;
        lp += (raw - lp) * 0.25;
        double env = std::min(1.0, t / 0.05) * std::exp(-std::max(0.0, t - 0.3) / 0.18);
        b[i] = lp * env;
    }
    return b;
}

Buffer Shot() {
    Buffer b = Make(0.3);
    Noise n;
    // the string's twang, then the arrow's whoosh sweeping brighter
    AddTone(b, 0, 0.12, 330, 200, 0.5, 0.001, 0.03, Tri);
    int s0 = static_cast<int>(0.01 * kRate), len = static_cast<int>(0.25 * kRate);
    double lp = 0, hp = 0;
    for (int i = 0; i < len; ++i) {
        double t = i / double(kRate);
        double cutoff = 0.05 + 0.5 * (t / 0.25);
        lp += (n() - lp) * cutoff;
        hp = lp - hp * 0.3;
        double env = std::sin(std::min(1.0, t / 0.25) * M_PI);
        if (s0 + i < static_cast<int>(b.size())) b[s0 + i] += 0.45 * env * hp;
    }
    return b;
}

Buffer Hurt() {
    Buffer b = Make(0.22);
    Noise n;
    AddTone(b, 0, 0.22, 220, 70, 0.9, 0.002, 0.05, Tri);
    AddNoise(b, 0, 0.1, 0.6, 0.001, 0.025, 0.25, n);
    return b;
}

Buffer Victory() {
    // A snappy "ta-da": a rising arpeggio into a bright major chord with a sparkle,
    // short enough to finish before the result screen's own sounds.
    Buffer b = Make(0.95);
    int notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        AddTone(b, i * 0.085, 0.1, Midi(notes[i]), Midi(notes[i]), 0.45, 0.008, 0.15, Soft);
    for (int n : {72, 76, 79, 84})
        AddTone(b, 0.27, 0.68, Midi(n), Midi(n), 0.3, 0.015, 0.35, Soft);
    AddTone(b, 0.27, 0.68, Midi(48), Midi(48), 0.4, 0.015, 0.35, Tri);
    for (int i = 0; i < 6; ++i)
        AddTone(b, 0.3 + i * 0.05, 0.25, Midi(96 + i % 3 * 3), Midi(96 + i % 3 * 3), 0.08, 0.002, 0.06, Sine);
    return b;
}

Buffer Fail() {
    Buffer b = Make(1.6);
    // four falling tones, the last one wobbling down
    int notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i)
        AddTone(b, i * 0.3, 0.3, Midi(notes[i]), Midi(notes[i]) * 0.99, 0.45, 0.02, 0.3, Saw);
    int s0 = static_cast<int>(0.9 * kRate), len = static_cast<int>(0.7 * kRate);
    double phase = 0;
    for (int i = 0; i < len; ++i) {
        double t = i / double(kRate);
        double f = Midi(64) * (1 - 0.06 * t) * (1 + 0.02 * std::sin(kTau * 6 * t));
        phase += kTau * f / kRate;
        double env = std::min(1.0, t / 0.02) * std::exp(-t / 0.5);
        b[s0 + i] += 0.45 * env * Saw(phase);
    }
    // soften the buzz
    double lp = 0;
    for (double& v : b)
        v = lp += (v - lp) * 0.35;
    return b;
}

Buffer Coin() {
    Buffer b = Make(0.45);
    AddTone(b, 0, 0.08, Midi(83), Midi(83), 0.4, 0.002, 0.08, Soft);
    AddTone(b, 0.07, 0.38, Midi(88), Midi(88), 0.4, 0.002, 0.14, Soft);
    AddTone(b, 0.07, 0.38, Midi(100), Midi(100), 0.1, 0.002, 0.08, Sine);
    return b;
}

// ---------------------------------------------------------------------------------------
// [SECTION] The battle music
// ---------------------------------------------------------------------------------------

/// 16 bars at 120 beats a minute (32 s) of a bright I-V-vi-IV tune with bass, chords,
/// melody and a light beat. Every note that rings past the end wraps round to the
/// start, so the loop point is seamless.
Buffer Music() {
    const double beat = 0.5, bar = 4 * beat;
    const int bars = 16;
    Buffer b = Make(bars * bar);
    Noise nz;
    // chord roots (C major: C G Am F), as MIDI notes
    const int roots[4] = {48, 43, 45, 41};
    const int thirds[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
    // melody per two bars: scale degrees in C major pentatonic, -1 = rest, eighth notes
    const int phrases[4][16] = {
        {72, -1, 76, 79, 81, -1, 79, 76, 74, -1, 76, -1, 79, -1, -1, -1},
        {76, 79, 81, -1, 84, -1, 81, 79, 76, -1, 74, 72, 74, -1, -1, -1},
        {81, -1, 79, 76, 79, -1, 76, 74, 72, -1, 74, 76, 72, -1, -1, -1},
        {72, 74, 76, 79, 81, 79, 76, 74, 76, -1, 79, -1, 84, -1, -1, -1},
    };
    for (int m = 0; m < bars; ++m) {
        int c = m % 4;
        double t0 = m * bar;
        // bass: root and octave bouncing on the beats
        for (int k = 0; k < 4; ++k) {
            int n = roots[c] - 12 + (k % 2 ? 12 : 0);
            AddTone(b, t0 + k * beat, beat * 0.95, Midi(n), Midi(n), 0.34, 0.005, 0.25, Tri, true);
        }
        // chords: plucks on the off-beats
        for (int k = 0; k < 4; ++k)
            for (int v = 0; v < 3; ++v) {
                int n = thirds[c][v];
                AddTone(b, t0 + k * beat + beat / 2, beat * 0.6, Midi(n), Midi(n), 0.07, 0.004, 0.09, Soft,
                        true);
            }
        // melody: one phrase every two bars, cycling through four
        if (m % 2 == 0) {
            const int* ph = phrases[(m / 2) % 4];
            for (int e = 0; e < 16; ++e) {
                if (ph[e] < 0) continue;
                int held = 1;
                while (e + held < 16 && ph[e + held] < 0 && held < 3)
                    ++held;
                double st = t0 + e * beat / 2, len = held * beat / 2 + 0.1;
                AddTone(b, st, len, Midi(ph[e]), Midi(ph[e]), 0.16, 0.01, 0.35, Bell, true);
                AddTone(b, st, len, Midi(ph[e]), Midi(ph[e]), 0.06, 0.01, 0.3, Tri, true);
            }
        }
        // beat: kick on 1 and 3, snare on 2 and 4, hats on the eighths
        for (int k = 0; k < 4; ++k) {
            double t = t0 + k * beat;
            if (k % 2 == 0)
                AddTone(b, t, 0.18, 110, 40, 0.5, 0.002, 0.05, Sine, true);
            else
                AddNoise(b, t, 0.15, 0.18, 0.001, 0.05, 0.45, nz, true);
            AddNoise(b, t + beat / 2, 0.04, 0.05, 0.001, 0.012, 0.9, nz, true);
        }
    }
    return b;
}

} // namespace

bool WriteSounds(const std::string& dir) {
    struct Clip {
        const char* name;
        std::function<Buffer()> make;
        double peak;
    };
    const Clip clips[] = {
        {"btn", Btn, 0.7},
        {"ding", Ding, 0.75},
        {"ground", Ground, 0.85},
        {"compose",
         [] {
             return Chimes({72, 76, 79}, 0.08, 0.45, false);
         },
         0.75},
        {"compose_02",
         [] {
             return Chimes({72, 76, 79, 84}, 0.08, 0.55, true);
         },
         0.75},
        {"compose_03",
         [] {
             return Chimes({67, 72, 76, 79, 84, 88}, 0.09, 0.8, true);
         },
         0.8},
        {"dragon", Dragon, 0.85},
        {"shot", Shot, 0.7},
        {"hurt", Hurt, 0.8},
        {"victory", Victory, 0.8},
        {"fail", Fail, 0.75},
        {"coin", Coin, 0.7},
    };
    bool ok = true;
    for (const auto& c : clips) {
        Buffer b = c.make();
        FadeEdges(b, 0.001, 0.02);
        Normalize(b, c.peak);
        ok = WriteWav(dir + "/" + c.name + ".wav", b) && ok;
    }
    Buffer music = Music();
    Normalize(music, 0.6);
    ok = WriteWav(dir + "/bgm.wav", music) && ok;
    return ok;
}

} // namespace art
