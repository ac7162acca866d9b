// The settings dialog's window: 401 × 353, centred over the main window,
// four tabs and 閉じる below them. Its workings are SettingsDialog's; this
// only shows the controls and passes every change on.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "shell/engine.h"
#include "text/text_out.h"
#include "ui/imgui/dialog_window.h"
#include "ui/imgui/overlay.h"
#include "ui/imgui/window_ui.h"
#include "ui/settings_dialog.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

// Draws the settings dialog anew for each frame from the values SettingsDialog holds and hands
// each change back to it. PrepareSettingsDialog puts the characters of the texts into the glyph
// atlas, and DrawSettingsDialog then opens the window, the tab bar and the controls of the page in
// front. The small helpers place a widget and report a click through an out parameter. Changes are
// not made while drawing: they are wrapped in Later with the new value copied in, so the controls
// read through one reference stay the same until the frame is laid out. settingsShown_ and
// selectTab_ carry the choice of page between frames.
constexpr float kDialogWidth = 401, kDialogHeight = 353;
// By SettingsDialog::Tab; kTabOrder is the order they stand in.
constexpr const char* kTabs[] = {"システム設定", "音設定", "テキスト設定", "著作権表示",
                                  "テキスト出力"};
// Holds tab ids, not places: the text output page stands fourth here although its title is the
// last in kTabs. The draw loop walks this list, so a tab left out of it gets no page.
constexpr int kTabOrder[] = {SettingsDialog::kSystemTab, SettingsDialog::kSoundTab,
                             SettingsDialog::kTextTab, SettingsDialog::kTextOutTab,
                             SettingsDialog::kCopyrightTab};
// An item's place in this list is the value passed to SetTextOutUnit, so reordering the texts
// would change what a choice means. The same holds for the other radio lists below.
constexpr const char* kTextOutUnits[] = {"ページごと", "行ごと"};
// Drawn without a wrap position, so the line breaks in the text are what keep it inside the page.
constexpr const char* kTextOutNote =
    "辞書や読み上げのツールに、読んだ文をそのまま渡します。\n"
    "ソケットはこのパソコンの中（127.0.0.1）からだけ\n接続できます。";
constexpr const char* kScreenModes[] = {"ウィンドウ", "全画面"};
constexpr const char* kNormalFast[] = {"通常", "高速"};
// The count 6 is written out where this list is drawn, so a new item needs that number changed
// too.
constexpr const char* kRightClickItems[] = {"操作メニュー", "オートプレイ", "スキップ",
                                            "バックログ",   "枠消去",       "パニック"};
constexpr const char* kSmoothingItems[] = {"アンチ処理あり（※）", "アンチ処理なし"};
// The original pointed to a readme the player of this program does not
// have; the note says what the ※ controls are for instead.
constexpr const char* kFontNote =
    "※. 文字の表示に問題がある場合は、\n     別のフォントや描画方法をお試しください。";
constexpr const char* kCopyrightHeading = "本製品は以下の技術及び著作物を利用しております";

// What the program is built from, as each asks to be credited: one
// paragraph a line, wrapped to the box.
constexpr const char* kAttributions[] = {
    "Simple DirectMedia Layer (SDL2)",
    "Copyright (C) 1997-2023 Sam Lantinga. zlib License.",
    "",
    "FreeType",
    "Portions of this software are copyright (C) The FreeType Project (www.freetype.org). "
    "All rights reserved. FreeType License.",
    "",
    "Fontconfig",
    "Copyright (C) 2000-2007 Keith Packard and others. MIT License.",
    "",
    "libjpeg-turbo",
    "This software is based in part on the work of the Independent JPEG Group. "
    "Copyright (C) 2009-2023 D. R. Commander. BSD-style License.",
    "",
    "libogg, libvorbis",
    "Copyright (C) 2002-2020 Xiph.org Foundation. Redistribution and use in source and binary "
    "forms, with or without modification, are permitted under the BSD-style license of the "
    "Xiph.org Foundation. THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "
    "\"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES ARE DISCLAIMED.",
    "",
    "libgsm",
    "Copyright 1992-1994 Jutta Degener and Carsten Bormann, Technische Universitaet Berlin.",
    "",
    "mpg123",
    "Copyright (C) 1995-2023 the mpg123 project. LGPL 2.1.",
    "",
    "libpng",
    "Copyright (C) 1995-2023 The PNG Reference Library Authors. PNG License.",
    "",
    "Dear ImGui",
    "Copyright (C) 2014-2023 Omar Cornut. MIT License.",
    "",
    "IPAフォント (IPA明朝, IPAゴシック)",
    "Copyright (C) Information-technology Promotion Agency, Japan (IPA). "
    "IPA Font License Agreement v1.0.",
};

