/*
 * Designs one synthesizer program record of a requested kind and draws names for such sounds.
 * Every choice comes from a Dice, so the same draws give the same bytes. design starts a Program
 * from the init program's bytes and hands it to one of six family functions chosen by kind; these
 * set oscillators, filter, envelopes, LFOs, routings and sequencer tracks through Program's
 * helpers. design then applies the plucked override for instrument and writes the category. Each
 * helper writes through Program::set, which checks the value against ParameterRanges and throws
 * std::range_error when it falls outside. nameFor pairs a first and a second word from the kind's
 * lists until the pair fits.
 */
#include "SoundDesigner.h"

#include "model/InitProgram.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace
{
// Destinations of the modulation list and of the sequencer list (they agree up to 68).
enum Destination
{
    // The values are positions in those lists, written as they stand into the destination byte of
    // an LFO, envelope, mod slot or sequencer track.
    osc2Freq = 2, oscAllFreq = 5, osc1Level = 6, osc3Level = 8, noiseLevel = 11, osc1Width = 13,
    oscAllWidth = 15, fm4to3 = 16, filterFreq = 20, resonance = 22, vcaAmount = 24, pan = 25,
    feedbackAmount = 27, delayTimeAll = 31, delayAmountAll = 35, lfo1Freq = 38, lfo1Amount = 43,
    lfo2Amount = 44, distortion = 68
};

// Modulation sources by their number in the source list, written into the first byte of a mod
// slot.
enum Source { lfo3 = 7, filterEnvelope = 9, modWheel = 15, pressure = 16, noteVelocity = 19, noiseSource = 22 };

// Values for an oscillator's shape byte; pulse50 is the pulse-width value 53.
enum Shape { saw = 0, triangle = 1, mix = 2, pulse50 = 53 };

class Program
{
public:
    // Starts from the init program's bytes, so any byte a family function leaves alone keeps its
    // init value.
    Program() : bytes (InitProgram::data()) {}

    void set (int index, int value)
    {
        // Every write is checked against that parameter's maximum and against zero, so a signed
        // amount must already be offset by 99 before it gets here.
        if (value < 0 || value > ParameterRanges::maximumOf (index))
            throw std::range_error ("value " + std::to_string (value) + " outside parameter " + std::to_string (index));

        bytes.set (index, (juce::uint8) value);
    }

    // Oscillators 1 and 2 take a shape (saw, triangle, mix, or pulse width 3 to 102), 3 and 4 a
    // waveshape number 0 to 127.
    void osc (int n, int note, int fine, int shape, int level)
    {
        // Oscillator n occupies bytes 4n to 4n+3; for example n = 2 writes bytes 8 to 11.
        set (4 * n, note);
        // Fine tune is stored around 50, so -5 becomes 45 and +5 becomes 55.
        set (4 * n + 1, 50 + fine);
        set (4 * n + 2, shape);
        set (4 * n + 3, level);
    }

    void filter (int freq, int envAmount, int a, int d, int s, int r, int reso, int key, bool fourPole = true)
    {
        set (16, freq);
        // Signed amounts are stored on a scale centred on 99: an envelope amount of -60 is stored
        // as 39 and +80 as 179, each still subject to the range check.
        set (17, 99 + envAmount);
        set (18, a); set (19, d); set (20, s); set (21, r);
        set (22, reso);
        set (23, key);
        // Byte 80 is written as 1 when fourPole is true and 0 otherwise.
        set (80, fourPole ? 1 : 0);
    }

    void amp (int a, int d, int s, int r, int velocity = 40)
    {
        // Bytes 24 and 25 are always written as 0 and 100, replacing whatever the init program
        // held there.
        set (24, 0);
        set (25, 100);
        set (26, a); set (27, d); set (28, s); set (29, r);
        set (89, velocity);
    }

    void lfo (int n, int freq, int shape, int amount, int destination)
    {
        // Base offsets of the four LFOs; each base is followed by shape, amount and destination,
        // and n must be 0 to 3.
        static constexpr int base[] { 40, 44, 104, 108 };
        set (base[n], freq);
        set (base[n] + 1, shape);
        set (base[n] + 2, amount);
        set (base[n] + 3, destination);
    }

    void env3 (int amount, int destination, int a, int d, int s, int r, int delay = 0)
    {
        set (48, 99 + amount);
        set (49, destination);
        set (50, a); set (51, d); set (52, s); set (53, r);
        // The envelope's delay lives at byte 112, apart from its other six bytes.
        set (112, delay);
    }

    void mod (int slot, int source, int amount, int destination)
    {
        // Base offsets of the four mod slots; each slot stores source, centred amount and
        // destination in three consecutive bytes.
        static constexpr int base[] { 85, 90, 93, 96 };
        set (base[slot], source);
        set (base[slot] + 1, 99 + amount);
        set (base[slot] + 2, destination);
    }

    void delay (int time, int amount, int feedback, int time2 = 0, int amount2 = 0)
    {
        set (35, time);
        set (36, amount);
        set (37, feedback);
        // The second feedback byte gets half the first by integer division, so a feedback of 45
        // gives 22.
        set (38, feedback / 2);
        set (99, time2);
        set (100, amount2);
    }

    void glide (int amount)
    {
        // The same glide amount goes into bytes 64, 68, 72 and 76.
        for (auto index : { 64, 68, 72, 76 })
            set (index, amount);
    }

    void sequence (int track, int destination, const std::array<int, 16>& steps)
    {
        // Track 0 to 3 stores its destination at byte 56 + track and its 16 steps from 128 + 16 *
        // track on; for example track 2, step 5 is byte 165.
        set (56 + track, destination);

        for (int s = 0; s < 16; ++s)
            set (128 + 16 * track + s, steps[(size_t) s]);
    }

    juce::Array<juce::uint8> bytes;
};

// A step pattern: notes of a scale (in semitones above the lowest step) with optional rests.
std::array<int, 16> melody (Dice& dice, int base, int span)
{
    // Both scales list 11 degrees as semitone offsets, so a degree index from 0 to 10 stays inside
    // them.
    static constexpr int minor[] { 0, 3, 5, 7, 10, 12, 15, 17, 19, 22, 24 };
    static constexpr int major[] { 0, 4, 7, 9, 12, 14, 16, 19, 21, 24, 28 };
    const auto* scale = dice.chance (60) ? minor : major;
    // span caps the highest degree and is clamped to 2 to 10. Span 5 reaches 12 semitones in
    // either scale; span 8 reaches 19 in minor and 21 in major.
    const int top = juce::jlimit (2, 10, span);

    std::array<int, 16> steps {};
    int degree = 0;

    for (auto& step : steps)
    {
        // A random walk of at most two degrees per step, clamped to the degrees the span allows.
        degree = juce::jlimit (0, top, degree + dice.range (-2, 2));
        step = base + scale[degree];
    }

    // The first step's drawn degree still carries into the second step; only the note stored for
    // step 0 is replaced.
    steps[0] = base;   // every phrase starts on its root
    return steps;
}

std::array<int, 16> accents (Dice& dice, int low, int high)
{
    std::array<int, 16> steps {};

    // Steps 0, 4, 8 and 12 always get high. Each other step has a 40 percent chance of a value
    // between the midpoint and high, and otherwise gets low. With low 40 and high 100, the middle
    // draws run from 70 to 100.
    for (int s = 0; s < 16; ++s)
        steps[(size_t) s] = (s % 4 == 0) ? high : (dice.chance (40) ? dice.range ((low + high) / 2, high) : low);

    return steps;
}

std::array<int, 16> sweep (Dice& dice, int from, int to)
{
    std::array<int, 16> steps {};
    const auto wobble = dice.range (0, 6);

    // A straight line from from to to, plus wobble on odd steps and minus it on even ones, clamped
    // to 0 to 100. With from 20, to 80 and wobble 3: step 0 gives 17, step 1 gives 20 + 60 * 1 /
    // 15 + 3 = 27, and step 15 gives 83.
    for (int s = 0; s < 16; ++s)
        steps[(size_t) s] = juce::jlimit (0, 100, from + (to - from) * s / 15 + ((s % 2) != 0 ? wobble : -wobble));

    return steps;
}

void commonControls (Program& p, Dice& dice)
{
    // Mod wheel adds vibrato, pressure opens the filter, as on the init program.
    p.lfo (0, dice.range (70, 90), 0, 0, oscAllFreq);
    // LFO 0 is given amount 0 here. Bytes 120 to 123 hold two amount-and-destination pairs, the
    // first aimed at lfo1Amount and the second at filterFreq, with amounts on the centred scale.
    // sign in the generator overwrites the second pair for the Press FB opener.
    p.set (120, 99 + dice.range (5, 12));
    p.set (121, lfo1Amount);
    p.set (122, 99 + dice.range (20, 45));
    p.set (123, filterFreq);
    p.set (70, 2);
}

void bass (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    // Sub basses sit at note 12; the other basses pick 12 or 24.
    const int note = kind == SoundDesigner::subBass ? 12 : dice.pick ({ 12, 24 });
    p.osc (0, note, 0, kind == SoundDesigner::softBass ? triangle : saw, 100);
    p.osc (1, note, dice.range (1, 6), dice.pick ({ saw, pulse50, 30 }), dice.range (60, 100));
    p.osc (2, note, 0, 0, kind == SoundDesigner::subBass ? 90 : dice.range (0, 50));   // waveshape 1, the sine, as sub
    // The oscillator with n = 3 gets level 0, so its shape draw only advances the dice.
    p.osc (3, note, 0, dice.range (2, 40), 0);

    const int reso = kind == SoundDesigner::resBass ? dice.range (60, 85) : dice.range (0, 30);
    const int cutoff = kind == SoundDesigner::brightBass ? dice.range (70, 100) : dice.range (25, 60);
    const int envAmount = kind == SoundDesigner::softBass ? dice.range (10, 30) : dice.range (35, 80);
    p.filter (cutoff, envAmount, 0, dice.range (20, 45), dice.range (0, 30), dice.range (10, 25), reso, dice.range (20, 50));
    p.amp (0, dice.range (30, 60), dice.range (60, 100), dice.range (8, 20), dice.range (20, 60));
    p.set (81, dice.range (10, 40));   // velocity opens the filter
    p.set (71, dice.pick ({ 4, 10 }));
    p.set (64, dice.chance (40) ? dice.range (5, 20) : 0);
    // Byte 68 is given the value just written to byte 64, read back from the bytes.
    p.set (68, p.bytes[64]);
    // Only bright basses get a nonzero byte 103; for the other bass kinds it is written as 0.
    p.set (103, kind == SoundDesigner::brightBass ? dice.range (10, 40) : 0);
    p.mod (0, noteVelocity, dice.range (15, 35), filterFreq);

    if (kind == SoundDesigner::brightBass)
        p.mod (1, filterEnvelope, dice.range (10, 25), distortion);   // grit that follows the pluck

    // commonControls comes after the per-kind routing, so its pairs at bytes 120 to 123 do not
    // depend on the bass kind.
    commonControls (p, dice);
}

void lead (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    const int note = dice.pick ({ 24, 36 });
    p.osc (0, note, 0, kind == SoundDesigner::softLead ? triangle : saw, 100);
    // Sync leads raise oscillator 2 by 7 to 24 semitones over oscillator 1; the other lead kinds
    // keep it at the same note.
    p.osc (1, note + (kind == SoundDesigner::sync ? dice.range (7, 24) : 0), dice.range (2, 8),
           dice.pick ({ saw, pulse50, 20 }), dice.range (70, 100));
    p.osc (2, note, 0, dice.range (2, 95), dice.range (0, 40));
    p.osc (3, note + 12, 0, dice.range (2, 95), 0);

    const int reso = kind == SoundDesigner::resLead ? dice.range (55, 80) : dice.range (5, 30);
    p.filter (dice.range (60, 105), dice.range (15, 45), 0, dice.range (30, 60), dice.range (40, 80), dice.range (20, 40),
              reso, dice.range (40, 70));
    p.amp (dice.range (0, 10), dice.range (40, 70), dice.range (80, 100), dice.range (20, 45));
    p.set (71, dice.pick ({ 4, 10, 16 }));
    p.glide (dice.range (10, 35));
    // The delay time is one of three fixed values, while amount and feedback are drawn from
    // ranges.
    p.delay (dice.pick ({ 154, 156, 160 }), dice.range (15, 35), dice.range (20, 50));

    if (kind == SoundDesigner::sync)
    {
        p.set (65, 1);
        p.env3 (dice.range (30, 60), osc2Freq, 0, dice.range (40, 70), 0, 30);   // sweeps oscillator 2 against 1
    }

    p.mod (0, pressure, dice.range (10, 25), lfo1Amount);   // pressing harder adds vibrato
    p.mod (1, noteVelocity, dice.range (10, 25), vcaAmount);
    commonControls (p, dice);
    // This overwrites the first amount commonControls drew, so it must follow that call. The draw
    // it replaces still advanced the dice.
    p.set (120, 99 + dice.range (10, 20));
}

void padSound (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    const int note = 24;
    // Oscillators 0 and 1 are detuned in opposite directions by 3 to 8 fine steps each; for
    // example -5 and +5 are stored as 45 and 55.
    p.osc (0, note, -dice.range (3, 8), kind == SoundDesigner::strings ? saw : dice.pick ({ saw, mix, 40 }), 90);
    p.osc (1, note, dice.range (3, 8), saw, 90);
    p.osc (2, note + dice.pick ({ 0, 12 }), 0, dice.range (2, 95), dice.range (20, 60));
    p.osc (3, note + dice.pick ({ 7, 12, 19 }), dice.range (-3, 3), dice.range (2, 95), dice.range (0, 40));

    // One attack value feeds both the filter and the amp envelope so they rise together. Strings
    // take the shorter range, 30 to 55, and the other pads 50 to 85.
    const int attack = kind == SoundDesigner::strings ? dice.range (30, 55) : dice.range (50, 85);
    p.filter (dice.range (45, 85), dice.range (10, 35), attack, dice.range (60, 90), dice.range (50, 80), dice.range (55, 85),
              dice.range (0, 25), dice.range (20, 50), dice.chance (60));
    p.amp (attack, dice.range (60, 90), dice.range (80, 100), dice.range (60, 90), dice.range (0, 30));
    // The second LFO moves one of filter, oscillator width or pan, and the third moves the level
    // of oscillator 3.
    p.lfo (1, dice.range (10, 30), 0, dice.range (5, 20), dice.pick ({ filterFreq, oscAllWidth, pan }));
    p.lfo (2, dice.range (15, 40), 0, dice.range (3, 10), osc3Level);
    p.delay (dice.range (80, 140), dice.range (20, 45), dice.range (30, 60), dice.range (60, 120), dice.range (10, 30));
    p.set (69, dice.range (1, 4));
    p.set (30, dice.pick ({ 0, 1 }));
    p.mod (0, lfo3, dice.range (5, 15), pan);
    p.mod (1, modWheel, dice.range (20, 40), filterFreq);

    if (kind == SoundDesigner::evolution)
    {
        p.lfo (3, dice.range (3, 12), dice.pick ({ 0, 4 }), dice.range (20, 45), dice.pick ({ fm4to3, resonance, osc1Width }));
        // Evolution pads step the filter through a sweep, with byte 66 (the tempo byte that
        // sequenced also sets) drawn from 60 to 100.
        p.sequence (0, filterFreq, sweep (dice, dice.range (10, 40), dice.range (60, 95)));
        p.set (66, dice.range (60, 100));
        p.set (67, 0);
    }

    if (kind == SoundDesigner::vox)
    {
        // Vox replaces the settings drawn for oscillator 2 above. Those earlier draws still
        // advance the dice, so the draws made before this point follow the same sequence as for
        // the other pads.
        p.osc (2, note, 0, dice.range (60, 95), 80);   // formant shapes carry the vowel
        p.lfo (3, dice.range (5, 15), 0, dice.range (15, 30), osc3Level);
    }

    commonControls (p, dice);
}

void keyboardSound (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    const int note = 24;

    if (kind == SoundDesigner::organ)
    {
        p.osc (0, note, 0, triangle, 90);
        p.osc (1, note + 12, 0, triangle, dice.range (40, 80));
        p.osc (2, note + 19, 0, 0, dice.range (20, 60));
        p.osc (3, note - 12, 0, 0, dice.range (30, 70));
        // The organ filter is set wide open with zero envelope amount, full sustain and two-pole
        // mode.
        p.filter (dice.range (100, 140), 0, 0, 0, 100, 10, 0, 50, false);
        // An instant attack and full sustain make the organ gate on and off with the key,
        // releasing over 2 to 8.
        p.amp (0, 0, 100, dice.range (2, 8), 0);
        p.lfo (1, dice.range (85, 100), 0, dice.range (3, 8), osc1Level);   // rotary shimmer
    }
    else if (kind == SoundDesigner::bells || kind == SoundDesigner::harmonics)
    {
        p.osc (0, note, 0, triangle, 60);
        p.osc (1, note + 12, 0, pulse50, 0);
        // Oscillators 2 and 3 carry the tone at full and high levels over harmonic intervals,
        // while oscillator 1 is silent.
        p.osc (2, note + dice.pick ({ 12, 19, 24 }), 0, dice.range (2, 95), 90);
        p.osc (3, note + dice.pick ({ 17, 26, 31 }), dice.range (-5, 5), dice.range (2, 95), 70);
        p.set (73, kind == SoundDesigner::bells ? dice.range (25, 60) : dice.range (5, 20));   // FM 4 -> 3
        // Byte 75 is only raised for bells; harmonics keep it at 0.
        p.set (75, kind == SoundDesigner::bells ? dice.range (0, 30) : 0);
        p.filter (dice.range (90, 130), dice.range (5, 20), 0, dice.range (50, 80), 0, dice.range (50, 80), 0, 60);
        p.amp (0, dice.range (70, 95), 0, dice.range (60, 90), dice.range (30, 60));
        p.delay (dice.range (60, 120), dice.range (20, 40), dice.range (30, 55));
    }
    else
    {
        p.osc (0, note, 0, kind == SoundDesigner::brass ? saw : dice.pick ({ saw, pulse50, 25 }), 100);
        p.osc (1, note, dice.range (3, 7), kind == SoundDesigner::brass ? saw : dice.pick ({ triangle, pulse50 }), 80);
        p.osc (2, note + 12, 0, dice.range (2, 95), dice.range (0, 30));
        p.osc (3, note, 0, dice.range (2, 95), 0);
        const bool brass = kind == SoundDesigner::brass;
        // Brass gets short filter and amp attacks and a fixed amp sustain of 90; the other
        // keyboard kinds start at once with a drawn sustain.
        p.filter (dice.range (35, 70), dice.range (30, 60), brass ? dice.range (8, 20) : 0, dice.range (35, 65),
                  dice.range (20, 60), dice.range (20, 40), dice.range (0, 25), dice.range (30, 60));
        p.amp (brass ? dice.range (5, 15) : 0, dice.range (45, 75), brass ? 90 : dice.range (30, 70), dice.range (20, 40),
               dice.range (40, 70));
        p.set (81, dice.range (30, 60));
    }

    // These last settings apply to every keyboard kind, organ and bells included.
    p.set (69, dice.range (0, 2));
    p.mod (0, noteVelocity, dice.range (15, 35), filterFreq);
    commonControls (p, dice);
}

void sequenced (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    // The sequence root sits at note 12 or 24, and the melody adds 0 to 12 semitones on top.
    const int note = dice.pick ({ 12, 24 });
    p.osc (0, note, 0, dice.pick ({ saw, pulse50, 30 }), 100);
    p.osc (1, note, dice.range (2, 7), saw, dice.range (50, 90));
    p.osc (2, note + 12, 0, dice.range (2, 95), dice.range (0, 40));
    p.osc (3, note, 0, dice.range (2, 95), 0);
    p.filter (dice.range (30, 70), dice.range (30, 70), 0, dice.range (15, 35), dice.range (0, 20), dice.range (10, 25),
              dice.range (30, 75), dice.range (30, 60));
    p.amp (0, dice.range (20, 40), dice.range (0, 40), dice.range (10, 25), 30);

    // Track 1 plays the notes, track 2 moves the filter, track 3 accents, track 4 varies.
    p.sequence (0, oscAllFreq, melody (dice, dice.range (0, 12), kind == SoundDesigner::arpeggiator ? 8 : 5));
    // Motion sweeps the filter across the pattern; sequence and arpeggiator accent it step by step
    // instead.
    p.sequence (1, filterFreq, kind == SoundDesigner::motion ? sweep (dice, dice.range (0, 30), dice.range (60, 100))
                                                              : accents (dice, dice.range (10, 30), dice.range (60, 90)));
    p.sequence (2, vcaAmount, accents (dice, dice.range (40, 60), 100));
    p.sequence (3, dice.pick ({ pan, resonance, delayAmountAll, delayTimeAll }), sweep (dice, dice.range (20, 50), dice.range (50, 90)));
    p.set (66, dice.range (90, 140));                                      // tempo in BPM
    // Arpeggiators always get 6; the other sequenced kinds pick 2 or 6.
    p.set (67, kind == SoundDesigner::arpeggiator ? 6 : dice.pick ({ 2, 6 }));  // 8n or 16n
    p.set (54, 0);
    p.mod (0, modWheel, dice.range (20, 40), resonance);
    p.delay (dice.pick ({ 154, 155, 158 }), dice.range (15, 35), dice.range (20, 45));
    commonControls (p, dice);
}

void effect (Program& p, Dice& dice, SoundDesigner::Kind kind)
{
    // Effects draw their notes, detune and shapes from wide ranges, so oscillators 2 and 3 may
    // take any waveshape from 2 to 127.
    p.osc (0, dice.range (12, 48), 0, dice.pick ({ saw, pulse50, 10 }), dice.range (50, 100));
    p.osc (1, dice.range (12, 48), dice.range (-20, 20), saw, dice.range (30, 90));
    p.osc (2, dice.range (24, 60), 0, dice.range (2, 127), dice.range (40, 90));
    p.osc (3, dice.range (24, 72), 0, dice.range (2, 127), dice.range (0, 80));
    // Byte 60 is drawn higher for noise (60 to 100) than for percussion and sound effects (0 to
    // 40).
    p.set (60, kind == SoundDesigner::noise ? dice.range (60, 100) : dice.range (0, 40));
    p.set (73, dice.range (0, 80));
    p.set (75, dice.range (0, 60));
    p.filter (dice.range (40, 120), dice.range (-60, 80), dice.range (0, 60), dice.range (40, 100), dice.range (0, 60),
              dice.range (30, 90), dice.range (20, 80), dice.range (0, 60));
    p.amp (dice.range (0, 40), dice.range (40, 100), dice.range (0, 100), dice.range (30, 90), 20);
    p.lfo (1, dice.range (20, 120), dice.range (0, 4), dice.range (20, 80), dice.pick ({ oscAllFreq, filterFreq, pan, fm4to3 }));
    p.lfo (2, dice.range (5, 60), dice.range (0, 4), dice.range (10, 60), dice.pick ({ lfo1Freq, lfo2Amount, resonance, noiseLevel }));
    // The envelope 3 amount of -60 to 80 is stored as 39 to 179 on the centred scale.
    p.env3 (dice.range (-60, 80), dice.pick ({ oscAllFreq, filterFreq, fm4to3, feedbackAmount }), dice.range (0, 60),
            dice.range (40, 100), dice.range (0, 50), dice.range (30, 90));
    p.set (32, dice.range (10, 40));              // feedback loop tuned and fed
    p.set (33, dice.range (0, 60));
    p.delay (dice.range (40, 150), dice.range (20, 60), dice.range (30, 80), dice.range (20, 150), dice.range (10, 40));

    // Percussion skips this routing, so mod slot 0 keeps its init program contents.
    if (kind != SoundDesigner::percussion)
        p.mod (0, noiseSource, dice.range (5, 30), oscAllFreq);   // a restless pitch

    if (kind == SoundDesigner::percussion)
    {
        // Percussion replaces the amp, filter and envelope 3 settings drawn above with short
        // decays and no sustain. The replaced draws have already advanced the dice.
        p.amp (0, dice.range (15, 35), 0, dice.range (10, 30), 70);
        p.filter (dice.range (40, 90), dice.range (30, 70), 0, dice.range (10, 30), 0, dice.range (10, 25), dice.range (0, 40), 50);
        p.env3 (dice.range (40, 80), oscAllFreq, 0, dice.range (8, 20), 0, 10);   // pitch drop of a drum
    }

    commonControls (p, dice);
}

// Two word lists per kind: a name is one word from first, a space and one from second.
struct Words { std::vector<const char*> first, second; };

// Returns the word lists for a kind.
Words wordsFor (SoundDesigner::Kind kind)
{
    switch (kind)
    {
        case SoundDesigner::keys:        return { { "Soft", "Warm", "Tine", "Felt", "Velvet", "Studio", "Clav", "Bright", "Round", "Dusty" },
                                                  { "Keys", "Piano", "EP", "Clavi", "Ivory", "Hammer", "Tines", "Stage" } };
        case SoundDesigner::organ:       return { { "Full", "Jazz", "Church", "Perc", "Rotary", "Drawbar", "Gospel", "Thin", "Reed" },
                                                  { "Organ", "Combo", "Pipes", "Stops", "Chapel", "Tonewheel" } };
        case SoundDesigner::strings:     return { { "Lush", "Slow", "Wide", "Silk", "Chamber", "Analog", "Warm", "Tape" },
                                                  { "Strings", "Ensemble", "Violas", "Cellos", "Section", "Orch" } };
        case SoundDesigner::softLead:    return { { "Soft", "Flute", "Glass", "Mellow", "Airy", "Whistle", "Hollow", "Sine" },
                                                  { "Lead", "Solo", "Line", "Voice", "Singer", "Melody" } };
        case SoundDesigner::brightLead:  return { { "Big", "Screamin", "Hot", "Fat", "Raw", "Solar", "Laser", "Prime" },
                                                  { "Lead", "Solo", "Saw Lead", "Mono", "Blade", "Hero" } };
        case SoundDesigner::resLead:     return { { "Acid", "Squelch", "Res", "Wah", "Reso", "Peaky", "Quack", "Liquid" },
                                                  { "Lead", "Line", "Whistle", "Solo", "Peak", "Sweep" } };
        case SoundDesigner::sync:        return { { "Sync", "Tear", "Ripped", "Hard", "Sweep", "Rising", "Sharp" },
                                                  { "Lead", "Sync", "Tear", "Rip", "Edge", "Scream" } };
        case SoundDesigner::softBass:    return { { "Soft", "Round", "Deep", "Warm", "Woody", "Felt", "Dark", "Plucky" },
                                                  { "Bass", "Thump", "Pluck", "Low End", "Bottom", "Fingers" } };
        case SoundDesigner::brightBass:  return { { "Punch", "Bright", "Fat", "Growl", "Edgy", "Hard", "Rubber", "Saw" },
                                                  { "Bass", "Growler", "Punch", "Grit", "Drive", "Funk" } };
        case SoundDesigner::resBass:     return { { "Acid", "Res", "Squelch", "Wet", "Rubber", "Bubble", "Pump", "Talking" },
                                                  { "Bass", "Line", "Squelch", "Funk", "Bubbles", "Zap" } };
        case SoundDesigner::subBass:     return { { "Sub", "Deep", "Under", "Floor", "Ocean", "Low", "Mighty" },
                                                  { "Bass", "Sub", "Rumble", "Floor", "Depth", "Quake" } };
        case SoundDesigner::brass:       return { { "Brass", "Bold", "Fanfare", "Synth", "Stab", "Horn", "Big", "Section" },
                                                  { "Brass", "Horns", "Stab", "Blast", "Section", "Fanfare" } };
        case SoundDesigner::instrument:  return { { "Pluck", "Harp", "Koto", "Guitar", "Marimba", "Kalimba", "Banjo" },
                                                  { "Pluck", "Strum", "Box", "Tines", "Picks", "Keys" } };
        case SoundDesigner::evolution:   return { { "Drifting", "Morphing", "Slow", "Ever", "Shifting", "Tidal", "Blooming" },
                                                  { "Change", "Morph", "Tide", "Drift", "Waves", "Bloom", "Fields" } };
        case SoundDesigner::motion:      return { { "Moving", "Pulse", "Cycle", "Turning", "Pumping", "Rolling" },
                                                  { "Motion", "Sweep Seq", "Gears", "Wheel", "Pulse", "Filter Seq" } };
        case SoundDesigner::synth:       return { { "Poly", "Analog", "Classic", "Vintage", "Brassy", "Fat", "Wide" },
                                                  { "Synth", "Poly", "Stack", "Chords", "Stab", "Brass" } };
        case SoundDesigner::vox:         return { { "Choir", "Vowel", "Ahh", "Ooh", "Formant", "Human", "Angel" },
                                                  { "Vox", "Choir", "Voices", "Chant", "Pad Vox", "Vowels" } };
        case SoundDesigner::bells:       return { { "Glass", "Crystal", "Temple", "Tubular", "FM", "Ice", "Chime" },
                                                  { "Bells", "Chimes", "Bell", "Gong", "Tines", "Glock" } };
        case SoundDesigner::harmonics:   return { { "Harmonic", "Overtone", "Partial", "Odd", "Even", "Bright", "Hollow" },
                                                  { "Tones", "Series", "Harmonics", "Stack", "Spectra", "Ladder" } };
        case SoundDesigner::sequence:    return { { "Mello", "Tight", "Dark", "Bouncy", "Techno", "Minimal", "Trance", "Berlin" },
                                                  { "Seq", "Sequence", "Loop", "Pattern", "Groove", "Riff" } };
        case SoundDesigner::percussion:  return { { "Analog", "Tom", "Kick", "Snare", "Clap", "Metal", "Wood", "Zap" },
                                                  { "Drum", "Perc", "Hit", "Toms", "Block", "Kit" } };
        case SoundDesigner::noise:       return { { "White", "Pink", "Wind", "Surf", "Steam", "Static", "Rain" },
                                                  { "Noise", "Wash", "Hiss", "Storm", "Breath", "Air" } };
        case SoundDesigner::soundFx:     return { { "Alien", "Robot", "Laser", "Space", "Siren", "Bird", "Radio", "Sonar" },
                                                  { "FX", "Talk", "Zap", "Ship", "Chirps", "Signal", "Probe" } };
        case SoundDesigner::pad:         return { { "Warm", "Dark", "Glow", "Soft", "Distant", "Velvet", "Cloud", "Dream" },
                                                  { "Pad", "Haze", "Glow", "Sky", "Blanket", "Mist", "Aura" } };
        case SoundDesigner::arpeggiator: return { { "Arp", "Up Down", "Sparkle", "Runner", "Fast", "Chord" },
                                                  { "Arp", "Arpeggio", "Steps", "Runs", "Cascade", "Ladder" } };
    }

    // A kind the switch does not name gets the one-word lists Synth and Sound.
    return { { "Synth" }, { "Sound" } };
}
}

