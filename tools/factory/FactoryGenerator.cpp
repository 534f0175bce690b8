// Writes the compiled-in factory content into a folder: the three factory sets in the bank-image
// layout, the 96 factory waveshapes and the wave bank's backdrop picture. Everything comes from
// seeded designs, so every run writes the same bytes.
//   vorlan_factory_generator <folder>           writes them
//   vorlan_factory_generator --check <folder>   exits with 1 when a file there differs from them
#include "SoundDesigner.h"
#include "WaveshapeDesigner.h"
#include "../SamePicture.h"

#include "model/BankImage.h"
#include "model/ProgramRecord.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <set>

namespace
{
using Kind = SoundDesigner::Kind;
using Bytes = juce::Array<juce::uint8>;

// Recipe for one program bank. Slot 0 gets firstName and firstKind; the other slots draw kinds
// from mix, where a weight is how many times that kind appears in the shuffled list designBank
// cycles through.
struct BankPlan
{
    juce::String firstName;
    Kind firstKind;
    std::vector<std::pair<Kind, int>> mix;   // kinds with their weights
};

// Gives each sound a name no other program of its set has.
class NameBook
{
public:
    // Tries up to 40 random names for the kind. If all are taken, it keeps drawing names, cuts
    // each to 13 characters and appends a counter from 2 upwards until one is free, which stays
    // within 16 characters while the counter is below 100. Every attempt draws from the dice, so
    // one collision shifts every later value the shared Dice produces.
    juce::String claim (Kind kind, Dice& dice)
    {
        for (int attempt = 0; attempt < 40; ++attempt)
            if (const auto name = SoundDesigner::nameFor (kind, dice); taken.insert (name).second)
                return name;

        for (int n = 2;; ++n)
        {
            const auto name = SoundDesigner::nameFor (kind, dice).substring (0, 13) + " " + juce::String (n);
            if (taken.insert (name).second)
                return name;
        }
    }

