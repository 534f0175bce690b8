/*
 * Checks the three factory sets compiled into the program and the loaders that copy them. Sets are
 * numbered 1 to 3 and reached through FactorySets::image. Each set must open with the named
 * programs and combos, and keep every name printable and every parameter within ParameterRanges.
 * Program names must also be unique within each bank. The waveshapes are tested as 16-bit sample
 * cycles: the first two must be exact, and the rest must be distinct and band-limited. Finally
 * Bank_Program, Bank_Combo and loadFactoryWaveshapes must copy that content unchanged.
 */
#include "model/BankImage.h"
#include "model/Bank_Combo.h"
#include "model/Bank_Program.h"
#include "model/FactorySets.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"
#include "model/WaveBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
juce::String textAt (const juce::uint8* bytes, int offset, int length = 16)
{
    // Reads 16 bytes by default, the fixed length of a program or combo name.
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + offset), length);
}

using Shape = std::vector<int>;

Shape shapeAt (const juce::uint8* bytes, int index)
{
    Shape samples;
    for (int j = 0; j < 128; ++j)
        samples.push_back ((juce::int16) (bytes[256 * index + 2 * j] | (bytes[256 * index + 2 * j + 1] << 8)));
    return samples;
}

// The 96 factory shapes followed by the 32 user shapes of a set.
std::vector<Shape> allShapesOf (int set)
{
    std::vector<Shape> shapes;
    for (int n = 0; n < 96; ++n)
        shapes.push_back (shapeAt (FactorySets::waveshapes(), n));
    for (int n = 0; n < 32; ++n)
        shapes.push_back (shapeAt (FactorySets::image (set) + BankImage::userWaveshapesStart, n));
    return shapes;
}

double harmonicMagnitude (const Shape& shape, int n)
{
    double re = 0, im = 0;
    // Sums a one-cycle discrete Fourier term of harmonic n over the 128 samples, using 2π as the
    // constant, and returns its magnitude.
    for (int j = 0; j < 128; ++j)
    {
        re += shape[(size_t) j] * std::cos (6.283185307179586 * n * j / 128);
        im += shape[(size_t) j] * std::sin (6.283185307179586 * n * j / 128);
    }
    return std::hypot (re, im);
}
}

