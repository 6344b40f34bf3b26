// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/eq_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "exchange/text_format.h"

namespace t6::exchange {
namespace {

// A report shows at most this much of a source line.
constexpr std::size_t kMostShownLineChars = 160;

// Converted numbers outside these bounds are no filter values: a line with
// one is listed as unreadable instead of reaching the filter design.
constexpr double kLeastHz = 1.0, kMostHz = 10.0e6;
constexpr double kMostGainDb = 60.0;
constexpr double kLeastQ = 0.001, kMostQ = 1000.0;
constexpr double kMostOctaves = 10.0;

// What the report says of a line, in both languages.
constexpr BiText kNothingAfterKey{"冒号后没有内容", "nothing after the key"};
constexpr BiText kSwitchedOff{"已关闭（OFF）", "switched OFF"};
constexpr BiText kNeitherOnNorOff{"既不是 ON 也不是 OFF", "neither ON nor OFF"};
constexpr BiText kNoType{"没有滤波器类型", "no filter type"};
constexpr BiText kEmptySlot{"空位（None）", "empty slot (None)"};
constexpr BiText kUnknownType{"未知的滤波器类型 \"%s\"", "unknown filter type \"%s\""};
constexpr BiText kBwWithoutOct{"BW 后缺少 Oct", "BW without Oct"};
constexpr BiText kUnexpected{"多余的 \"%s\"", "unexpected \"%s\""};
constexpr BiText kIgnored{"已忽略 %s", "%s ignored"};
constexpr BiText kWithoutValue{"%s 缺少数值", "%s without a value"};
constexpr BiText kNotANumber{"%s \"%s\" 不是数字", "%s \"%s\" is not a number"};
constexpr BiText kNoFc{"缺少 Fc", "no Fc"};
constexpr BiText kNoFrequency{"Fc %g Hz 不是有效频率", "Fc %g Hz is no frequency"};
constexpr BiText kNoCentre{"转折频率 %g Hz 得不到有效的中心频率", "corner %g Hz gives no centre frequency"};
constexpr BiText kNoGain{"缺少 Gain", "no Gain"};
constexpr BiText kGainBeyond{"Gain %g dB 超出任何滤波器的范围", "Gain %g dB is beyond any filter"};
constexpr BiText kBothQAndBw{"同时给出了 Q 和 BW", "both Q and BW"};
constexpr BiText kQNoWidth{"Q %g 不是有效带宽", "Q %g is no filter width"};
constexpr BiText kBwNoWidth{"BW Oct %g 不是有效带宽", "BW Oct %g is no filter width"};
constexpr BiText kNoQOrBw{"缺少 Q 或 BW", "no Q or BW"};
constexpr BiText kOtherChannel{"属于其他声道", "for another channel"};
constexpr BiText kThousands{"Fc 按千位读取：%.10g Hz", "Fc read in thousands: %.10g Hz"};
constexpr BiText kBwIsQ{"BW Oct %g 即 Q %.3f", "BW Oct %g is Q %.3f"};
constexpr BiText kCornerIsCentre{"转折频率 %g Hz 即中心频率 %.1f Hz", "corner %g Hz is centre %.1f Hz"};
constexpr BiText kTooLarge{"大于 %zu KiB，不是滤波器文本", "larger than %zu KiB: no filter text"};
constexpr BiText kNotAText{"不是文本（偏移 %zu 处的字节 0x%02X）", "not a text (byte 0x%02X at offset %zu)"};
constexpr BiText kCannotOpen{"无法打开", "cannot be opened"};
constexpr BiText kCannotRead{"无法读到结尾", "cannot be read to its end"};

constexpr std::uint8_t kByteOrderMark8[] = {0xEF, 0xBB, 0xBF};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The line as a report shows it: ASCII only (a file can hold terminal
// control sequences), shortened.
std::string Shown(std::string_view line) {
    std::string shown;
    for (const char ch : Trim(line)) {
        const auto byte = static_cast<unsigned char>(ch);
        shown += byte >= 0x20 && byte < 0x7F ? ch : (IsSpace(ch) ? ' ' : '?');
        if (shown.size() >= kMostShownLineChars) {
            shown += "...";
            break;
        }
    }
    return shown;
}

bool IsBinaryByte(std::uint8_t byte) {
    if (byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r') return false;
    return byte < 0x20 || byte == 0x7F;
}

// A character beyond ASCII as the text keeps it: the spaces locales put
// between digit groups are spaces, everything else is '?'.
char Narrowed(char32_t c) {
    if (c < 0x80) return char(c);
    const bool groupSpace = c == 0x00A0 || c == 0x2007 || c == 0x2009 || c == 0x202F;
    return groupSpace ? ' ' : '?';
}

// UTF-16 narrowed; a surrogate pair is one character.
std::string NarrowUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size() / 2);
    bool pairOpen = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!(low && pairOpen)) text += Narrowed(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        pairOpen = unit >= 0xD800 && unit <= 0xDBFF;
    }
    return text;
}

// The length of the UTF-8 sequence at `i`, or 0 when it is none (a lone
// continuation byte, a truncated or overlong sequence, a surrogate).
std::size_t Utf8Length(std::span<const std::uint8_t> bytes, std::size_t i, char32_t& c) {
    const std::uint8_t lead = bytes[i];
    const std::size_t n = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (n == 0 || i + n > bytes.size()) return 0;
    c = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < n; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) return 0;
        c = c << 6 | (bytes[i + k] & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

bool IsUtf8(std::span<const std::uint8_t> bytes) {
    char32_t c = 0;
    for (std::size_t i = 0, n = 0; i < bytes.size(); i += n)
        if ((n = Utf8Length(bytes, i, c)) == 0) return false;
    return true;
}

std::string NarrowUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8Length(bytes, i, c);
        text += n ? Narrowed(c) : '?';
        i += n ? n : 1;
    }
    return text;
}