juce::Array<juce::uint8> SoundDesigner::design (Kind kind, Dice& dice)
{
    Program p;

    // Each family function receives the kind itself and branches on it to vary its settings.
    switch (kind)
    {
        case softBass: case brightBass: case resBass: case subBass:
            bass (p, dice, kind); break;
        case softLead: case brightLead: case resLead: case sync:
            lead (p, dice, kind); break;
        case strings: case pad: case evolution: case vox:
            padSound (p, dice, kind); break;
        case keys: case organ: case brass: case instrument: case bells: case harmonics: case synth:
            keyboardSound (p, dice, kind); break;
        case sequence: case motion: case arpeggiator:
            sequenced (p, dice, kind); break;
        case percussion: case noise: case soundFx:
            effect (p, dice, kind); break;
    }

    // Instrument is first built by keyboardSound. Its amp and filter are then replaced by a
    // plucked shape with zero sustain, drawing more values from the dice.
    if (kind == instrument)
    {
        p.amp (0, dice.range (35, 60), 0, dice.range (25, 45), 50);   // plucked: no sustain
        p.filter (dice.range (50, 90), dice.range (30, 60), 0, dice.range (25, 45), 0, dice.range (20, 40), dice.range (10, 30), 60);
    }

    // Byte 117 is the category and also where the envelope follower goes: with no follower
    // amount (99 is 0 on its centred scale) the category never changes the sound.
    p.set (116, 99);
    // The kind's enum value is stored as the category number and is range-checked like any other
    // byte, so the order of the Kind enumerators decides the stored category.
    p.set (117, kind);
    return p.bytes;
}

juce::String SoundDesigner::nameFor (Kind kind, Dice& dice)
{
    // The lists are fetched once and reused for every try.
    const auto words = wordsFor (kind);

    for (;;)
    {
        // Each try draws one word from each list. A pair is kept only if the words differ and fit
        // in 16 characters with the space: Screamin and Saw Lead make 17 characters and are drawn
        // again.
        const juce::String first = words.first[(size_t) dice.range (0, (int) words.first.size() - 1)];
        const juce::String second = words.second[(size_t) dice.range (0, (int) words.second.size() - 1)];

        if (first != second && first.length() + 1 + second.length() <= 16)
            return first + " " + second;
    }
}