constexpr ImU32 kGroupLine = IM_COL32(0x80, 0x80, 0x80, 255);
// The white margin inside the notices' box.
constexpr float kNoticePadding = 4;

// Places the next widget at (x, y) of the dialog's client area.
void At(ImVec2 origin, float x, float y) {
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y));
}

// A captioned frame around a group of controls, as the original's group
// boxes and radio groups were drawn.
void GroupBox(ImVec2 origin, float x, float y, float w, float h, const char* caption) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The frame's top edge is 6 pixels below y so that the caption, which starts at y, sits across
  // it. For the box at (4, 0) sized 170 × 58, the line runs from (4, 6) to (174, 58) and the
  // caption starts at (12, 0).
  const ImVec2 a(origin.x + x, origin.y + y + 6), b(origin.x + x + w, origin.y + y + h);
  dl->AddRect(a, b, kGroupLine);
  const ImVec2 size = ImGui::CalcTextSize(caption);
  const ImVec2 at(a.x + 8, origin.y + y);
  // A patch in the window's background colour breaks the line behind the caption, with 2 pixels to
  // spare on each side. It has to come after the frame and before the text, as a draw list paints
  // in the order of its calls.
  dl->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + size.x + 2, at.y + size.y),
                    ImGui::GetColorU32(ImGuiCol_WindowBg));
  dl->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), caption);
}

// A radio group's items, one under the other; true when one was chosen.
bool RadioItems(ImVec2 origin, float x, float y, const char* const* items, int count, int current,
                int& chosen, float step = 18) {
  // With no click the result is false and chosen keeps its earlier value, so callers may read it
  // only after true.
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    At(origin, x, y + float(i) * step);
    // ImGui reports the press, not a change, so a click on the item already chosen also returns
    // true and its index is passed on again.
    if (ImGui::RadioButton(items[i], current == i)) {
      chosen = i;
      changed = true;
    }
  }
  return changed;
}

// Takes the setting as a number, where anything but 0 shows a tick, and gives the new state back
// as a bool. As with the radio items, chosen is written only on a click.
bool CheckBox(ImVec2 origin, float x, float y, const char* label, int value, bool& chosen) {
  At(origin, x, y);
  bool on = value != 0;
  if (!ImGui::Checkbox(label, &on)) return false;
  chosen = on;
  return true;
}

// A volume bar from −3000 (left, "-") to 0 (right, "+").
bool VolumeBar(ImVec2 origin, float x, float y, const char* id, int value, int& chosen) {
  At(origin, x, y);
  ImGui::TextUnformatted("-");
  At(origin, x + 12, y);
  ImGui::SetNextItemWidth(180);
  int v = value;
  // The empty format keeps the number off the bar. The slider works on a copy, and during a drag
  // it can report a change in frame after frame, so the new volume is passed on while the knob is
  // still moving.
  const bool changed = ImGui::SliderInt(id, &v, SettingsDialog::kVolumeMin,
                                        SettingsDialog::kVolumeMax, "");
  // The bar starts at x + 12 and is 180 wide, so it ends at x + 192 and the plus sign stands 4
  // pixels after it.
  At(origin, x + 196, y);
  ImGui::TextUnformatted("+");
  if (changed) chosen = v;
  return changed;
}

}  // namespace

