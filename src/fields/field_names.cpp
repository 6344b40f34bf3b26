// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/field_names.h"

#include <array>
#include <cstdlib>
#include <map>
#include <vector>

#include "model/bi_text.h"

namespace t6 {
namespace {

// Record and member names as the pages label them.
const std::map<std::string_view, BiText>& MemberWords() {
    // The keys are the identifiers that Walker puts into the field names in field_table.cpp, so a
    // member renamed there needs its key changed here, or its bare identifier is shown. Empty
    // words mean that the part is dropped from the readable name.
    static const std::map<std::string_view, BiText> words{
        {"presetName", {"预设名称", "preset name"}},
        {"echoA", {"回声A", "Echo A"}},
        {"echoB", {"回声B", "Echo B"}},
        {"reverb", {"混响", "Reverb"}},
        {"reverbSpare", {"备用混响", "spare reverb"}},
        {"micLeft", {"话筒1", "Mic 1"}},
        {"micRight", {"话筒2", "Mic 2"}},
        {"micLink", {"话筒联调", "Mic SYNC"}},
        {"musicLeft", {"音乐", "Music"}},
        {"musicRight", {"音乐右", "Music R"}},
        {"musicLink", {"音乐联调", "Music SYNC"}},
        {"outputMode", {"输出模式", "output mode"}},
        {"mainLink", {"主输出联调", "Main SYNC"}},
        {"spareLink", {"备用联调", "spare SYNC"}},
        {"rearLink", {"后置联调", "Rear SYNC"}},
        {"surroundLink", {"环绕联调", "Surround SYNC"}},
        {"imageSum", {"校验和", "check sum"}},
        {"freqCode", {"频率", "frequency"}},
        {"gainCode", {"增益", "gain"}},
        {"qIndex", {"Q", "Q"}},
        {"kind", {"类型", "type"}},
        {"eqBypass", {"均衡直通", "EQ bypass"}},
        {"extraBypass", {"附加均衡直通", "extra EQ bypass"}},
        {"volume", {"音量", "volume"}},
        {"volumeMute", {"音量静音", "volume mute"}},
        {"direct", {"直达声", "direct"}},
        {"directMute", {"直达声静音", "direct mute"}},
        {"highPass", {"高通", "HPF"}},
        {"lowPass", {"低通", "LPF"}},
        {"mainHighPass", {"主高通", "main HPF"}},
        {"side", {"类别", "side"}},
        {"slope", {"斜率", "slope"}},
        {"preDelay", {"预延时", "pre-delay"}},
        {"rightPreDelay", {"右预延时", "right pre-delay"}},
        {"delay", {"延时", "delay"}},
        {"rightDelay", {"右延时", "right delay"}},
        {"repeat", {"重复", "repeat"}},
        {"reverbTime", {"混响时间", "reverb time"}},
        {"level", {"电平", "level"}},
        {"feedback", {"反馈抑制", "feedback suppression"}},
        {"compressor", {"压限", "limit"}},
        {"limiter", {"限幅", "limiter"}},
        {"noiseGate", {"噪声门", "noise gate"}},
        {"threshold", {"阈值", "threshold"}},
        {"attack", {"启动时间", "attack"}},
        {"release", {"释放时间", "release"}},
        {"ratio", {"比率", "ratio"}},
        {"bassExciter", {"低音激励", "low exciter"}},
        {"trebleExciter", {"高音激励", "high exciter"}},
        {"amount", {"激励量", "amount"}},
        {"timbre", {"音色", "timbre"}},
        {"active", {"启用", "active"}},
        {"mute", {"静音", "mute"}},
        {"system", {"", ""}},
        {"band", {"", ""}},  // a dynamic band's own equaliser band
        {"presetNumber", {"设备模式", "device mode"}},
        {"phantomPower", {"幻象电源", "phantom power"}},
        {"inputSelect", {"输入选择", "input"}},
        {"sensitivityAndKey", {"变调", "key"}},
        {"remoteControl", {"遥控", "remote control"}},
    };
    return words;
}

// The elements of arrays that are named, not numbered.
constexpr std::array<BiText, 3> kOutputSets{{{"唱歌", "Sing"}, {"迪斯科", "Disco"}, {"解码", "Decode"}}};
// The position here is the index in "channels[i]", so the order must follow the channel numbers of
// the record. The same holds for the other tables and their arrays.
constexpr std::array<BiText, 8> kOutputChannels{{{"主输出左", "Main L"},
                                                 {"主输出右", "Main R"},
                                                 {"中置", "Center"},
                                                 {"超低音", "SUB"},
                                                 {"后置左", "Rear L"},
                                                 {"后置右", "Rear R"},
                                                 {"环绕左", "Surround L"},
                                                 {"环绕右", "Surround R"}}};
constexpr std::array<BiText, 5> kMixSources{
    {{"音乐", "Music"}, {"话筒", "Mic"}, {"回声A", "Echo A"}, {"回声B", "Echo B"}, {"混响", "Reverb"}}};
// Serves both masterVolume and maxVolume; the latter gets "maximum" put before the same words.
constexpr std::array<BiText, 3> kMasterVolumes{
    {{"效果音量", "Effect volume"}, {"话筒音量", "Mic volume"}, {"音乐音量", "Music volume"}}};
constexpr std::array<BiText, 4> kInputGains{{{"VOD", "VOD"}, {"BGM", "BGM"}, {"COAX", "COAX"}, {"OPTI", "OPTI"}}};

// An index beyond the table still yields a name, counted from 1: index 3 in a table of three gives
// "4".
template <std::size_t N>
std::string Indexed(const std::array<BiText, N>& table, std::size_t i, bool chinese) {
    return i < N ? table[i].In(chinese) : std::to_string(i + 1);
}

// A member's words; a member without words stays as it is.
std::string Word(std::string_view ident, bool chinese) {
    // The map is keyed by string_view, so the lookup needs no copy of the identifier.
    const auto& words = MemberWords();
    const auto found = words.find(ident);
    return found == words.end() ? std::string(ident) : found->second.In(chinese);
}

// One component: "bands[3]" -> "band 4", "channels[1]" -> "Main R".
std::string ReadablePart(std::string_view part, bool chinese) {
    // Without a bracket, find returns npos and the identifier below is the whole part.
    const std::size_t bracket = part.find('[');
    const std::string_view ident = part.substr(0, bracket);
    if (bracket == std::string_view::npos) return Word(ident, chinese);
    // atoi stops at the closing bracket, so "3]" reads as 3. It needs a terminated string, which a
    // string_view does not promise, hence the copy.
    const std::size_t index = std::size_t(std::atoi(std::string(part.substr(bracket + 1)).c_str()));
    // Field names count from 0, the readable ones from 1.
    const std::string number = std::to_string(index + 1);
    if (ident == "bands") return chinese ? "第" + number + "段" : "band " + number;
    if (ident == "extraBands") return chinese ? "附加第" + number + "段" : "extra band " + number;
    if (ident == "dynBands") return chinese ? "动态第" + number + "段" : "dynamic band " + number;
    if (ident == "outputSets") return Indexed(kOutputSets, index, chinese);
    if (ident == "channels") return Indexed(kOutputChannels, index, chinese);
    if (ident == "mix") return std::string(chinese ? "混音 " : "mix ") + Indexed(kMixSources, index, chinese);
    if (ident == "masterVolume") return Indexed(kMasterVolumes, index, chinese);
    if (ident == "maxVolume")
        return std::string(chinese ? "最大" : "maximum ") + Indexed(kMasterVolumes, index, chinese);
    if (ident == "inputGain")
        return std::string(chinese ? "输入增益 " : "input gain ") + Indexed(kInputGains, index, chinese);
    // Any other array, such as presetName, gets its member's words and the number.
    return Word(ident, chinese) + " " + number;  // "preset name 4"
}

}  // namespace

// Takes the name apart at its dots, puts each part into words and joins them with blanks. For
// example "outputSets[2].channels[0].bands[1].gainCode" sets "Decode" aside, gathers "Main L",
// "band 2" and "gain", and ends as "Main L band 2 gain (Decode)".
std::string ReadableFieldName(std::string_view fieldName, bool chinese) {
    // An output channel reads "Main L band 2 gain (Decode)": the set comes last.
    std::string set;
    std::string text;
    while (!fieldName.empty()) {
        const std::size_t dot = fieldName.find('.');
        const std::string_view part = fieldName.substr(0, dot);
        // Drops the part together with its dot. The last part has no dot, so the whole rest goes
        // and the loop ends.
        fieldName.remove_prefix(dot == std::string_view::npos ? fieldName.size() : dot + 1);
        // The bracket is part of the test because only an indexed set has a name to put aside for
        // the end.
        if (part.starts_with("outputSets[")) {
            set = ReadablePart(part, chinese);
            continue;
        }
        const std::string readable = ReadablePart(part, chinese);
        // Parts with empty words must not leave a blank behind: "system.phantomPower" becomes
        // "Phantom power", and a dynamic band's "band" vanishes between its neighbours.
        if (readable.empty()) continue;
        if (!text.empty()) text += ' ';
        text += readable;
    }
    // The set goes in before the capital is made below, which looks only at the first byte. That
    // byte is changed just when it is a to z, so Chinese text passes through untouched.
    if (!set.empty()) text += " (" + set + ")";
    // A name starts a line or a menu entry: "Input", "Maximum Mic volume".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

}  // namespace t6