TEST (FactorySets, OpenTheirBanksAndCombosWithTheNamedSounds)
{
    struct Case { int set; const char* programs[4]; const char* combos[2]; };
    const Case cases[] {
        { 1, { "Big Ana Orch", "Real Analog Sync", "Simple & Clean", "Mello Sweep Seq" }, { "1/3 Trash Beat", "Key Seq + 3" } },
        { 2, { "AnaOrch Press FB", "Real Analog Sync", "Simple & Clean", "Mello Sweep Seq" }, { "1/3 Trash Beat", "Key Seq + 3" } },
        { 3, { "Big Sawz", "AnaOrch Press FB", "CheapAmp", "DistantGlow" }, { "4ToThe&PChordSeq", "PolyPunk     Seq" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set);
        const auto* image = FactorySets::image (c.set);
        ASSERT_NE (image, nullptr);

        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (textAt (image, BankImage::programNameOffset (b, 0)), juce::String (c.programs[b]).paddedRight (' ', 16));

        for (int k = 0; k < 2; ++k)
            EXPECT_EQ (textAt (image, BankImage::comboOffset (0, k) + 64), juce::String (c.combos[k]).paddedRight (' ', 16));
    }

    // Only sets 1 to 3 exist, so indices on either side of that range return null.
    EXPECT_EQ (FactorySets::image (0), nullptr);
    EXPECT_EQ (FactorySets::image (4), nullptr);
}

TEST (FactorySets, EveryNameIsPrintableAndEveryValueInItsRange)
{
    for (int set = 1; set <= 3; ++set)
    {
        SCOPED_TRACE (set);
        const auto* image = FactorySets::image (set);

        for (int b = 0; b < 4; ++b)
        {
            std::set<juce::String> names;

            for (int p = 0; p < 128; ++p)
            {
                for (int i = 0; i < 16; ++i)
                {
                    const auto code = image[BankImage::programNameOffset (b, p) + i];
                    // Every name byte must lie in the range from space (32) to 'z' (122).
                    ASSERT_TRUE (code >= 32 && code <= 122) << "bank " << b << " program " << p;
                }

                const auto name = textAt (image, BankImage::programNameOffset (b, p));
                EXPECT_FALSE (name.trim().isEmpty());
                names.insert (name);

                for (int index = 0; index < 192; ++index)
                    ASSERT_LE (image[BankImage::programDataOffset (b, p) + index], ParameterRanges::maximumOf (index))
                        << "bank " << b << " program " << p << " parameter " << index;
            }

            // The std::set drops duplicate names, so a count of 128 means no name repeats within
            // the bank.
            EXPECT_EQ (names.size(), 128u) << "bank " << b << " repeats a name";
        }

        // Covers 3 combo banks of 128 combos, checking name bytes 64 to 79 of each 80-byte record.
        for (int k = 0; k < 3 * 128; ++k)
            for (int i = 64; i < 80; ++i)
                ASSERT_TRUE (image[BankImage::combosStart + 80 * k + i] >= 32 && image[BankImage::combosStart + 80 * k + i] <= 122) << k;
    }
}

TEST (FactorySets, TheCategoryNeverChangesHowAProgramSounds)
{
    // Byte 117 is both the category and the envelope follower's destination; the follower's
    // amount (byte 116, 99 is 0 on its centred scale) stays off in every factory program.
    for (int set = 1; set <= 3; ++set)
        for (int b = 0; b < 4; ++b)
            for (int p = 0; p < 128; ++p)
                ASSERT_EQ (FactorySets::image (set)[BankImage::programDataOffset (b, p) + 116], 99)
                    << "set " << set << " bank " << b << " program " << p;
}

TEST (FactorySets, WaveshapesAreExactWhereGivenAndDistinctBandLimitedShapesElsewhere)
{
    const auto cosine = shapeAt (FactorySets::waveshapes(), 0);
    const auto ramp = shapeAt (FactorySets::waveshapes(), 1);

    for (int j = 0; j < 128; ++j)
    {
        // Shape 0 is a cosine of amplitude 2047 scaled by 16. At j = 0 that gives 16 × 2047 =
        // 32752.
        ASSERT_EQ (cosine[(size_t) j], 16 * (int) std::lround (2047 * std::cos (6.283185307179586 * j / 128))) << j;
        // Shape 1 rises by 512 per sample and wraps at the midpoint. For example j = 64 gives
        // 32768 − 65536 = −32768, and j = 127 gives −512.
        ASSERT_EQ (ramp[(size_t) j], j < 64 ? 512 * j : 512 * j - 65536) << j;
    }
    EXPECT_EQ (cosine[0], 32752);

    for (int set = 1; set <= 3; ++set)
    {
        SCOPED_TRACE (set);
        const auto shapes = allShapesOf (set);
        // The two exact shapes are skipped, and the other 126 (94 factory and 32 user shapes) must
        // all differ.
        const std::set<Shape> distinct (shapes.begin() + 2, shapes.end());
        EXPECT_EQ (distinct.size(), 126u);

        for (size_t n = 2; n < shapes.size(); ++n)
        {
            double strongest = 0, aboveBand = 0;
            // With 128 samples, harmonic 64 is the highest that can be told apart. Harmonics 41 to
            // 64 count as above the band, and their peak must stay under 1% of the strongest
            // harmonic from 1 to 40.
            for (int h = 1; h <= 40; ++h)
                strongest = std::max (strongest, harmonicMagnitude (shapes[n], h));
            for (int h = 41; h <= 64; ++h)
                aboveBand = std::max (aboveBand, harmonicMagnitude (shapes[n], h));

            ASSERT_LT (aboveBand, strongest * 0.01) << "shape " << n + 1;

            for (auto sample : shapes[n])
                ASSERT_EQ (sample % 16, 0) << "shape " << n + 1;
        }
    }
}

TEST (FactorySets, LoadersCopyTheCompiledInContent)
{
    Bank_Program bank ("Program Bank A");
    // The arguments are the set and then the bank within it.
    bank.loadFactoryBank (1, 0);
    EXPECT_EQ (bank.getProgramName (0), "Big Ana Orch    ");
    EXPECT_EQ (ProgramRecord::slice (bank.data, 0, 192), juce::Array<juce::uint8> (FactorySets::image (1), 192));

    bank.loadFactoryBank (3, 3);
    EXPECT_EQ (bank.getProgramName (0), "DistantGlow     ");

    const auto before = bank.data;
    // An unknown set (4) or bank (4) leaves the loaded data untouched.
    bank.loadFactoryBank (4, 0);
    bank.loadFactoryBank (1, 4);
    EXPECT_EQ (bank.data, before);

    Bank_Combo combos ("Combo Bank C");
    combos.loadFactoryCombos (2);
    // Combo bank 2 of set 1 starts at 0x1C000 + 2 × 10240 = 0x21000.
    EXPECT_EQ (combos.data, juce::Array<juce::uint8> (FactorySets::image (1) + 0x21000, 10240));

    WaveBank waves;
    EXPECT_EQ (waves.name, "Wave Bank");
    EXPECT_EQ (waves.image.getWidth(), 62);
    EXPECT_EQ (waves.image.getHeight(), 26);
    loadFactoryWaveshapes (waves);
    // The 96 factory shapes × 256 bytes = 24576 bytes.
    EXPECT_EQ (waves.data, juce::Array<juce::uint8> (FactorySets::waveshapes(), 24576));
}
