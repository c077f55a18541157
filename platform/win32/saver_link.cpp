/*
 * Pairs each saver window's form with its FormLink and keeps both alive until the saver's run
 * returns.
 */
#include "platform/win32/saver_link.h"

#include "platform/form/form.h"
#include "platform/kit/saver_backend.h"

SaverForms::SaverForms(MakeForm make_form) : make_form_(make_form) {}

// The links go first: each refers to its form.
SaverForms::~SaverForms() { links_.clear(); }

FormLink& SaverForms::Add() {
  forms_.push_back(make_form_());
  // The link's reference survives growth of forms_, which moves only the pointers.
  links_.push_back(std::make_unique<FormLink>(*forms_.back()));
  return *links_.back();
}

int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* title, int argc, char** argv) {
  SaverForms forms(make_form);
  return RunWin32Saver(forms, program_name, title, argc, argv);
}
