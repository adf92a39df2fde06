#pragma once
// The frame that the file routines which must never stop the program stand
// on.  While a routine runs in it, a device failure (the platform's critical
// error: drive not ready, medium gone, I/O error) neither prompts nor stops:
// it is noted by CriticalErrorHandler, and the CallDos that met it abandons
// the rest of the routine, whose clean-up step then runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace support {

// The host errno values that stand for critical errors.  Every other failure
// (a missing file, a refused access) is an ordinary outcome of the service.
bool IsCriticalError(int error);

inline constexpr std::size_t kMaxNameLength = 64;

class DosFrame {
 public:
  // What the platform calls on a critical error; the answer 0 means ignore
  // it and let the service return its failure.
  using Handler = std::function<int16_t(int error)>;
  // A platform service: a value >= 0 on success, -errno on failure.
  using Service = std::function<int64_t()>;

  DosFrame() = default;
  ~DosFrame();
  DosFrame(const DosFrame&) = delete;
  DosFrame& operator=(const DosFrame&) = delete;

  // Runs a routine in the frame: BeginDosWork, the steps, and EndDosWork as
  // the last action on every way out.  When CallDos abandons the steps, the
  // rest of them is skipped and `clean_up` runs in their place.  Any other
  // escape from the steps is taken the same way, so nothing leaves the frame.
  void Run(const std::function<void()>& steps, std::function<void()> clean_up);

  // Notes the clean-up step, keeps the handler in force and installs
  // CriticalErrorHandler, clears CriticalErrorSeen.
  void BeginDosWork(std::function<void()> clean_up);
  // Issues one service.  A critical error it met goes to the handler in
  // force; when that is CriticalErrorHandler, the flag it set is cleared and
  // the steps given to Run are abandoned.  Otherwise, and outside Run, the
  // service's own outcome comes back.
  int64_t CallDos(const Service& service);
  // Puts back the handler that BeginDosWork replaced.
  void EndDosWork();
  // Notes the critical error and tells the platform to ignore it.
  int16_t CriticalErrorHandler(int error);

  // Takes a name of 1 to 64 characters into NameBuffer, followed by a zero
  // byte; false for any other name, which the routine treats as a failure.
  bool ConvertName(const std::string& name);
  const std::array<char, kMaxNameLength + 1>& NameBuffer() const { return name_buffer_; }
  // The converted name as the host services take it.
  std::string Name() const { return std::string(name_buffer_.data()); }

  bool CriticalErrorSeen() const { return critical_error_seen_; }
  // The handler the platform calls now; empty when none is in force.
  const Handler& HandlerInForce() const { return handler_in_force_; }
  void SetHandlerInForce(Handler handler) { handler_in_force_ = std::move(handler); }

 private:
  std::array<char, kMaxNameLength + 1> name_buffer_{};
  bool critical_error_seen_ = false;
  bool working_ = false;
  bool running_steps_ = false;
  Handler handler_in_force_;
  Handler saved_handler_;
  std::function<void()> clean_up_;
};

}  // namespace support
