// The frame every dialog of the window layer shares: a fixed window of the
// given size, centred over the main window and held inside it, its caption
// in white, in the dialogs' small face.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ui/imgui/window_layer.h"

namespace vellum {

// Begins the window; `closeBox` (null: none) shows a close box and is
// cleared when it is clicked. Returns the client area's top-left corner.
inline ImVec2 BeginDialogWindow(const LayerFrame& frame, const char* title, ImVec2 size,
                                bool* closeBox = nullptr) {
  const ImVec2 pos(std::max(0.0f, std::floor((float(frame.width) - size.x) / 2)),
                   std::max(0.0f, std::floor((float(frame.height) - size.y) / 2)));
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  // The dialog keeps the keyboard, except from a pop-up list it opened
  // (a combo box's): focusing its window would close that list at once.
  if (!frame.inputBlocked && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup))
    ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  // A box on top takes every input.
  if (frame.inputBlocked) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin(title, closeBox, flags);
  ImGui::PopStyleColor();
  if (frame.stripFont) ImGui::PushFont(frame.stripFont);
  return ImVec2(pos.x, pos.y + ImGui::GetFrameHeight());
}

inline void EndDialogWindow(const LayerFrame& frame) {
  if (frame.stripFont) ImGui::PopFont();
  ImGui::End();
}

// An edit box's buffer set to a UTF-8 text, cut to fit with its zero.
template <size_t N>
void CopyInto(char (&box)[N], const std::string& utf8) {
  const size_t n = std::min(utf8.size(), N - 1);
  std::memcpy(box, utf8.data(), n);
  box[n] = '\0';
}

// In an edit callback: the box shows `kept` (UTF-8) when the game kept
// something other than what was typed.
inline void ShowKept(ImGuiInputTextCallbackData* data, const std::string& typed,
                     const std::string& kept) {
  if (kept == typed) return;
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, kept.c_str());
}

}  // namespace vellum
