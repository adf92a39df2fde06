#pragma once
// Runs a check in a child process that holds no privileges: as root the
// child becomes the user "nobody" first, so that permission bits bind it
// whoever runs the tests.
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

// The child's exit status: what `check` returned (0 to 125), 126 when the
// privileges could not be dropped, 127 when the child did not end normally.
inline int RunAsNobody(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
      const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
      if (::geteuid() == 0) ::_exit(126);
    }
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 127;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