// The 8-bit encodings of Windows and ISO 8859 put the no-break space at 0xA0.
std::string Narrow8Bit(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) text += byte == 0xA0 ? ' ' : Narrowed(byte);
    return text;
}

// What a filter line says, before it is checked.
struct Fields {
    std::optional<double> hz, gain, q, octaves;
    bool thousands = false;
};

// The shelf forms: a slope S and whether the frequency is the corner.
struct ShelfForm {
    std::optional<double> slope;  // from "6dB", "12dB" or "LSC x dB"
    bool corner = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first digits of a number whose thousands are written apart: "1" of
// "1 276", "-12" of "-12 500".
bool IsLeadingGroup(std::string_view word) {
    if (word.starts_with('+') || word.starts_with('-')) word.remove_prefix(1);
    return !word.empty() && word.size() <= 3 && std::all_of(word.begin(), word.end(), IsDigit);
}

// A following group: three digits, then nothing, a decimal part or a unit.
bool IsFollowingGroup(std::string_view word) {
    return word.size() >= 3 && IsDigit(word[0]) && IsDigit(word[1]) && IsDigit(word[2]) &&
           (word.size() == 3 || !IsDigit(word[3]));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class FilterLineReader {
public:
    FilterLineReader(std::string_view body, int line, std::string_view source, const ParseOptions& options)
        : words_(Words(body)), options_(options) {
        filter_.line = line;
        filter_.source = std::string(source);
    }

    // The filter, or the reason it is skipped (fate and text).
    bool Read(LineFate& fate, std::string& reason) {
        if (words_.empty()) return Fail(LineFate::Unreadable, Say(kNothingAfterKey), fate, reason);
        if (words_[0] == "OFF") return Fail(LineFate::Off, Say(kSwitchedOff), fate, reason);
        if (words_[0] != "ON") return Fail(LineFate::Unreadable, Say(kNeitherOnNorOff), fate, reason);
        next_ = 1;
        if (next_ == words_.size()) return Fail(LineFate::Unreadable, Say(kNoType), fate, reason);
        const std::string_view type = words_[next_++];
        if (type == "None") return Fail(LineFate::EmptySlot, Say(kEmptySlot), fate, reason);
        ShelfForm shelf;
        if (!ReadType(type, shelf)) {
            return Fail(LineFate::Unreadable, Say(kUnknownType, Shown(type).c_str()), fate, reason);
        }
        namesFilter_ = true;
        Fields fields;
        std::string why;
        if (!ReadFields(fields, why)) return Fail(LineFate::Unreadable, why, fate, reason);
        if (!Complete(fields, shelf, why)) {
            // A word the fields do not explain where a needed field should follow.
            if (stray_ < words_.size() && Missing(fields)) why = Say(kUnexpected, Shown(words_[stray_]).c_str());
            return Fail(LineFate::Unreadable, why, fate, reason);
        }
        if (stray_ < words_.size()) filter_.notes.push_back(Say(kIgnored, IgnoredName().c_str()));
        return true;
    }

    // Whether the line got as far as naming a filter kind the format knows.
    bool NamesFilter() const { return namesFilter_; }

    TextFilter Take() { return std::move(filter_); }

private:
    template <typename... Args>
    std::string Say(const BiText& phrase, Args... args) const {
        return FormatC(phrase.In(options_.chinese), args...);
    }

    static bool Refuse(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }

    static bool Fail(LineFate f, std::string why, LineFate& fate, std::string& reason) {
        fate = f;
        reason = std::move(why);
        return false;
    }

    bool Next(std::string_view word, std::size_t ahead = 0) const {
        return next_ + ahead < words_.size() && words_[next_ + ahead] == word;
    }

    bool ReadType(std::string_view type, ShelfForm& shelf) {
        using T = TextFilterType;
        if (type == "PK" || type == "PEQ" || type == "Modal") return Set(T::Peaking);
        if (type == "LPQ" || type == "HPQ") return Set(type == "LPQ" ? T::LowPass : T::HighPass);
        if (type == "LP1" || type == "HP1") {
            filter_.firstOrder = true;
            return Set(type == "LP1" ? T::LowPass : T::HighPass);
        }
        if (type == "LP" || type == "HP") {
            Set(type == "LP" ? T::LowPass : T::HighPass);
            SkipQOfType();
            ReadPassSlope(next_);
            return true;
        }
        if (type == "BP") return Set(T::BandPass);
        if (type == "NO") return Set(T::Notch);
        if (type == "AP") return Set(T::AllPass);
        if (type == "LS" || type == "HS") {
            Set(type == "LS" ? T::LowShelf : T::HighShelf);
            plainShelf_ = true;
            // "LS Q": the newer spelling of a shelf with a Q, read as "LS" with one.
            if (SkipQOfType()) return true;
            // "LS 12dB", and "LS 12 dB" as some hands write it.
            const bool joined = Next("6dB") || Next("12dB");
            const bool apart = (Next("6") || Next("12")) && Next("dB", 1);
            if (joined || apart) {
                shelf.slope = words_[next_].starts_with("6") ? 0.5 : 1.0;
                shelf.corner = true;
                plainShelf_ = false;
                next_ += joined ? 1 : 2;
            }
            return true;
        }
        if (type == "LSC" || type == "HSC") {
            Set(type == "LSC" ? T::LowShelf : T::HighShelf);
            ReadCentreShelfSlope(shelf);
            return true;
        }
        return false;
    }

    bool Set(TextFilterType type) {
        filter_.type = type;
        return true;
    }

    // The "Q" of the type names "LS Q", "HS Q", "LP Q" and "HP Q": a "Q"
    // right after the type that no number follows.
    bool SkipQOfType() {
        if (!Next("Q")) return false;
        if (next_ + 1 < words_.size() && ParseFormatNumber(words_[next_ + 1], false)) return false;
        ++next_;
        return true;
    }

    // A pass's order as some tools write it after its type or its fields:
    // "6 dB/oct" or "6dB/oct" is the first order, "12 dB/oct" the second.
    // True, with next_ past them, when the words from `at` are such a slope.
    bool ReadPassSlope(std::size_t at) {
        if (at >= words_.size()) return false;
        std::string_view word = words_[at];
        const int perOctave = word.starts_with("12") ? 12 : word.starts_with("6") ? 6 : 0;
        if (perOctave == 0) return false;
        word.remove_prefix(perOctave == 12 ? 2 : 1);
        if (word.empty()) {
            if (++at >= words_.size()) return false;
            word = words_[at];
        }
        if (!SameIgnoringCase(word, "dB/oct") && !SameIgnoringCase(word, "dB/octave")) return false;
        filter_.firstOrder = perOctave == 6;
        next_ = at + 1;
        return true;
    }

    // "LSC 12 dB" or "LSC 12dB": the slope in dB per octave.
    void ReadCentreShelfSlope(ShelfForm& shelf) {
        if (next_ >= words_.size()) return;
        std::string_view word = words_[next_];
        const bool joined = word.size() > 2 && word.ends_with("dB");
        if (joined) word.remove_suffix(2);
        const std::optional<double> perOctave = ParseFormatNumber(word, false);
        if (!perOctave) return;
        if (!joined && !Next("dB", 1)) return;
        if (*perOctave > 0) shelf.slope = *perOctave / 12.0;
        next_ += joined ? 1 : 2;
    }

    // The fields up to the first word that is none of them (stray_).
    bool ReadFields(Fields& fields, std::string& why) {
        while (next_ < words_.size()) {
            const std::string_view word = words_[next_++];
            if (word == "Fc") {
                if (!Value(fields.hz, true, "Hz", &fields.thousands, "Fc", why)) return false;
            } else if (word == "Gain") {
                if (!Value(fields.gain, false, "dB", nullptr, "Gain", why)) return false;
            } else if (word == "Q") {
                if (!Value(fields.q, false, "", nullptr, "Q", why)) return false;
            } else if (word == "BW") {
                if (!Next("Oct")) {
                    why = Say(kBwWithoutOct);
                    return false;
                }
                ++next_;
                if (!Value(fields.octaves, false, "", nullptr, "BW Oct", why)) return false;
            } else if (IsPass() && ReadPassSlope(next_ - 1)) {
                continue;
            } else {
                stray_ = next_ - 1;
                return true;
            }
        }
        return true;
    }

    // A number with its unit: "1250 Hz", "1250Hz", "100H z"; a frequency
    // also with its thousands apart ("1 276 Hz", "12 500,5 Hz"). Gains and
    // widths never reach a thousand: a number after theirs is another word.
    bool Value(std::optional<double>& into, bool frequency, std::string_view unit, bool* thousands, const char* name,
               std::string& why) {
        if (next_ >= words_.size()) {
            why = Say(kWithoutValue, name);
            return false;
        }
        const std::string_view first = words_[next_++];
        std::string number(first);
        bool grouped = false;
        if (frequency && IsLeadingGroup(number)) {
            while (next_ < words_.size() && IsFollowingGroup(words_[next_])) {
                number += words_[next_++];
                grouped = true;
                if (!IsDigit(number.back())) break;  // a decimal part or a unit ends the groups
            }
        }
        std::string_view rest = unit;  // what of the unit is still to come
        for (std::size_t n = std::min(unit.size(), number.size() - 1); n > 0; --n) {
            if (std::string_view(number).ends_with(unit.substr(0, n))) {
                number.resize(number.size() - n);
                rest = unit.substr(n);
                break;
            }
        }
        into = ParseFormatNumber(number, frequency && !grouped, thousands);
        if (!into) {
            why = Say(kNotANumber, name, Shown(first).c_str());
            return false;
        }
        if (grouped && thousands) *thousands = true;
        while (!rest.empty() && next_ < words_.size() && rest.starts_with(words_[next_])) {
            rest.remove_prefix(words_[next_].size());
            ++next_;
        }
        return true;
    }

    // What the ignored words are called: those before the first number
    // among them ("T60 target" of "T60 target 300 ms"), or the number itself.
    std::string IgnoredName() const {
        std::string name;
        for (std::size_t i = stray_; i < words_.size(); ++i) {
            if (ParseFormatNumber(words_[i], false) && i > stray_) break;
            if (!name.empty()) name += ' ';
            name += Shown(words_[i]);
            if (ParseFormatNumber(words_[i], false) || name.size() >= kMostShownLineChars) break;
        }
        return name;
    }

    bool IsShelf() const {
        return filter_.type == TextFilterType::LowShelf || filter_.type == TextFilterType::HighShelf;
    }
    bool IsPass() const { return filter_.type == TextFilterType::LowPass || filter_.type == TextFilterType::HighPass; }
    bool HasGain() const { return filter_.type == TextFilterType::Peaking || IsShelf(); }

    bool Missing(const Fields& fields) const {
        const bool noWidth = filter_.type == TextFilterType::Peaking && !fields.q && !fields.octaves;
        return !fields.hz || (HasGain() && !fields.gain) || noWidth;
    }

    bool Complete(const Fields& fields, const ShelfForm& shelf, std::string& why) {
        if (!fields.hz) return Refuse(why, Say(kNoFc));
        if (!(*fields.hz >= kLeastHz && *fields.hz <= kMostHz)) return Refuse(why, Say(kNoFrequency, *fields.hz));
        if (HasGain() && !fields.gain) return Refuse(why, Say(kNoGain));
        const double gain = HasGain() ? *fields.gain : 0.0;
        if (std::fabs(gain) > kMostGainDb) return Refuse(why, Say(kGainBeyond, gain));
        if (fields.q && fields.octaves) return Refuse(why, Say(kBothQAndBw));
        if (fields.q && !(*fields.q >= kLeastQ && *fields.q <= kMostQ)) return Refuse(why, Say(kQNoWidth, *fields.q));
        if (fields.octaves && !(*fields.octaves > 0 && *fields.octaves <= kMostOctaves))
            return Refuse(why, Say(kBwNoWidth, *fields.octaves));

        filter_.writtenHz = *fields.hz;
        filter_.hz = *fields.hz;
        filter_.gainDb = gain;
        if (fields.thousands) filter_.notes.push_back(Say(kThousands, *fields.hz));

        std::optional<double> q = fields.q;
        if (fields.octaves) {
            q = QOfOctaves(*fields.octaves);
            // A bandwidth of almost nothing is a Q beyond any filter.
            if (!(*q <= kMostQ)) return Refuse(why, Say(kBwNoWidth, *fields.octaves));
            filter_.notes.push_back(Say(kBwIsQ, *fields.octaves, *q));
        }
        if (filter_.type == TextFilterType::Peaking && !q) return Refuse(why, Say(kNoQOrBw));
        if (!IsShelf()) {
            // A first-order pass has no Q; the reader's defaults fill the others.
            const double byDefault = filter_.type == TextFilterType::Notch ? kDefaultNotchQ : kDefaultPassQ;
            filter_.q = filter_.firstOrder ? kDefaultPassQ : q.value_or(byDefault);
            return true;
        }
        CompleteShelf(q, shelf);
        // A very wide shelf with a large gain puts its centre decades away
        // from its corner, beyond any frequency.
        if (!(filter_.hz >= kLeastHz && filter_.hz <= kMostHz)) return Refuse(why, Say(kNoCentre, filter_.writtenHz));
        return true;
    }

    void CompleteShelf(std::optional<double> q, const ShelfForm& shelf) {
        const double gain = filter_.gainDb;
        // Plain "LS"/"HS" with a Q: the corner frequency, unless the text is
        // read as an older headphone result that meant the centre.
        const bool plainWithQ = plainShelf_ && q.has_value();
        const bool corner = shelf.corner || (plainWithQ && options_.shelves == ShelfReading::Corner);
        filter_.shelfReadingMatters = plainWithQ && gain != 0.0;
        double slope = kDefaultShelfSlope;
        if (shelf.slope) {
            slope = *shelf.slope;
            q = ShelfQOfSlope(slope, gain);
        } else if (q) {
            slope = ShelfSlopeOfQ(*q, gain);
        } else {
            q = ShelfQOfSlope(slope, gain);
        }
        filter_.q = *q;
        if (corner) {
            filter_.hz = ShelfCentreOfCorner(filter_.type, filter_.writtenHz, gain, slope);
            filter_.cornerConverted = filter_.hz != filter_.writtenHz;
            if (filter_.cornerConverted) filter_.notes.push_back(Say(kCornerIsCentre, filter_.writtenHz, filter_.hz));
        }
    }

    std::vector<std::string_view> words_;
    const ParseOptions& options_;
    std::size_t next_ = 0;
    std::size_t stray_ = std::size_t(-1);  // the first word no field explains
    bool plainShelf_ = false;
    bool namesFilter_ = false;
    TextFilter filter_;
};

// "Filter", "Filter 3", "Filter3": a filter line's key.
bool IsFilterKey(std::string_view key) {
    if (!key.starts_with("Filter")) return false;
    const std::string_view number = Trim(key.substr(6));
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a "Channel:" selection names this equaliser.
bool SelectsUs(std::string_view body, const ParseOptions& options) {
    for (const std::string_view word : Words(body)) {
        if (word == "ALL") return true;
        for (const std::string& name : options.channelNames)
            if (word == name) return true;
    }
    return false;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::optional<double> ParseFormatNumber(std::string_view word, bool frequency, bool* thousands) {
    if (thousands) *thousands = false;
    if (word.empty() || word.size() > 32) return std::nullopt;
    std::string digits(word);
    const bool hasExponent = digits.find_first_of("eE") != std::string::npos;
    if (frequency && digits.size() >= 5 && !hasExponent) {
        const char separator = digits[digits.size() - 4];
        if (separator == '.' || separator == ',') {
            std::erase(digits, separator);
            if (thousands) *thousands = true;
        }
    }
    std::replace(digits.begin(), digits.end(), ',', '.');
    std::string_view number = digits;
    if (number.starts_with('+')) {
        number.remove_prefix(1);
        if (number.starts_with('-')) return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double QOfOctaves(double octaves) {
    const double twoN = std::exp2(octaves);
    return std::sqrt(twoN) / (twoN - 1.0);
}

double ShelfQOfSlope(double slope, double gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    // A slope too steep for the gain has no real Q; the steepest the
    // cookbook allows stands in (the mapping then clamps and reports it).
    const double radicand = std::max((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0, 1e-12);
    return 1.0 / std::sqrt(radicand);
}

double ShelfSlopeOfQ(double q, double gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double denominator = (1.0 / (q * q) - 2.0) / (a + 1.0 / a) + 1.0;
    return denominator > 1e-12 ? 1.0 / denominator : 1e12;
}

double ShelfCentreOfCorner(TextFilterType type, double cornerHz, double gainDb, double slope) {
    const double octaveShift = std::fabs(gainDb) / (80.0 * slope);
    return cornerHz * std::pow(10.0, type == TextFilterType::LowShelf ? octaveShift : -octaveShift);
}

std::string_view TypeWord(TextFilterType type) {
    switch (type) {
        case TextFilterType::Peaking: return "PK";
        case TextFilterType::LowShelf: return "LS";
        case TextFilterType::HighShelf: return "HS";
        case TextFilterType::LowPass: return "LP";
        case TextFilterType::HighPass: return "HP";
        case TextFilterType::BandPass: return "BP";
        case TextFilterType::Notch: return "NO";
        case TextFilterType::AllPass: return "AP";
    }
    return "?";
}

std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, std::string& error, bool chinese) {
    if (bytes.size() > kMostTextBytes) {
        error = FormatC(kTooLarge.In(chinese), kMostTextBytes / 1024);
        return std::nullopt;
    }
    // The two languages name the offset and the byte in their own order.
    auto binary = [&](std::size_t offset, std::uint8_t byte) {
        error = chinese ? FormatC(kNotAText.chinese, offset, unsigned(byte))
                        : FormatC(kNotAText.english, unsigned(byte), offset);
        return std::nullopt;
    };
    std::string text;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        text = NarrowUtf16(bytes.subspan(2), bytes[0] == 0xFE);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (IsBinaryByte(std::uint8_t(text[i]))) return binary(i, std::uint8_t(text[i]));
        return text;
    }
    const bool marked =
        bytes.size() >= 3 && std::equal(std::begin(kByteOrderMark8), std::end(kByteOrderMark8), bytes.begin());
    if (marked) bytes = bytes.subspan(3);
    // Control bytes never stand inside a UTF-8 sequence: the bytes are checked as they are.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (IsBinaryByte(bytes[i])) return binary(i, bytes[i]);
    // A text with its mark and one without it that holds no invalid sequence are UTF-8.
    text = marked || IsUtf8(bytes) ? NarrowUtf8(bytes) : Narrow8Bit(bytes);
    return text;
}

ParsedText ParseEqText(std::string_view text, const ParseOptions& options) {
    ParsedText parsed;
    bool selected = true;  // until a "Channel:" line says otherwise, every filter applies
    const std::vector<std::string_view> lines = Lines(text);
    parsed.lineCount = int(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view body = line.substr(colon + 1);
        if (key == "Preamp") {
            const std::vector<std::string_view> words = Words(body);
            std::string_view level = words.empty() ? std::string_view() : words[0];
            if (level.size() > 2 && level.ends_with("dB")) level.remove_suffix(2);  // "-6.3dB"
            if (const auto db = ParseFormatNumber(level, false)) parsed.preampDb = *db;
            continue;
        }
        if (key == "Channel") {
            parsed.usedChannelLines = true;
            selected = SelectsUs(body, options);
            continue;
        }
        if (!IsFilterKey(key)) continue;
        const std::string source = Shown(line);
        FilterLineReader reader(body, number, source, options);
        LineFate fate = LineFate::Unreadable;
        std::string reason;
        const bool read = reader.Read(fate, reason);
        if (!read && !(fate == LineFate::Unreadable && !selected)) {
            parsed.skipped.push_back(
                {number, source, fate, std::move(reason), fate == LineFate::Unreadable && reader.NamesFilter()});
            continue;
        }
        if (!selected) {
            // An unreadable line for another channel is no filter of this equaliser either.
            parsed.skipped.push_back(
                {number, source, LineFate::OtherChannel, kOtherChannel.In(options.chinese), false});
            continue;
        }
        parsed.filters.push_back(reader.Take());
    }
    return parsed;
}

bool ReadTextSource(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error, bool chinese) {
    bytes.clear();
    const bool standardInput = path == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = kCannotOpen.In(chinese);
        return false;
    }
    std::uint8_t chunk[16384];
    bool failed = false;
    while (bytes.size() <= kMostTextBytes) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    if (!standardInput) std::fclose(file);
    if (failed) error = kCannotRead.In(chinese);
    return !failed;
}

ParseResult ParseEqBytes(std::span<const std::uint8_t> bytes, const ParseOptions& options) {
    ParseResult result;
    const std::optional<std::string> text = DecodeText(bytes, result.error, options.chinese);
    if (!text) return result;
    result.ok = true;
    result.text = ParseEqText(*text, options);
    return result;
}

}  // namespace t6::exchange
