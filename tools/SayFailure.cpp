/*
 * Joins the platform's noted cause to FailureLine's text and writes it out.
 */
#include "SayFailure.h"

#include <cstdio>

#include "ErrorText.h"
#include "platform/errorcause.h"

void SayFailure(const std::string& doing, DWORD error, bool verbose) {
  std::fputs(FailureLine(doing, error, verbose, GetErrorCauseName(error)).c_str(), stderr);
}
