// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/equaliser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "fields/field_table.h"

namespace t6::exchange {
namespace {

// Where one equaliser's records lie inside an image.
struct Places {
    // These point into the image that was passed to Locate, so a Places is usable only while that
    // image lives. They keep the order of the channel's own band array, which lets the read and
    // the write below pair bands by index.
    std::vector<EqBand*> bands;
    // Set together with lowPass or not at all: the code below tests only highPass and then uses
    // both.
    CrossoverRecord* highPass = nullptr;
    CrossoverRecord* lowPass = nullptr;
    std::uint8_t* bypass = nullptr;
};

// Works for each channel type that has bands, highPass, lowPass and eqBypass members. The channel
// comes by reference, so the pointers lead into the image and not to a copy.
template <typename Channel>
Places WithCrossover(Channel& channel) {
    Places places;
    for (EqBand& band : channel.bands) places.bands.push_back(&band);
    places.highPass = &channel.highPass;
    places.lowPass = &channel.lowPass;
    places.bypass = &channel.eqBypass;
    return places;
}

// A dynamic band holds an ordinary EqBand as its `band` member, and only that part is handed out,
// so a write leaves the rest of the DynEqBand as it was. The crossover and bypass pointers stay
// null.
Places Dynamic(MusicChannel& channel) {
    Places places;
    for (DynEqBand& band : channel.dynBands) places.bands.push_back(&band.band);
    return places;
}

// The one mapping from equaliser number to storage. Reading and writing both go through it, so
// they cannot disagree on where a channel lies.
std::optional<Places> Locate(ParamImage& image, EqChannel channel) {
    switch (channel) {
        case 0: return WithCrossover(image.musicLeft);
        case 1: return WithCrossover(image.musicRight);
        case 2: return WithCrossover(image.micLeft);
        case 3: return WithCrossover(image.micRight);
        case 4: return WithCrossover(image.echoA);
        case 5: return WithCrossover(image.echoB);
        case 6: return WithCrossover(image.reverb);
        case 7: return WithCrossover(image.reverbSpare);
        case kEqDynMusicL: return Dynamic(image.musicLeft);
        case kEqDynMusicR: return Dynamic(image.musicRight);
        default:
            // The range test comes before the subtraction, so the index stays within
            // 0..kOutputChannelCount - 1. With outputs starting at 8, channel 10 reaches
            // channels[2] of the effective set.
            if (channel >= kEqOutput && channel < kEqOutput + kOutputChannelCount)
                return WithCrossover(EffectiveSet(image).channels[std::size_t(channel - kEqOutput)]);
            return std::nullopt;
    }
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for negative char values.
bool SameWordIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Channel names repeat ("L" belongs to musicL, micL, mainL and deqL), so only `name` or the number
// identifies an equaliser. The table is built on the first call and lives until the program ends,
// so the span stays valid.
std::span<const EqualiserName> EqualiserNames() {
    // The channel names are those of the format's reader for a 7.1 device
    // (and its channel numbers); effects answer to ALL only.
    static const std::vector<EqualiserName> names = {
        {0, "musicL", {"L", "1"}},
        {1, "musicR", {"R", "2"}},
        {2, "micL", {"L", "1"}},
        {3, "micR", {"R", "2"}},
        {4, "echoA", {}},
        {5, "echoB", {}},
        {6, "reverb", {}},
        {7, "reverbSpare", {}},
        {8, "mainL", {"L", "1"}},
        {9, "mainR", {"R", "2"}},
        {10, "center", {"C", "3"}},
        {11, "sub", {"SUB", "4"}},
        {12, "rearL", {"RL", "5"}},
        {13, "rearR", {"RR", "6"}},
        {14, "surroundL", {"SL", "7"}},
        {15, "surroundR", {"SR", "8"}},
        {16, "deqL", {"L", "1"}},
        {17, "deqR", {"R", "2"}},
    };
    return names;
}

// A word that is an integer to its last character is judged as a number only: "7" gives 7, while
// "-1" or a number past the end gives nothing without a look at the names. "7x" or a number too
// large for int goes on to the name search and matches nothing there.
std::optional<EqChannel> EqualiserByName(std::string_view word) {
    int number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (!word.empty() && error == std::errc() && end == word.data() + word.size())
        return number >= 0 && number < kEqChannelCount ? std::optional<EqChannel>(number) : std::nullopt;
    for (const EqualiserName& name : EqualiserNames())
        if (SameWordIgnoringCase(name.name, word)) return name.channel;
    return std::nullopt;
}

// Gives an empty view for a number that is not in the table.
std::string_view NameOfEqualiser(EqChannel channel) {
    for (const EqualiserName& name : EqualiserNames())
        if (name.channel == channel) return name.name;
    return {};
}

// The result is a copy, so later changes to the image do not show in it and edits to it reach the
// image only through WriteEqualiser.
std::optional<EqualiserRecords> ReadEqualiser(const ParamImage& image, EqChannel channel) {
    // Locate needs a mutable image only to hand out places; nothing is written.
    const std::optional<Places> places = Locate(const_cast<ParamImage&>(image), channel);
    if (!places) return std::nullopt;
    EqualiserRecords records;
    for (const EqBand* band : places->bands) records.bands.push_back(*band);
    records.hasCrossover = places->highPass != nullptr;
    if (records.hasCrossover) {
        records.highPass = *places->highPass;
        records.lowPass = *places->lowPass;
    }
    // The gains the equaliser's page can set, as the field table has them
    // (the dynamic bands reach -12..+12 dB, the others -24..+12 dB).
    const auto gainAt = reinterpret_cast<const std::uint8_t*>(&places->bands.front()->gainCode);
    // The field is found by its byte offset from the start of the image, which works only because
    // gainAt points into the image itself and not into the copied records. The first band's limits
    // stand for the whole equaliser.
    const FieldInfo* gain = FieldAt(false, std::size_t(gainAt - Bytes(image).data()));
    records.gainCodeMin = int(gain->form.minimum);
    records.gainCodeMax = int(gain->form.maximum);
    // An equaliser without a bypass byte counts as not bypassed; otherwise any nonzero value means
    // bypassed.
    records.bypassed = places->bypass && *places->bypass != 0;
    return records;
}

// Compares raw bytes, so a difference in any byte of a record counts, whatever it means. The gain
// limits and the bypass state are left out.
bool SameRecords(const EqualiserRecords& a, const EqualiserRecords& b) {
    const auto bytes = [](const auto& record) {
        return std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record);
    };
    auto same = [&](const auto& x, const auto& y) { return std::ranges::equal(bytes(x), bytes(y)); };
    if (a.bands.size() != b.bands.size() || a.hasCrossover != b.hasCrossover) return false;
    for (std::size_t i = 0; i < a.bands.size(); ++i)
        if (!same(a.bands[i], b.bands[i])) return false;
    // Both sides agree on hasCrossover by now, so testing a alone is enough.
    return !a.hasCrossover || (same(a.highPass, b.highPass) && same(a.lowPass, b.lowPass));
}

// Only right-hand channels can have a leader, and a leader is a left one, so a single call reaches
// the end of the chain. One flag, musicLink, governs both the music pair and its dynamic EQ pair.
std::optional<EqChannel> LeaderOf(const ParamImage& image, EqChannel channel) {
    switch (channel) {
        case kEqMusicR: return image.musicLink ? std::optional<EqChannel>(kEqMusicL) : std::nullopt;
        case kEqDynMusicR: return image.musicLink ? std::optional<EqChannel>(kEqDynMusicL) : std::nullopt;
        case kEqMicR: return image.micLink ? std::optional<EqChannel>(kEqMicL) : std::nullopt;
        case kEqOutput + kMainR: return image.mainLink ? std::optional<EqChannel>(kEqOutput + kMainL) : std::nullopt;
        case kEqOutput + kRearR: return image.rearLink ? std::optional<EqChannel>(kEqOutput + kRearL) : std::nullopt;
        case kEqOutput + kSurroundR:
            return image.surroundLink ? std::optional<EqChannel>(kEqOutput + kSurroundL) : std::nullopt;
        default: return std::nullopt;
    }
}

// All checks come before the first assignment, so a false return leaves the image unchanged. The
// values go in as given: neither the gain limits nor the link flags are consulted here.
bool WriteEqualiser(ParamImage& image, EqChannel channel, const EqualiserRecords& records) {
    const std::optional<Places> places = Locate(image, channel);
    if (!places || places->bands.size() != records.bands.size()) return false;
    // A crossover mismatch is refused as well, so records of a dynamic equaliser cannot go to one
    // with crossover sides even if the band counts agree.
    if (records.hasCrossover != (places->highPass != nullptr)) return false;
    for (std::size_t i = 0; i < records.bands.size(); ++i) *places->bands[i] = records.bands[i];
    if (places->highPass) {
        *places->highPass = records.highPass;
        *places->lowPass = records.lowPass;
    }
    return true;
}

}  // namespace t6::exchange