// The labels are repeated here as they are written in DrawSettingsDialog. A label added or
// reworded there must be added here as well, or its characters may not be in the atlas when it is
// drawn.
void WindowUi::PrepareSettingsDialog(Overlay& overlay) {
  for (const char* text : kTabs) overlay.NeedGlyphs(text);
  for (const char* text : {"スクリーンモード", "グラフィック表示", "文字表示速度",
                           "未読でスキップ等を止める", "選択時にスキップ等を解除",
                           "メモリ使用量を節約する", "右クリック割り当て", "音声出力", "BGM",
                           "女声", "男声", "通常効果音", "エロ効果音", "ボリューム", "全体音量",
                           "ボイス", "その他", "クリックで音声再生を止めない", "文字表示機能",
                           "フォント指定(※)", "太字", "フォントサイズ", "フォント描画方法",
                           "閉じる", "設定", kFontNote, kCopyrightHeading})
    overlay.NeedGlyphs(text);
  // The lists are passed as plain pointers, which lose their length, so the loop counts on exactly
  // two items in each. The longer right-click list is walked separately below for that reason.
  for (const char* const* list : {kScreenModes, kNormalFast, kSmoothingItems, kTextOutUnits})
    for (int i = 0; i < 2; ++i) overlay.NeedGlyphs(list[i]);
  for (const char* text : {"テキストソケット (WebSocket)", "ソケットを開く", "ポート番号",
                           "送る単位", "クリップボード", "新しい文をクリップボードにコピーする",
                           kTextOutNote})
    overlay.NeedGlyphs(text);
  // The status is not a fixed label, so it is asked for here just as it is when the page is drawn.
  overlay.NeedGlyphs(engine_.TextOut().SocketStatus());
  for (const char* text : kRightClickItems) overlay.NeedGlyphs(text);
  for (const char* text : kAttributions) overlay.NeedGlyphs(text);
  // Font names come from the dialog's own list and go through Utf8 first, the same conversion the
  // drop-down uses to show them.
  for (const std::string& name : engine_.SystemMenu().SettingsDialog().FontNames())
    overlay.NeedGlyphs(Utf8(name));
  // The closed drop-down shows this name, which is asked of the dialog separately from the list,
  // so its characters are added on their own.
  overlay.NeedGlyphs(Utf8(engine_.SystemMenu().SettingsDialog().FaceShown()));
}

