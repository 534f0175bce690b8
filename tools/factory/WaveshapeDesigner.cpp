#include "WaveshapeDesigner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace
{
constexpr int length = 128;
constexpr int topHarmonic = 40;
constexpr double twoPi = 6.283185307179586;

using Shape = WaveshapeDesigner::Shape;

// amplitudes[n] (n from 1) of sine partials with the given phases, scaled to a 12-bit peak.
Shape fromHarmonics (const std::vector<double>& amplitudes, const std::vector<double>& phases = {})
{
    std::vector<double> wave ((size_t) length, 0.0);

    for (size_t n = 1; n < amplitudes.size() && n <= (size_t) topHarmonic; ++n)
    {
        const auto phase = n < phases.size() ? phases[n] : 0.0;

        for (int j = 0; j < length; ++j)
            wave[(size_t) j] += amplitudes[n] * std::sin (twoPi * (double) n * j / length + phase);
    }

    double peak = 0.0;
    for (auto v : wave)
        peak = std::max (peak, std::abs (v));

    if (peak <= 0.0)
        throw std::logic_error ("silent waveshape");

    Shape shape;
    for (auto v : wave)
        shape.push_back (16 * (int) std::lround (2047.0 * v / peak));

    return shape;
}

// Lanczos smoothing of a truncated series, so that the edges ring less.
double sigma (int n)
{
    const double x = 3.14159265358979 * n / (topHarmonic + 1);
    return std::sin (x) / x;
}

std::vector<double> series (int count, const std::function<double (int)>& amplitudeOf)
{
    std::vector<double> amplitudes ((size_t) count + 1, 0.0);
    for (int n = 1; n <= count; ++n)
        amplitudes[(size_t) n] = amplitudeOf (n);
    return amplitudes;
}

std::vector<double> cosinePhases()
{
    return std::vector<double> ((size_t) topHarmonic + 1, twoPi / 4);
}

// A harmonic spectrum shaped by resonances at the given frequencies (in Hz) over a fundamental.
Shape formant (double fundamental, std::initializer_list<std::pair<double, double>> resonances)
{
    return fromHarmonics (series (topHarmonic, [&] (int n)
    {
        double gain = 0.05 / n;
        for (const auto& [centre, width] : resonances)
            gain += std::exp (-0.5 * std::pow ((n * fundamental - centre) / width, 2.0));
        return gain;
    }));
}

// A seeded spectrum: a roll-off, some partials left out, random phases.
Shape rolled (Dice& dice)
{
    const double slope = 0.4 + dice.range (0, 20) / 10.0;
    const int top = dice.range (6, topHarmonic);
    const int gap = dice.range (0, 4);
    std::vector<double> phases;

    for (int n = 0; n <= topHarmonic; ++n)
        phases.push_back (twoPi * dice.range (0, 999) / 1000.0);

    return fromHarmonics (series (top, [&] (int n)
    {
        if (n > 1 && gap > 1 && n % gap == 0)
            return 0.0;
        return std::pow ((double) n, -slope) * (0.5 + dice.range (0, 100) / 100.0);
    }), phases);
}

void addDistinct (std::vector<Shape>& shapes, const std::vector<Shape>& taken, Shape shape)
{
    const auto seen = [&] (const std::vector<Shape>& list)
    {
        return std::find (list.begin(), list.end(), shape) != list.end();
    };

    if (seen (shapes) || seen (taken))
        throw std::logic_error ("waveshape repeats");

    shapes.push_back (std::move (shape));
}

const std::initializer_list<std::pair<double, double>> vowels[] {
    { { 730, 90 }, { 1090, 110 }, { 2440, 160 } },   // a
    { { 530, 80 }, { 1840, 120 }, { 2480, 160 } },   // e
    { { 270, 60 }, { 2290, 140 }, { 3010, 180 } },   // i
    { { 570, 80 }, { 840, 90 }, { 2410, 160 } },     // o
    { { 300, 60 }, { 870, 90 }, { 2240, 160 } },     // u
};
}

