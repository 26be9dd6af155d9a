// The panels' dialogs as tests answer them: a scripted file for the next
// open or save dialog (an empty name cancels), and a record of every
// question and message, so a test sees what a person would have been asked.
#pragma once

#include <string>
#include <vector>

#include "gui/gui_panel_controls.h"

class FakePanelDialogs final : public PanelDialogs {
 public:
  bool OpenFile(const FileRequest& request, std::string& name, std::string& folder) override {
    return Answer("open", request, name, folder);
  }
  bool SaveFile(const FileRequest& request, std::string& name, std::string& folder) override {
    return Answer("save", request, name, folder);
  }
  void Message(const char* text, const char* caption) override {
    messages.push_back(std::string(caption) + "|" + text);
  }

  std::string answer, answerFolder;   // the next dialog's choice; "" cancels
  std::vector<std::string> asked;     // "subfolder|title" per dialog
  std::vector<std::string> requests;  // "open|subfolder|title|filter|extension" per dialog
  std::vector<std::string> messages;  // "caption|text" per message box

 private:
  bool Answer(const char* kind, const FileRequest& request, std::string& name, std::string& folder) {
    asked.push_back(std::string(request.startSubfolder) + "|" + request.title);
    requests.push_back(std::string(kind) + "|" + request.startSubfolder + "|" + request.title + "|" + request.filter +
                       "|" + request.defaultExtension);
    if (answer.empty()) return false;
    name = answer, folder = answerFolder;
    return true;
  }
};