void WindowUi::DrawSettingsDialog(const LayerFrame& frame) {
  SettingsDialog& dialog = engine_.SystemMenu().SettingsDialog();
  const SettingsControls& c = dialog.Controls();
  // Done once for each showing. Setting selectTab_ on every frame would force the same page again
  // and the player could not leave it.
  if (!settingsShown_) {
    // A new showing opens on the page last used.
    settingsShown_ = true;
    selectTab_ = dialog.ActiveTab();
  }
  bool stayOpen = true;
  // ImGui takes the window's identity from the part after ### alone, so the caption can change
  // without making it a new window.
  const ImVec2 origin = BeginDialogWindow(frame, "設定###settings-dialog",
                                          ImVec2(kDialogWidth, kDialogHeight), &stayOpen);
  // Closing waits like any other change, so the rest of this frame is still drawn and each Begin
  // and Push below meets its End or Pop.
  if (!stayOpen) Later([&dialog] { dialog.RequestClose(); });
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, 2));

  At(origin, 8, 6);
  if (ImGui::BeginTabBar("##pages", ImGuiTabBarFlags_None)) {
    for (const int tab : kTabOrder) {
      // selectTab_ is a tab id for the one frame in which a page is to be brought forward, and −1
      // otherwise, which matches no tab.
      const ImGuiTabItemFlags tabFlags = selectTab_ == tab ? ImGuiTabItemFlags_SetSelected : 0;
      // False means this page is not in front. Its controls are then skipped, and so is
      // EndTabItem, which may only follow a BeginTabItem that returned true.
      if (!ImGui::BeginTabItem(kTabs[tab], nullptr, tabFlags)) continue;
      // The comparison limits the call to frames where the page in front differs from the one the
      // dialog remembers.
      if (tab != dialog.ActiveTab()) Later([&dialog, tab] { dialog.SetActiveTab(tab); });
      // The pages have their own origin below the tabs, and the positions in the cases count from
      // it: (4, 0) on a page is (12, 32) in the dialog.
      const ImVec2 page(origin.x + 8, origin.y + 32);
      // Shared by the controls of a page, one after another. The lambdas copy item and on, since a
      // later control may overwrite them before the change is carried out.
      int item = 0;
      bool on = false;
      switch (tab) {
        case SettingsDialog::kSystemTab:
          GroupBox(page, 4, 0, 170, 58, "スクリーンモード");
          // The second item, for example, sets item to 1, and SetScreenMode(1) is called later.
          if (RadioItems(page, 16, 18, kScreenModes, 2, c.screenMode, item))
            Later([&dialog, item] { dialog.SetScreenMode(item); });
          GroupBox(page, 4, 64, 170, 58, "グラフィック表示");
          if (RadioItems(page, 16, 82, kNormalFast, 2, c.graphicMode, item))
            Later([&dialog, item] { dialog.SetGraphicMode(item); });
          GroupBox(page, 4, 128, 170, 58, "文字表示速度");
          if (RadioItems(page, 16, 146, kNormalFast, 2, c.textSpeed, item))
            Later([&dialog, item] { dialog.SetTextSpeed(item); });
          GroupBox(page, 184, 0, 186, 130, "右クリック割り当て");
          if (RadioItems(page, 196, 18, kRightClickItems, 6, c.rightClick, item))
            Later([&dialog, item] { dialog.SetRightClick(item); });
          if (CheckBox(page, 184, 196, "未読でスキップ等を止める", c.seen, on))
            Later([&dialog, on] { dialog.SetSeen(on); });
          if (CheckBox(page, 184, 216, "選択時にスキップ等を解除", c.breakOnSelect, on))
            Later([&dialog, on] { dialog.SetBreakOnSelect(on); });
          if (CheckBox(page, 184, 236, "メモリ使用量を節約する", c.memorySave, on))
            Later([&dialog, on] { dialog.SetMemorySave(on); });
          break;
        case SettingsDialog::kSoundTab:
          GroupBox(page, 4, 0, 362, 62, "音声出力");
          if (CheckBox(page, 16, 18, "BGM", c.music, on)) Later([&dialog, on] { dialog.SetMusic(on); });
          if (CheckBox(page, 96, 18, "女声", c.femaleVoices, on))
            Later([&dialog, on] { dialog.SetFemaleVoices(on); });
          if (CheckBox(page, 176, 18, "男声", c.maleVoices, on))
            Later([&dialog, on] { dialog.SetMaleVoices(on); });
          if (CheckBox(page, 16, 38, "通常効果音", c.effects, on))
            Later([&dialog, on] { dialog.SetEffects(on); });
          if (CheckBox(page, 176, 38, "エロ効果音", c.adultEffects, on))
            Later([&dialog, on] { dialog.SetAdultEffects(on); });
          GroupBox(page, 4, 70, 362, 128, "ボリューム");
          At(page, 16, 90);
          ImGui::TextUnformatted("全体音量");
          if (VolumeBar(page, 120, 90, "##master", c.masterVolume, item))
            Later([&dialog, item] { dialog.SetMasterVolume(item); });
          At(page, 16, 114);
          // This row's name is itself a button that plays a sample, so the voice volume can be
          // judged by ear.
          if (ImGui::Button("ボイス", ImVec2(64, 20))) Later([&dialog] { dialog.PlaySampleVoice(); });
          if (VolumeBar(page, 120, 116, "##voice", c.voiceVolume, item))
            Later([&dialog, item] { dialog.SetVoiceVolume(item); });
          At(page, 16, 142);
          ImGui::TextUnformatted("その他");
          if (VolumeBar(page, 120, 142, "##other", c.effectVolume, item))
            Later([&dialog, item] { dialog.SetEffectVolume(item); });
          At(page, 16, 168);
          ImGui::TextUnformatted("BGM");
          if (VolumeBar(page, 120, 168, "##music", c.musicVolume, item))
            Later([&dialog, item] { dialog.SetMusicVolume(item); });
          if (CheckBox(page, 8, 208, "クリックで音声再生を止めない", c.cvThrough, on))
            Later([&dialog, on] { dialog.SetCvThrough(on); });
          break;
        case SettingsDialog::kTextTab: {
          GroupBox(page, 4, 0, 362, 200, "文字表示機能");
          At(page, 16, 20);
          ImGui::TextUnformatted("フォント指定(※)");
          At(page, 16, 38);
          ImGui::SetNextItemWidth(220);
          const std::vector<std::string>& names = dialog.FontNames();
          // The list is built only while the drop-down is open, and EndCombo belongs inside the
          // branch because it may follow only a true BeginCombo.
          if (ImGui::BeginCombo("##font", Utf8(dialog.FaceShown()).c_str())) {
            for (int i = 0; i < int(names.size()); ++i) {
              // The index becomes part of each row's identity, so two fonts with the same name
              // remain separate rows.
              ImGui::PushID(i);
              if (ImGui::Selectable(Utf8(names[size_t(i)]).c_str(), i == c.font))
                Later([&dialog, i] { dialog.SetFont(i); });
              ImGui::PopID();
            }
            ImGui::EndCombo();
          }
          if (CheckBox(page, 248, 38, "太字", c.bold, on)) Later([&dialog, on] { dialog.SetBold(on); });
          At(page, 16, 70);
          ImGui::TextUnformatted("フォントサイズ");
          At(page, 16, 88);
          ImGui::SetNextItemWidth(90);
          // ImGui edits a local copy, as the controls are read through a const reference; the new
          // number reaches the dialog through SetFontSize.
          int size = c.fontSize;
          if (ImGui::InputInt("##size", &size, 1, 1)) Later([&dialog, size] { dialog.SetFontSize(size); });
          GroupBox(page, 16, 120, 220, 62, "フォント描画方法");
          if (RadioItems(page, 28, 138, kSmoothingItems, 2, c.smoothing, item))
            Later([&dialog, item] { dialog.SetSmoothing(item); });
          At(page, 8, 212);
          // A wrap position counts from the window's left edge while page.x is a screen position,
          // so the window's own position is taken off. The text starts at 8 on the page and wraps
          // at 366, which leaves lines up to 358 pixels wide.
          ImGui::PushTextWrapPos(page.x - ImGui::GetWindowPos().x + 366);
          ImGui::TextUnformatted(kFontNote);
          ImGui::PopTextWrapPos();
          break;
        }
        case SettingsDialog::kTextOutTab: {
          GroupBox(page, 4, 0, 362, 130, "テキストソケット (WebSocket)");
          if (CheckBox(page, 16, 20, "ソケットを開く", c.textSocket, on))
            Later([&dialog, on] { dialog.SetTextSocket(on); });
          At(page, 16, 46);
          ImGui::TextUnformatted("ポート番号");
          At(page, 120, 44);
          ImGui::SetNextItemWidth(110);
          int port = c.textSocketPort;
          // The buttons step by 1, or by 100 with Ctrl held.
          if (ImGui::InputInt("##port", &port, 1, 100))
            Later([&dialog, port] { dialog.SetTextSocketPort(port); });
          At(page, 16, 72);
          ImGui::TextUnformatted("送る単位");
          // A step of 20 puts the two items at 72 and 92, clear of the status line at 110.
          if (RadioItems(page, 120, 72, kTextOutUnits, 2, c.textOutUnit, item, 20))
            Later([&dialog, item] { dialog.SetTextOutUnit(item); });
          At(page, 16, 110);
          ImGui::TextUnformatted(engine_.TextOut().SocketStatus().c_str());
          GroupBox(page, 4, 140, 362, 44, "クリップボード");
          if (CheckBox(page, 16, 160, "新しい文をクリップボードにコピーする", c.textClipboard, on))
            Later([&dialog, on] { dialog.SetTextClipboard(on); });
          At(page, 8, 196);
          ImGui::TextUnformatted(kTextOutNote);
          break;
        }
        case SettingsDialog::kCopyrightTab:
          At(page, 4, 0);
          ImGui::TextUnformatted(kCopyrightHeading);
          At(page, 4, 20);
          // The colour and padding must be in place before BeginChild, which reads them as it
          // opens the box, and they are taken off only after EndChild.
          ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(255, 255, 255, 255));
          ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kNoticePadding, 2));
          ImGui::BeginChild("##notices", ImVec2(362, 226), true);
          // Each notice wraps within the box (its scroll bar included)
          // rather than running out of it on the right.
          ImGui::PushTextWrapPos(0.0f);
          // An empty string still takes up one line, which makes the gap between two notices.
          for (const char* line : kAttributions) ImGui::TextUnformatted(line);
          ImGui::PopTextWrapPos();
          ImGui::EndChild();
          ImGui::PopStyleVar();
          ImGui::PopStyleColor();
          break;
      }
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // The request to bring a page forward is spent after one frame. Left set, it would pull the
  // player back to that page after a click on another tab.
  selectTab_ = -1;

  // 318 plus the width of 75 ends at 393, 8 pixels short of the dialog's right edge.
  At(origin, 318, 296);
  if (ImGui::Button("閉じる", ImVec2(75, 25))) Later([&dialog] { dialog.RequestClose(); });
  // Undoes the frame padding pushed before the tab bar. ImGui expects styles pushed inside a
  // window to be popped before that window ends.
  ImGui::PopStyleVar();
  EndDialogWindow(frame);
}

}  // namespace vellum