    // Marks a name as used without drawing from the dice; designSets calls it for the names of
    // banks copied from an earlier set.
    void reserve (const juce::String& name) { taken.insert (name); }

private:
    std::set<juce::String> taken;
};

// The signature touches of the programs that open the banks.
void sign (const juce::String& name, Bytes& data)
{
    // Writes raw byte values into the designed record after SoundDesigner has built it.
    const auto put = [&data] (int index, int value) { data.set (index, (juce::uint8) value); };

    // This branch matches on contains; the other three need the exact name.
    if (name.contains ("Press FB"))
    {
        put (122, 99 + 45); put (123, 27);   // pressure drives the feedback loop
        // Bytes 122 and 123 are the pressure pair that commonControls aims at the filter. Here 99
        // + 45 stores an amount of 45 on the centred scale, and 27 is the feedbackAmount
        // destination. Bytes 32 and 33 are the pair that effect() sets to tune and feed the
        // feedback loop.
        put (32, 24); put (33, 20);
    }
    else if (name == "CheapAmp")
    {
        put (103, 135); put (84, 20);        // an overdriven small amplifier
    }
    else if (name == "Simple & Clean")
    {
        // Bytes 36 and 100 are the two delay amounts Program::delay writes.
        put (36, 0); put (100, 0);           // no delay at all
    }
    else if (name == "Big Sawz")
    {
        // Sets the shapes of oscillators 1 and 2 (bytes 2 and 6) to saw and detunes them apart:
        // fine bytes sit around 50, so 44 is 6 below and 56 is 6 above.
        put (2, 0); put (6, 0); put (5, 56); put (1, 44);
    }
}

// Builds one bank by appending one designed record per slot. Each record is designed before its
// name is claimed, so the dice draws for sound and name interleave slot by slot.
Bytes designBank (const BankPlan& plan, Dice& dice, NameBook& names)
{
    // Each kind appears as many times as its weight; for example Big Ana Orch's weights add up to
    // 37 entries.
    std::vector<Kind> order;
    for (const auto& [kind, weight] : plan.mix)
        for (int i = 0; i < weight; ++i)
            order.push_back (kind);

    // A shuffled order, so that a bank mixes its kinds as a browsing musician expects.
    for (size_t i = order.size(); i > 1; --i)
        std::swap (order[i - 1], order[(size_t) dice.range (0, (int) i - 1)]);

    Bytes bank;

    for (int slot = 0; slot < ProgramRecord::slotsPerBank; ++slot)
    {
        // Slot 0 is the bank's opener, and later slots cycle through the shuffled order. When a
        // bank has more slots than entries the list repeats: with 37 entries, slot 38 takes (38 -
        // 1) % 37 = 0, the first entry again.
        const auto kind = slot == 0 ? plan.firstKind : order[(size_t) (slot - 1) % order.size()];
        auto record = SoundDesigner::design (kind, dice);
        // The opener's name comes from the plan rather than the dice.
        const auto name = slot == 0 ? plan.firstName : names.claim (kind, dice);

        // Signature bytes go onto the designed record before the name is written into it.
        if (slot == 0)
            sign (name, record);

        ProgramRecord::writeName (record, ProgramRecord::nameOffset, name);
        bank.addArray (record);
    }

    return bank;
}

// A combo: four layers of 16 bytes (program bank, program, level, pan, transpose around 36,
// lowest and highest key, lowest and highest velocity, then zeros) and a name.
Bytes designCombos (const std::array<Bytes, 4>& banks, const juce::StringArray& firstNames, Dice& dice)
{
    // Returns 128 combos of 80 bytes each, back to back. Names are unique only within one call,
    // since taken is local to it.
    Bytes combos;
    std::set<juce::String> taken;

    // The words of a program's name, without the number that tells apart two of the same name.
    const auto wordsOf = [&banks] (int bank, int program)
    {
        // Splits the program's stored name on whitespace. For example Deep Bass 2 gives Deep and
        // Bass, because a trailing all-digit word is dropped as long as another word remains.
        auto words = juce::StringArray::fromTokens (
            ProgramRecord::readName (banks[(size_t) bank], ProgramRecord::size * program + ProgramRecord::nameOffset), false);
        words.removeEmptyStrings();
        if (words.size() > 1 && words[words.size() - 1].containsOnly ("0123456789"))
            words.remove (words.size() - 1);
        return words;
    };

    for (int c = 0; c < 128; ++c)
    {
        Bytes combo;
        // Each combo holds 64 bytes of layers plus 16 of name, all zero before filling.
        combo.insertMultiple (0, 0, 80);
        // Combos with a preset name always use all four layers; the rest use two to four.
        const int layers = c < (int) firstNames.size() ? 4 : dice.range (2, 4);
        // Only two-layer combos may split the keyboard, with layer 0 on keys 0 to 59 and layer 1
        // on keys 60 to 127.
        const bool split = layers == 2 && dice.chance (50);
        int bankOf[4] {}, programOf[4] {};

        // Bank, program, pan and transpose are drawn for all four layers; a layer beyond the count
        // gets level 0.
        for (int layer = 0; layer < 4; ++layer)
        {
            const int base = 16 * layer;
            bankOf[layer] = dice.range (0, 3);
            programOf[layer] = dice.range (0, 127);
            combo.set (base + 0, (juce::uint8) bankOf[layer]);
            combo.set (base + 1, (juce::uint8) programOf[layer]);
            combo.set (base + 2, (juce::uint8) (layer < layers ? dice.range (60, 100) : 0));
            combo.set (base + 3, (juce::uint8) dice.range (1, 5));
            // 36 means no transpose, and the pick makes that twice as likely as an octave up (48)
            // or down (24).
            combo.set (base + 4, (juce::uint8) (36 + dice.pick ({ 0, 0, 12, -12 })));
            combo.set (base + 5, (juce::uint8) (split && layer == 1 ? 60 : 0));
            combo.set (base + 6, (juce::uint8) (split && layer == 0 ? 59 : 127));
            combo.set (base + 7, 0);
            combo.set (base + 8, 127);
        }

        juce::String name = c < (int) firstNames.size() ? firstNames[c] : juce::String();

        // Loops while the name is empty, meaning no preset name, or already used in this call.
        // From attempt 100 on, the name is cut to 13 characters and gets attempt % 100 as a
        // suffix; attempt 105, for example, appends 5 after a space.
        for (int attempt = 0; name.isEmpty() || ! taken.insert (name).second; ++attempt)
        {
            // Named after its first two layers, whose programs are drawn again until the name is new.
            programOf[0] = dice.range (0, 127);
            programOf[1] = dice.range (0, 127);
            // Uses the first word of layer 0's program and the last word of layer 1's: Soft Keys
            // and Deep Bass 2 give Soft+Bass, or Soft/Bass for a split.
            const auto a = wordsOf (bankOf[0], programOf[0])[0];
            const auto b = wordsOf (bankOf[1], programOf[1]).strings.getLast();
            name = (a + (split ? "/" : "+") + b).substring (0, attempt < 100 ? 16 : 13);
            if (attempt >= 100)
                name += " " + juce::String (attempt % 100);
        }

        // The name loop may redraw the first two programs after their layer bytes were written, so
        // the program bytes are written again to match the name.
        for (int layer = 0; layer < 2; ++layer)
            combo.set (16 * layer + 1, (juce::uint8) programOf[layer]);

        // Name bytes 64 to 79 are padded with spaces up to 16 characters.
        for (int j = 0; j < 16; ++j)
            combo.set (64 + j, (juce::uint8) (j < name.length() ? name[j] : ' '));

        combos.addArray (combo);
    }

    return combos;
}

// Recipe for one factory set: four program banks and its combos.
struct SetPlan
{
    std::array<BankPlan, 4> banks;
    juce::StringArray firstCombos;
    int shareBanksFrom[4];      // a bank copied from an earlier set (set * 4 + bank), or -1
    // A positive value n takes the combos of set n - 1, so the second set's 1 reuses the first
    // set's.
    int shareCombosFrom;        // an earlier set's combos, or 0
};

std::vector<Bytes> designSets (Dice& dice)
{
    using K = Kind;
    // Bank sharing worked through: the second set's -1, 1, 2, 3 designs bank 0 and copies banks 1
    // to 3 of set 0. The third set's 4 is set 1, bank 0, the bank opened by AnaOrch Press FB. The
    // empty BankPlans stand where a bank is copied, and designBank is never called for them.
    const SetPlan plans[] {
        { { { { "Big Ana Orch", K::strings, { { K::brightBass, 5 }, { K::resBass, 4 }, { K::brightLead, 5 }, { K::softLead, 3 }, { K::pad, 4 },
                                            { K::strings, 3 }, { K::brass, 3 }, { K::synth, 3 }, { K::sequence, 3 }, { K::soundFx, 2 }, { K::percussion, 2 } } },
              { "Real Analog Sync", K::sync, { { K::sync, 5 }, { K::brightLead, 5 }, { K::resLead, 5 }, { K::softLead, 3 }, { K::brightBass, 4 },
                                               { K::resBass, 4 }, { K::subBass, 3 }, { K::softBass, 3 } } },
              { "Simple & Clean", K::keys, { { K::keys, 4 }, { K::organ, 3 }, { K::instrument, 4 }, { K::bells, 3 }, { K::harmonics, 3 },
                                             { K::pad, 4 }, { K::strings, 3 }, { K::softBass, 3 }, { K::softLead, 3 }, { K::vox, 2 } } },
              { "Mello Sweep Seq", K::motion, { { K::sequence, 6 }, { K::motion, 5 }, { K::arpeggiator, 4 }, { K::evolution, 3 },
                                                { K::percussion, 3 }, { K::noise, 2 }, { K::soundFx, 3 } } } } },
          { "1/3 Trash Beat", "Key Seq + 3" }, { -1, -1, -1, -1 }, 0 },
        { { { { "AnaOrch Press FB", K::strings, { { K::pad, 6 }, { K::strings, 5 }, { K::brass, 4 }, { K::synth, 5 }, { K::keys, 3 },
                                                  { K::vox, 3 }, { K::bells, 2 }, { K::evolution, 3 }, { K::organ, 2 } } },
              {}, {}, {} } },
          {}, { -1, 1, 2, 3 }, 1 },
        { { { { "Big Sawz", K::synth, { { K::synth, 6 }, { K::brass, 4 }, { K::brightLead, 4 }, { K::brightBass, 4 }, { K::pad, 4 },
                                        { K::arpeggiator, 3 }, { K::strings, 3 } } },
              {},
              { "CheapAmp", K::keys, { { K::keys, 5 }, { K::organ, 5 }, { K::instrument, 3 }, { K::brass, 3 }, { K::softBass, 3 },
                                       { K::brightBass, 3 }, { K::percussion, 2 } } },
              { "DistantGlow", K::pad, { { K::pad, 6 }, { K::evolution, 5 }, { K::vox, 3 }, { K::strings, 3 }, { K::bells, 3 },
                                         { K::harmonics, 3 }, { K::noise, 2 }, { K::soundFx, 2 } } } } },
          { "4ToThe&PChordSeq", "PolyPunk     Seq" }, { -1, 4, -1, -1 }, 0 },
    };

    std::vector<std::array<Bytes, 4>> banksOfSet;
    std::vector<Bytes> combosOfSet;

    for (int set = 0; set < 3; ++set)
    {
        const auto& plan = plans[set];
        NameBook names;
        std::array<Bytes, 4> banks;

        // Shared banks are copied first and must come from an earlier set, since banksOfSet holds
        // only sets already built.
        for (int b = 0; b < 4; ++b)
            if (const auto from = plan.shareBanksFrom[b]; from >= 0)
                banks[(size_t) b] = banksOfSet[(size_t) (from / 4)][(size_t) (from % 4)];

        // Names in the copied banks are reserved before any new bank is designed, so new names in
        // this set avoid them.
        for (const auto& bank : banks)
            for (int p = 0; p < ProgramRecord::slotsPerBank; ++p)
                names.reserve (ProgramRecord::readName (bank, ProgramRecord::size * p + ProgramRecord::nameOffset).trim());

        for (int b = 0; b < 4; ++b)
            if (plan.shareBanksFrom[b] < 0)
                banks[(size_t) b] = designBank (plan.banks[(size_t) b], dice, names);

        banksOfSet.push_back (banks);
        // A set's first combo bank is either copied from an earlier set or designed here, and
        // preset first names only apply when it is designed.
        combosOfSet.push_back (plan.shareCombosFrom > 0 ? combosOfSet[(size_t) plan.shareCombosFrom - 1]
                                                         : designCombos (banks, plan.firstCombos, dice));
    }

    std::vector<Bytes> combos;
    // Combo banks B and C are designed only after every set's first combo bank exists, so their
    // draws come later in the shared dice stream; reordering these loops changes what they
    // contain.
    for (int set = 0; set < 3; ++set)
    {
        // Combo banks B and C hold further combos of the same set.
        Bytes all = combosOfSet[(size_t) set];
        all.addArray (designCombos (banksOfSet[(size_t) set], {}, dice));
        all.addArray (designCombos (banksOfSet[(size_t) set], {}, dice));
        combos.push_back (all);
    }

    std::vector<Bytes> images;
    // Each set's user shapes are chosen against the factory shapes plus the user shapes of earlier
    // sets, which are appended after each set.
    std::vector<WaveshapeDesigner::Shape> taken = WaveshapeDesigner::factoryShapes();

    for (int set = 0; set < 3; ++set)
    {
        const auto user = WaveshapeDesigner::userShapes (set + 1, taken);
        taken.insert (taken.end(), user.begin(), user.end());

        const auto& banks = banksOfSet[(size_t) set];
        // The slicing expects each designCombos result to be exactly BankImage::comboBankSize
        // bytes, so that combos holds three of them back to back.
        const Bytes comboA (combos[(size_t) set].getRawDataPointer(), BankImage::comboBankSize);
        const Bytes comboB (combos[(size_t) set].getRawDataPointer() + BankImage::comboBankSize, BankImage::comboBankSize);
        const Bytes comboC (combos[(size_t) set].getRawDataPointer() + 2 * BankImage::comboBankSize, BankImage::comboBankSize);

        const auto image = BankImage::compose ({ &banks[0], &banks[1], &banks[2], &banks[3] },
                                               WaveshapeDesigner::toBytes (user), { &comboA, &comboB, &comboC });
        images.push_back (Bytes (static_cast<const juce::uint8*> (image.getData()), (int) image.getSize()));
    }

    return images;
}

juce::MemoryBlock backdropPicture()
{
    // A 62 by 26 ARGB image, cleared on creation and then filled with one opaque colour.
    juce::Image picture (juce::Image::ARGB, 62, 26, true, juce::SoftwareImageType());
    {
        // The Graphics context lives only inside this block, so drawing is finished before the
        // image is encoded.
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff1c1e22));
    }

    juce::MemoryOutputStream png;
    // The PNG bytes depend on the zlib in use, which is why --check falls back to samePicture when
    // the bytes differ.
    juce::PNGImageFormat().writeImageToStream (picture, png);
    return png.getMemoryBlock();
}

