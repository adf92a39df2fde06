#pragma once
// A scratch folder for one fuzz process, on a memory file system where
// there is one (writers sync their files), removed when the process ends.
// Subfolders are emptied, not recreated, between inputs.
#include <string>
#include <vector>

namespace fuzzing {

class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder, made and emptied.
  std::string Fresh(const std::string& name) const;

  static void Write(const std::string& path, const std::string& bytes);
  static std::string Read(const std::string& path);
  // The names in `folder`, sorted.
  static std::vector<std::string> Names(const std::string& folder);

 private:
  std::string path_;
};

}  // namespace fuzzing
