// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StepNames.h"

#include <array>
#include <map>
#include <vector>

#include "fields/field_table.h"

namespace t6::app {
namespace {

struct Words {
    const char* english;
    const char* chinese;
};

// Record and member names as the pages label them.
const std::map<std::string_view, Words>& NameWords() {
    static const std::map<std::string_view, Words> words{
        {"presetName", {"preset name", "预设名称"}},
        {"echoA", {"Echo A", "回声A"}},
        {"echoB", {"Echo B", "回声B"}},
        {"reverb", {"Reverb", "混响"}},
        {"reverbSpare", {"spare reverb", "备用混响"}},
        {"micLeft", {"Mic 1", "话筒1"}},
        {"micRight", {"Mic 2", "话筒2"}},
        {"micLink", {"Mic SYNC", "话筒联调"}},
        {"musicLeft", {"Music", "音乐"}},
        {"musicRight", {"Music R", "音乐右"}},
        {"musicLink", {"Music SYNC", "音乐联调"}},
        {"outputMode", {"output mode", "输出模式"}},
        {"mainLink", {"Main SYNC", "主输出联调"}},
        {"spareLink", {"spare SYNC", "备用联调"}},
        {"rearLink", {"Rear SYNC", "后置联调"}},
        {"surroundLink", {"Surround SYNC", "环绕联调"}},
        {"imageSum", {"check sum", "校验和"}},
        {"freqCode", {"frequency", "频率"}},
        {"gainCode", {"gain", "增益"}},
        {"qIndex", {"Q", "Q"}},
        {"kind", {"type", "类型"}},
        {"eqBypass", {"EQ bypass", "均衡直通"}},
        {"extraBypass", {"extra EQ bypass", "附加均衡直通"}},
        {"volume", {"volume", "音量"}},
        {"volumeMute", {"volume mute", "音量静音"}},
        {"direct", {"direct", "直达声"}},
        {"directMute", {"direct mute", "直达声静音"}},
        {"highPass", {"HPF", "高通"}},
        {"lowPass", {"LPF", "低通"}},
        {"mainHighPass", {"main HPF", "主高通"}},
        {"side", {"side", "类别"}},
        {"slope", {"slope", "斜率"}},
        {"preDelay", {"pre-delay", "预延时"}},
        {"rightPreDelay", {"right pre-delay", "右预延时"}},
        {"delay", {"delay", "延时"}},
        {"rightDelay", {"right delay", "右延时"}},
        {"repeat", {"repeat", "重复"}},
        {"reverbTime", {"reverb time", "混响时间"}},
        {"level", {"level", "电平"}},
        {"feedback", {"feedback suppression", "反馈抑制"}},
        {"compressor", {"limit", "压限"}},
        {"limiter", {"limiter", "限幅"}},
        {"noiseGate", {"noise gate", "噪声门"}},
        {"threshold", {"threshold", "阈值"}},
        {"attack", {"attack", "启动时间"}},
        {"release", {"release", "释放时间"}},
        {"ratio", {"ratio", "比率"}},
        {"bassExciter", {"low exciter", "低音激励"}},
        {"trebleExciter", {"high exciter", "高音激励"}},
        {"amount", {"amount", "激励量"}},
        {"timbre", {"timbre", "音色"}},
        {"active", {"active", "启用"}},
        {"mute", {"mute", "静音"}},
        {"system", {"", ""}},
        {"band", {"", ""}},  // a dynamic band's own equaliser band
        {"presetNumber", {"device mode", "设备模式"}},
        {"phantomPower", {"phantom power", "幻象电源"}},
        {"inputSelect", {"input", "输入选择"}},
        {"sensitivityAndKey", {"key", "变调"}},
        {"remoteControl", {"remote control", "遥控"}},
    };
    return words;
}

constexpr std::array<Words, 3> kOutputSets{{{"Sing", "唱歌"}, {"Disco", "迪斯科"}, {"Decode", "解码"}}};
constexpr std::array<Words, 8> kOutputChannels{{{"Main L", "主输出左"},
                                                {"Main R", "主输出右"},
                                                {"Center", "中置"},
                                                {"SUB", "超低音"},
                                                {"Rear L", "后置左"},
                                                {"Rear R", "后置右"},
                                                {"Surround L", "环绕左"},
                                                {"Surround R", "环绕右"}}};
constexpr std::array<Words, 5> kMixSources{
    {{"Music", "音乐"}, {"Mic", "话筒"}, {"Echo A", "回声A"}, {"Echo B", "回声B"}, {"Reverb", "混响"}}};
constexpr std::array<Words, 3> kMasterVolumes{
    {{"Effect volume", "效果音量"}, {"Mic volume", "话筒音量"}, {"Music volume", "音乐音量"}}};
constexpr std::array<Words, 4> kInputGains{{{"VOD", "VOD"}, {"BGM", "BGM"}, {"COAX", "COAX"}, {"OPTI", "OPTI"}}};

const char* Pick(const Words& w, bool chinese) { return chinese ? w.chinese : w.english; }

template <std::size_t N>
std::string Indexed(const std::array<Words, N>& table, std::size_t i, bool chinese) {
    return i < N ? Pick(table[i], chinese) : std::to_string(i + 1);
}

// One component: "bands[3]" -> "band 4", "channels[1]" -> "Main R".
std::string ReadablePart(std::string_view part, bool chinese) {
    const std::size_t bracket = part.find('[');
    const std::string_view ident = part.substr(0, bracket);
    if (bracket == std::string_view::npos) {
        const auto& words = NameWords();
        const auto found = words.find(ident);
        return found == words.end() ? std::string(ident) : Pick(found->second, chinese);
    }
    const std::size_t index = std::size_t(std::atoi(std::string(part.substr(bracket + 1)).c_str()));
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
    if (ident == "inputGain") return std::string(chinese ? "输入增益 " : "input gain ") + Indexed(kInputGains, index, chinese);
    return std::string(ident) + " " + number;
}

std::vector<std::string_view> Parts(std::string_view name) {
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t dot = name.find('.');
        parts.push_back(name.substr(0, dot));
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    return parts;
}

std::string ReadableParts(const std::vector<std::string_view>& parts, bool chinese) {
    // An output channel reads "Main L band 2 gain (Decode)": the set comes last.
    std::string set;
    std::string text;
    for (std::string_view part : parts) {
        if (part.starts_with("outputSets[")) {
            set = ReadablePart(part, chinese);
            continue;
        }
        const std::string readable = ReadablePart(part, chinese);
        if (readable.empty()) continue;
        if (!text.empty()) text += ' ';
        text += readable;
    }
    if (!set.empty()) text += " (" + set + ")";
    // A name starts a line or a menu entry: "Input", "Maximum Mic volume".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

std::size_t EditableOffset(const FieldInfo& field) {
    return field.inSystem ? kEditableImageBytes + field.offset : field.offset;
}

// The fields whose bytes a run changed, in table order.
std::vector<const FieldInfo*> ChangedFields(const EditStep& step) {
    std::vector<const FieldInfo*> changed;
    for (const FieldInfo& field : AllFields()) {
        const std::size_t start = EditableOffset(field);
        for (const ByteRun& run : step.runs) {
            bool differs = false;
            for (std::size_t i = 0; i < field.width; ++i) {
                const std::size_t at = start + i;
                if (at < run.offset || at >= run.offset + run.after.size()) continue;
                differs |= run.before[at - run.offset] != run.after[at - run.offset];
            }
            if (differs) {
                changed.push_back(&field);
                break;
            }
        }
    }
    return changed;
}

}  // namespace

std::string ReadableFieldName(std::string_view fieldName, bool chinese) {
    return ReadableParts(Parts(fieldName), chinese);
}

std::string StepName(const EditStep& step, bool chinese) {
    const std::vector<const FieldInfo*> changed = ChangedFields(step);
    if (changed.empty()) return chinese ? "编辑" : "Edit";
    std::vector<std::string_view> common = Parts(changed.front()->name);
    for (const FieldInfo* field : changed) {
        const std::vector<std::string_view> parts = Parts(field->name);
        std::size_t same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same]) ++same;
        common.resize(same);
    }
    const std::string name = ReadableParts(common, chinese);
    return name.empty() ? (chinese ? "编辑" : "Edit") : name;
}

}  // namespace t6::app