std::vector<Shape> WaveshapeDesigner::factoryShapes()
{
    std::vector<Shape> shapes;
    const std::vector<Shape> none;
    const auto add = [&] (Shape s) { addDistinct (shapes, none, std::move (s)); };

    // 1: the cosine, 2: the rising ramp, both exact.
    Shape cosine, ramp;
    for (int j = 0; j < length; ++j)
    {
        cosine.push_back (16 * (int) std::lround (2047.0 * std::cos (twoPi * j / length)));
        ramp.push_back (j < 64 ? 512 * j : 512 * j - 65536);
    }
    add (cosine);
    add (ramp);

    // Classic shapes, band-limited.
    add (fromHarmonics (series (31, [] (int n) { return n % 2 == 0 ? 0.0 : ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n); })));
    add (fromHarmonics (series (topHarmonic, [] (int n) { return n % 2 == 0 ? 0.0 : sigma (n) / n; })));
    add (fromHarmonics (series (topHarmonic, [] (int n) { return sigma (n) / n; })));

    // Pulse family: widths 5 % to 45 %.
    for (int percent = 5; percent <= 45; percent += 5)
        add (fromHarmonics (series (topHarmonic, [percent] (int n)
        {
            return sigma (n) * std::sin (3.14159265358979 * n * percent / 100.0) / n;
        }), cosinePhases()));

    // Harmonic series with steeper and gentler roll-offs; odd-only and even-led variants.
    for (double p : { 0.5, 1.5, 2.0, 2.5, 3.0 })
        add (fromHarmonics (series (topHarmonic, [p] (int n) { return std::pow ((double) n, -p); })));
    for (double p : { 0.5, 1.5, 2.5 })
        add (fromHarmonics (series (topHarmonic, [p] (int n) { return n % 2 == 0 ? 0.0 : std::pow ((double) n, -p); })));
    for (double p : { 1.0, 2.0 })
        add (fromHarmonics (series (topHarmonic, [p] (int n) { return n == 1 || n % 2 == 0 ? std::pow ((double) n, -p) : 0.0; })));

    // The fundamental with one overtone, 2nd to 9th.
    for (int k = 2; k <= 9; ++k)
        add (fromHarmonics (series (k, [k] (int n) { return n == 1 ? 1.0 : (n == k ? 0.7 : 0.0); })));

    // Organ registrations over harmonics 1, 2, 3, 4, 6 and 8.
    static constexpr int registrations[][6] {
        { 8, 8, 8, 0, 0, 0 }, { 8, 8, 0, 8, 0, 0 }, { 8, 4, 6, 4, 2, 0 }, { 8, 0, 8, 0, 8, 0 },
        { 6, 8, 8, 6, 4, 2 }, { 8, 8, 8, 8, 8, 8 }, { 8, 3, 0, 0, 0, 3 }, { 4, 8, 0, 6, 0, 4 },
        { 8, 6, 4, 2, 1, 1 }, { 2, 4, 8, 8, 4, 2 },
    };
    for (const auto& r : registrations)
        add (fromHarmonics (series (8, [&r] (int n)
        {
            static constexpr int slot[] { -1, 0, 1, 2, 3, -1, 4, -1, 5 };
            return slot[n] < 0 ? 0.0 : std::pow (10.0, (r[slot[n]] - 8) * 3.0 / 20.0) * (r[slot[n]] > 0 ? 1.0 : 0.0);
        })));

    // Vowels a, e, i, o, u over a low and a high fundamental.
    for (double fundamental : { 110.0, 220.0 })
        for (const auto& v : vowels)
            add (formant (fundamental, v));

    // Nasal and bright band-pass spectra centred on one harmonic.
    for (int centre : { 4, 6, 8, 12, 16, 24 })
        add (formant (100.0, { { centre * 100.0, 150.0 } }));

    // Comb spectra: every k-th harmonic left out.
    for (int k : { 3, 4, 5 })
        add (fromHarmonics (series (topHarmonic, [k] (int n) { return n % k == 0 ? 0.0 : sigma (n) / n; })));

    // Seeded spectra fill the rest up to 96.
    Dice dice (96);
    while (shapes.size() < 96)
        add (rolled (dice));

    return shapes;
}

std::vector<Shape> WaveshapeDesigner::userShapes (int set, const std::vector<Shape>& taken)
{
    std::vector<Shape> shapes;
    Dice dice ((std::uint64_t) (1000 + set));

    // Vowels over fundamentals that differ per set, then seeded spectra.
    for (int i = 0; i < 10; ++i)
        addDistinct (shapes, taken, formant (70.0 + 30.0 * set + 13.0 * i, vowels[i % 5]));

    while (shapes.size() < 32)
        addDistinct (shapes, taken, rolled (dice));

    return shapes;
}

juce::Array<juce::uint8> WaveshapeDesigner::toBytes (const std::vector<Shape>& shapes)
{
    juce::Array<juce::uint8> bytes;

    for (const auto& shape : shapes)
    {
        for (auto sample : shape)
        {
            const auto word = (juce::uint16) (juce::int16) sample;
            bytes.add ((juce::uint8) (word & 0xff));
            bytes.add ((juce::uint8) (word >> 8));
        }
    }

    return bytes;
}
