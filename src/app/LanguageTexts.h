// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the main window, the about box and the progress dialog, each
// in Chinese and English. Which one shows is chosen when the text is set, by
// Model::uiChinese (pages::Pick).
#pragma once

#include <array>

#include "model/model.h"
#include "pages/BiText.h"

namespace t6::app {

using pages::Pick;

// Tab texts by Tab (model.h): Music ... System. Kept for the whole run.
inline constexpr std::array<BiText, kTabCount> kTabTexts{{
    {"音乐", "Music"},
    {"动态均衡", "DEQ"},
    {"话筒", "Mic"},
    {"效果", "Effect"},
    {"主输出", "Main"},
    {"中置", "Center"},
    {"超低音", "SUB"},
    {"后置", "Rear"},
    {"环绕", "Surround"},
    {"系统", "System"},
}};

namespace text {

// Labels of the three master strips (3800, 3801, 3802).
inline constexpr BiText kMusicVolume{"音乐音量", "Music Vol"};
inline constexpr BiText kMicVolume{"话筒音量", "Mic Vol"};
inline constexpr BiText kEffectVolume{"效果音量", "Effect Vol"};

inline constexpr BiText kCaption{"多功能音频处理器 SV-1.06", "T6 Muti-Purpose Audio Processor SV-1.06"};

// The mode list 1025, item 0 and item 1.
inline constexpr BiText kEasyMode{"简易模式", "Easy Mode"};
inline constexpr BiText kFullMode{"全功能模式", "Full Mode"};

// The connect button 3831 and the status label 3830.
inline constexpr BiText kConnect{"联机", "Connect"};
inline constexpr BiText kDisconnect{"断开", "Disconnect"};
inline constexpr BiText kOffLine{"脱机", "Off Line"};

// The language button names the language a press switches to.
inline constexpr BiText kLanguageButton{"English", "中文"};

// The progress dialog.
inline constexpr BiText kTransferCaption{"数据传输", "Data transmission"};
inline constexpr BiText kTransferWaiting{"数据正在传输中", "Data transmission"};
inline constexpr BiText kLookupText{"设备查找中", "Device lookup"};
inline constexpr BiText kLookupCaption{"设备查找中", "Device lookup "};

// Preset files: before a save replaces a file (%1 is its name), and before
// Import all replaces the unit's modes.
inline constexpr BiText kReplaceFile{"“%1”已存在。\n要替换它吗？",
                                     "\"%1\" already exists.\nDo you want to replace it?"};
// %1: what is wrong, "field echoA.volume holds 200, outside 0..100".
inline constexpr BiText kFileOutOfRange{"此文件中 %1。\n仍要导入吗？", "In this file, %1.\nLoad it all the same?"};
inline constexpr BiText kUnitOutOfRange{"设备的设置中 %1；页面显示最接近的值。",
                                        "In the unit's settings, %1; the page shows the nearest value."};
inline constexpr BiText kReplaceUnitBank{"导入所有将替换设备上的全部 21 个模式。\n是否继续？",
                                         "Import all replaces all 21 device modes on the unit.\nContinue?"};
// A file opened from the desktop (the program's command line).
inline constexpr BiText kOfferPreset{"要载入“%1”作为当前设置吗？", "Load \"%1\" as the current settings?"};
inline constexpr BiText kOfferBank{"要载入预设库“%1”吗？", "Load the preset bank \"%1\"?"};

// The edit menu at the right end of the tab row: undo, redo and the A/B
// memories. "%1" is the step's name, "%2" the number of differing values.
inline constexpr BiText kEditMenu{"编辑", "Edit"};
inline constexpr BiText kUndoStep{"撤销 %1", "Undo %1"};
inline constexpr BiText kRedoStep{"重做 %1", "Redo %1"};
inline constexpr BiText kNothingToUndo{"无可撤销", "Nothing to undo"};
inline constexpr BiText kNothingToRedo{"无可重做", "Nothing to redo"};
inline constexpr BiText kSwitchToA{"切换到 A", "Switch to A"};
inline constexpr BiText kSwitchToB{"切换到 B", "Switch to B"};
inline constexpr BiText kCopyAToB{"复制 A → B", "Copy A → B"};
inline constexpr BiText kCopyBToA{"复制 B → A", "Copy B → A"};
inline constexpr BiText kAbStep{"A/B 切换", "A/B switch"};
inline constexpr BiText kImportFileStep{"导入文件", "Import file"};

// "Compare with file…" in the edit menu and its list. "%1" is the file's
// name, then the number of differing settings.
inline constexpr BiText kCompareWithFile{"与文件比较…", "Compare with file…"};
inline constexpr BiText kCompareCaption{"与 %1 比较", "Compared with %1"};
inline constexpr BiText kCompareSame{"文件与当前设置相同。", "The file holds the same settings as the window."};
inline constexpr BiText kCompareCount{"%1 项设置不同。双击一项可转到其页面。",
                                      "%1 settings differ. Double-click one to go to its page."};
inline constexpr BiText kCompareSetting{"设置", "Setting"};
inline constexpr BiText kCompareHere{"当前", "This window"};
inline constexpr BiText kCompareFile{"文件", "File"};
inline constexpr BiText kAbLiveA{"A 生效 · %2 项不同", "A live · %2 differ"};
inline constexpr BiText kAbLiveB{"B 生效 · %2 项不同", "B live · %2 differ"};

// What the link does, in the status label 3830 ("%1/%2": frames read of all).
inline constexpr BiText kSearching{"正在查找设备…", "Searching…"};
inline constexpr BiText kReconnecting{"正在重新连接…", "Reconnecting…"};
inline constexpr BiText kReadingUnit{"正在读取设备 %1/%2", "Reading the unit %1/%2"};
inline constexpr BiText kTransferring{"数据传输 %1/%2", "Data transmission %1/%2"};
inline constexpr BiText kUnitLost{"设备断开，等待重新连接", "Unit lost, watching for it"};

// Whether every change reached the unit, on the tab row; "%1" the number.
inline constexpr BiText kAllOnUnit{"所有更改已在设备上", "All changes on the unit"};
inline constexpr BiText kOneChangeWaiting{"1 项更改待发送", "1 change waiting"};
inline constexpr BiText kChangesWaiting{"%1 项更改待发送", "%1 changes waiting"};

// The question after a reconnection while changes of the user's wait; the
// second answer also names its undo step.
inline constexpr BiText kUntoldQuestion{"设备已连接，但您的 %1 项更改尚未发送到设备。",
                                        "The unit is connected, but %1 of your changes have not reached it."};
inline constexpr BiText kUntoldQuestionOne{"设备已连接，但您的 1 项更改尚未发送到设备。",
                                           "The unit is connected, but 1 of your changes has not reached it."};
inline constexpr BiText kSendMyChanges{"将我的 %1 项更改发送到设备", "Send my %1 changes to the unit"};
inline constexpr BiText kSendMyChange{"将我的 1 项更改发送到设备", "Send my 1 change to the unit"};
inline constexpr BiText kTakeUnitSettings{"采用设备的设置", "Take the unit's settings"};

// The port list of the connect button.
inline constexpr BiText kChoosePort{"选择端口", "Choose the port"};
inline constexpr BiText kSearchAll{"搜索全部", "Search all"};
inline constexpr BiText kLastPort{"上次应答的端口: %1", "Last port that answered: %1"};
inline constexpr BiText kNoPortFound{"未找到端口", "No port found"};
inline constexpr BiText kUsbLocation{"USB %1", "USB %1"};

// The about box and the entry of the status area's menu that opens it.
inline constexpr BiText kAboutMenuItem{"关于(&A)...", "&About..."};
inline constexpr BiText kAboutCaption{"关于", "About"};
inline constexpr BiText kAboutVersion{"1.0 版", "Version 1.0"};
inline constexpr BiText kAboutOk{"确定", "OK"};

}  // namespace text

}  // namespace t6::app
