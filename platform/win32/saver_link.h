#pragma once

#include <memory>
#include <vector>

#include "platform/win32/form_link.h"

class Form;

// The forms of a screen saver on Windows, one for each of its windows (one
// a monitor when it runs full screen), each with its FormLink. Like
// form_link.h, this header keeps platform/gdi.h away from <windows.h>.
class SaverForms {
 public:
  using MakeForm = std::unique_ptr<Form> (*)();

  explicit SaverForms(MakeForm make_form);
  ~SaverForms();
  SaverForms(const SaverForms&) = delete;
  SaverForms& operator=(const SaverForms&) = delete;

  // A new form and its link, valid as long as this object.
  FormLink& Add();

 private:
  MakeForm make_form_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::unique_ptr<FormLink>> links_;
};

// Runs the screen saver the command line asks for; the program's exit
// status. Defined in saver_host.cpp.
int RunWin32Saver(SaverForms& forms, const char* program_name, const char* title, int argc, char** argv);
