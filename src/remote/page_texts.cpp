// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/page_texts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fields/field_table.h"
#include "model/bi_text.h"
#include "protocol/connection.h"

namespace t6::remote {
namespace {

struct PageText {
    const char* key;
    BiText text;
};

// The labels as the window shows them: the master strips, the effect tab's
// selectors and wet volumes, the music page's key, the system page's input,
// mode and meters; then what only the page says.
constexpr PageText kTexts[] = {
    {"effectVolume", {"效果音量", "Effect Vol"}},
    {"micVolume", {"话筒音量", "Mic Vol"}},
    {"musicVolume", {"音乐音量", "Music Vol"}},
    {"mute", {"静音", "Mute"}},
    {"mic", {"话筒", "Mic"}},
    {"music", {"音乐", "Music"}},
    {"echoA", {"回声A", "EchoA"}},
    {"echoB", {"回声B", "EchoB"}},
    {"reverb", {"混响", "Reverb"}},
    {"echoVolume", {"回声音量", "Echo Wet Volume"}},
    {"reverbVolume", {"混响音量", "Reverb Wet Volume"}},
    {"key", {"音乐变调", "Key Control"}},
    {"input", {"输入选择", "Music Input"}},
    {"mode", {"模式", "Mode"}},
    {"recall", {"调用设备模式", "Recall Mode"}},
    {"meters", {"电平", "Levels"}},
    {"offLine", {"脱机", "Off Line"}},
    {"unitGone", {kUnableToOpenChinese.data(), kUnableToOpenEnglish.data()}},
    {"serverGone",
     {"远程控制已停止：程序已关闭或网络中断。正在重新连接…",
      "The remote control has stopped: the program was closed or the network is down. Reconnecting…"}},
    {"noToken",
     {"请用带令牌的地址打开本页（…/#token=…）。", "Open this page with its address and token (…/#token=…)."}},
    {"refused",
     {"令牌无效：请在程序中重新扫描二维码。", "The token is not valid: scan the code in the program again."}},
};

// The twelve meters, as the system page names them.
constexpr BiText kMeterNames[] = {
    {"音乐左", "Music L"}, {"音乐右", "Music R"}, {"话筒A", "Mic A"},   {"话筒B", "Mic B"},
    {"主左", "Main L"},    {"主右", "Main R"},    {"中置", "Center"},   {"超低音", "SUB"},
    {"后左", "Rear L"},    {"后右", "Rear R"},    {"环绕左", "Surr L"}, {"环绕右", "Surr R"},
};

}  // namespace

QByteArray PageTextsJson() {
    QJsonObject english, chinese;
    for (const PageText& entry : kTexts) {
        english.insert(entry.key, QString::fromUtf8(entry.text.english));
        chinese.insert(entry.key, QString::fromUtf8(entry.text.chinese));
    }
    QJsonArray metersEnglish, metersChinese;
    for (const BiText& name : kMeterNames) {
        metersEnglish.append(QString::fromUtf8(name.english));
        metersChinese.append(QString::fromUtf8(name.chinese));
    }
    english.insert("meterNames", metersEnglish);
    chinese.insert("meterNames", metersChinese);
    QJsonArray inputs;
    const FieldInfo& input = *FindField("system.inputSelect");
    for (unsigned code = input.form.minimum; code <= input.form.maximum; ++code)
        inputs.append(QString::fromStdString(ShownText(input, code)));
    return QJsonDocument(QJsonObject{{"en", english}, {"zh", chinese}, {"inputs", inputs}})
        .toJson(QJsonDocument::Compact);
}

QByteArray ServedPage() {
    static const QByteArray page = [] {
        QFile file(":/remote/remote.html");
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        // The texts hold no "<": they cannot end the script they stand in.
        return file.readAll().replace("/*TEXTS*/{}", PageTextsJson());
    }();
    return page;
}

}  // namespace t6::remote
