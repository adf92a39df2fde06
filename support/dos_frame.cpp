#include "support/dos_frame.h"

#include <cerrno>
#include <utility>

namespace support {
namespace {

// Thrown by CallDos to leave the steps of the running routine; caught only
// by Run, which goes on with the routine's clean-up step.
struct Abandoned {};

// Failures come back as -errno; anything below this is no errno.
constexpr int64_t kErrnoLimit = 4096;

}  // namespace

bool IsCriticalError(int error) {
  switch (error) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EMEDIUMTYPE:
      return true;
    default:
      return false;
  }
}

DosFrame::~DosFrame() {
  if (working_) EndDosWork();
}

void DosFrame::Run(const std::function<void()>& steps, std::function<void()> clean_up) {
  BeginDosWork(std::move(clean_up));
  running_steps_ = true;
  try {
    steps();
  } catch (...) {
    // Abandoned by CallDos, or a failure of our own such as memory: either
    // way the routine ends through its clean-up step and reports nothing.
    try {
      if (clean_up_) clean_up_();
    } catch (...) {
    }
  }
  running_steps_ = false;
  EndDosWork();
}

void DosFrame::BeginDosWork(std::function<void()> clean_up) {
  clean_up_ = std::move(clean_up);
  saved_handler_ = std::move(handler_in_force_);
  handler_in_force_ = [this](int error) { return CriticalErrorHandler(error); };
  critical_error_seen_ = false;
  working_ = true;
}

int64_t DosFrame::CallDos(const Service& service) {
  const int64_t outcome = service();
  if (outcome < 0 && outcome > -kErrnoLimit && IsCriticalError(static_cast<int>(-outcome)) && handler_in_force_) {
    // The service has already failed; the answer only matters to a platform
    // that would otherwise stop, so it is not looked at here.
    handler_in_force_(static_cast<int>(-outcome));
  }
  if (critical_error_seen_) {
    critical_error_seen_ = false;
    if (running_steps_) throw Abandoned{};
  }
  return outcome;
}

void DosFrame::EndDosWork() {
  handler_in_force_ = std::move(saved_handler_);
  saved_handler_ = nullptr;
  clean_up_ = nullptr;
  working_ = false;
}

int16_t DosFrame::CriticalErrorHandler(int /*error*/) {
  critical_error_seen_ = true;
  return 0;
}

bool DosFrame::ConvertName(const std::string& name) {
  // A zero byte would end the name early and make the service act on a
  // shorter name than the one given.
  if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string::npos) return false;
  name_buffer_.fill('\0');
  name.copy(name_buffer_.data(), name.size());
  return true;
}

}  // namespace support