// Every file with its name.
std::vector<std::pair<juce::String, juce::MemoryBlock>> makeFiles()
{
    // Seed 1 and the fixed order of calls below fix every generated byte; the sets draw from this
    // Dice before anything else.
    Dice dice (1);
    const auto images = designSets (dice);
    const auto waves = WaveshapeDesigner::toBytes (WaveshapeDesigner::factoryShapes());

    std::vector<std::pair<juce::String, juce::MemoryBlock>> files {
        { "FactoryWaveshapes.bin", { waves.getRawDataPointer(), (size_t) waves.size() } },
        { "WaveBackdrop.png", backdropPicture() },
    };

    for (int set = 0; set < 3; ++set)
        files.push_back ({ "FactorySet" + juce::String (set + 1) + ".bin",
                           { images[(size_t) set].getRawDataPointer(), (size_t) images[(size_t) set].size() } });

    return files;
}
}

int main (int argc, char* argv[])
{
    // Write mode takes exactly one argument; check mode takes exactly two, the first being
    // --check.
    const bool check = argc == 3 && juce::String (argv[1]) == "--check";

    if (argc != 2 && ! check)
    {
        std::cerr << "usage: vorlan_factory_generator [--check] <folder>\n";
        // Exit code 2 marks wrong usage, and 1 a failed write, check or design.
        return 2;
    }

    // JUCE stays initialised for the rest of main, before any image is drawn or file is touched.
    const juce::ScopedJuceInitialiser_GUI juce;
    // The last argument is resolved against the working directory; an absolute path stands as
    // given.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]));

    // Check mode never creates the folder, while write mode also accepts one that already exists.
    if (! check && ! folder.createDirectory())
        return 1;

    try
    {
        int failures = 0;

        for (const auto& [name, bytes] : makeFiles())
        {
            const auto file = folder.getChildFile (name);
            juce::MemoryBlock existing;

            // A missing or unreadable file counts as differing. A file passes when its bytes match
            // or, failing that, when both hold valid PNGs with equal size, alpha and pixels.
            if (check && (! file.loadFileAsData (existing) || (existing != bytes && ! samePicture (existing, bytes))))
            {
                std::cerr << "differs: " << name << "\n";
                ++failures;
            }
            else if (! check && ! file.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
        }

        // Every file is processed even after a failure, and any failure gives exit code 1.
        return failures == 0 ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        // Program::set in SoundDesigner throws std::range_error for a value outside a parameter's
        // range, and it is reported here.
        std::cerr << e.what() << "\n";
        return 1;
    }
}
