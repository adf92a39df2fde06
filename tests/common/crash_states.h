#pragma once
// Every state of a folder that a power cut during a writer's run can leave,
// replayed from the call log that console::HostFiles keeps (KeepCallLog).
//
// The model, for a cut after any number of the logged calls:
// - a file's bytes are those of its last sync, plus any subset of the
//   writes and truncations made to it since (each applied or not, in the
//   order made);
// - the folder's names (files made, renamed, linked, unlinked) are those of
//   its last folder sync plus the changes made since up to some point: a
//   journal commits them in the order made, so it is a prefix of them.
// Names are taken as the log gives them (a folder part is a folder of its
// own for the folder syncs); symbolic links are not modelled.  The log must
// come from a run with no fault injected: every call is taken to have done
// what POSIX says it does.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/host_files.h"

namespace testing_support {

// The files of a folder: each name's file, names that are links of one
// file sharing it.
struct FolderImage {
  std::map<std::string, std::size_t> names;  // name -> index in `files`
  std::vector<std::string> files;            // their bytes

  const std::string* Find(const std::string& name) const {
    const auto it = names.find(name);
    return it == names.end() ? nullptr : &files[it->second];
  }
  bool SameFile(const std::string& a, const std::string& b) const {
    const auto i = names.find(a), j = names.find(b);
    return i != names.end() && j != names.end() && i->second == j->second;
  }
  // Files numbered in the order of their first name, the unnamed dropped:
  // two images of one state compare equal.
  FolderImage Canonical() const {
    FolderImage out;
    std::map<std::size_t, std::size_t> renumbered;
    for (const auto& [name, file] : names) {
      const auto [it, added] = renumbered.emplace(file, out.files.size());
      if (added) out.files.push_back(files[file]);
      out.names[name] = it->second;
    }
    return out;
  }
  bool operator==(const FolderImage&) const = default;
  auto operator<=>(const FolderImage&) const = default;
};

// The regular files at the top of `folder`; names of one inode share a file.
inline FolderImage ReadFolderImage(const std::string& folder) {
  FolderImage image;
  std::map<std::pair<dev_t, ino_t>, std::size_t> by_inode;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto [it, added] = by_inode.emplace(std::make_pair(st.st_dev, st.st_ino), image.files.size());
    if (added) {
      std::ifstream in(entry.path(), std::ios::binary);
      image.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    image.names[entry.path().filename().string()] = it->second;
  }
  return image.Canonical();
}

// Makes `image` the contents of the empty `folder`, links as links.
inline void WriteFolderImage(const FolderImage& image, const std::string& folder) {
  std::map<std::size_t, std::string> first_name;
  for (const auto& [name, file] : image.names) {
    const std::string path = folder + "/" + name;
    if (const auto it = first_name.find(file); it != first_name.end()) {
      std::filesystem::create_hard_link(it->second, path);
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.files[file].data(), static_cast<std::streamsize>(image.files[file].size()));
    first_name[file] = path;
  }
}

struct CrashState {
  FolderImage image;
  std::size_t cut;  // calls of the log made when the power went (the first cut that leaves it)
};

struct CrashReplay {
  std::vector<CrashState> states;  // each distinct one once
  std::vector<std::size_t> at_end;  // those a cut after the whole log leaves (indexes in `states`)
  FolderImage final;               // the folder after the whole log: check it against the real one
  std::string problem;             // why the replay could not be done, "" when it was
};

namespace crash_detail {

struct DataChange {
  int64_t at;          // offset of a write, length of a truncation
  std::string bytes;   // of a write
  bool truncate;
  void ApplyTo(std::string& file) const {
    const auto offset = static_cast<std::size_t>(at);
    if (truncate) {
      file.resize(offset);
      return;
    }
    if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  }
};

inline std::string FolderOfName(const std::string& name) {
  const auto slash = name.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

}  // namespace crash_detail

// Replays `log` over `before` (the folder when the logging began).  More
// than `max_unsynced` writes unsynced at one cut is a problem (2^n states).
inline CrashReplay ReplayCrashes(const FolderImage& before, const std::vector<console::FileCall>& log,
                                 std::size_t max_unsynced = 16) {
  using console::FileOp;
  using crash_detail::DataChange;
  CrashReplay out;
  struct File {
    std::string now;                  // as the running program sees it
    std::string synced;               // as its last sync left it on disk
    std::vector<DataChange> pending;  // since then
  };
  std::vector<File> files;
  for (const std::string& bytes : before.files) files.push_back({bytes, bytes, {}});
  // The names after each change of them; per folder, the one its last sync saw.
  std::vector<std::map<std::string, std::size_t>> names = {before.names};
  std::map<std::string, std::size_t> folder_synced;
  std::map<std::string, std::size_t> opened;  // name as opened -> its file
  std::map<FolderImage, std::size_t> seen;  // -> index in out.states

  auto change_names = [&](auto&& edit) {
    auto next = names.back();
    edit(next);
    names.push_back(std::move(next));
  };
  auto cut = [&](std::size_t at) {
    out.at_end.clear();  // the last cut made is the one after the whole log
    // Per folder, the names from its last sync on; every combination.
    std::set<std::string> folders;
    for (const auto& version : names)
      for (const auto& entry : version) folders.insert(crash_detail::FolderOfName(entry.first));
    std::vector<std::pair<std::string, std::size_t>> choice;  // folder, version of its names
    for (const std::string& f : folders) choice.emplace_back(f, folder_synced.count(f) ? folder_synced[f] : 0);
    while (true) {
      std::map<std::string, std::size_t> on_disk;
      for (const auto& [folder, version] : choice)
        for (const auto& entry : names[version])
          if (crash_detail::FolderOfName(entry.first) == folder) on_disk.insert(entry);
      // The unsynced data changes of the files named there.
      std::vector<std::pair<std::size_t, std::size_t>> unsynced;  // file, change
      std::set<std::size_t> named;
      for (const auto& entry : on_disk) named.insert(entry.second);
      for (const std::size_t f : named)
        for (std::size_t c = 0; c < files[f].pending.size(); ++c) unsynced.emplace_back(f, c);
      if (unsynced.size() > max_unsynced) {
        out.problem = "more than " + std::to_string(max_unsynced) + " unsynced writes at call " + std::to_string(at);
        return;
      }
      for (uint64_t mask = 0; mask < (uint64_t{1} << unsynced.size()); ++mask) {
        FolderImage image;
        image.names = on_disk;
        image.files.resize(files.size());
        for (const std::size_t f : named) image.files[f] = files[f].synced;
        for (std::size_t i = 0; i < unsynced.size(); ++i)
          if (mask & (uint64_t{1} << i)) files[unsynced[i].first].pending[unsynced[i].second].ApplyTo(image.files[unsynced[i].first]);
        FolderImage canonical = image.Canonical();
        const auto [it, added] = seen.emplace(canonical, out.states.size());
        if (added) out.states.push_back({std::move(canonical), at});
        out.at_end.push_back(it->second);
      }
      // The next combination of folder versions.
      std::size_t k = 0;
      for (; k < choice.size(); ++k) {
        if (++choice[k].second < names.size()) break;
        choice[k].second = folder_synced.count(choice[k].first) ? folder_synced[choice[k].first] : 0;
      }
      if (k == choice.size()) return;
    }
  };

  cut(0);
  for (std::size_t i = 0; i < log.size() && out.problem.empty(); ++i) {
    const console::FileCall& call = log[i];
    const auto& current = names.back();
    const auto named = current.find(call.name);
    const auto file_of = [&]() -> File* {
      const auto it = opened.find(call.name);
      return it == opened.end() ? nullptr : &files[it->second];
    };
    bool changed = true;
    switch (call.op) {
      case FileOp::kOpen: {
        const auto flags = static_cast<int>(call.value);
        if (named != current.end()) {
          if ((flags & O_CREAT) && (flags & O_EXCL)) break;  // refused
          opened[call.name] = named->second;
          if (flags & O_TRUNC) {
            File& f = files[named->second];
            f.now.clear();
            f.pending.push_back({0, {}, true});
          }
        } else if (flags & O_CREAT) {
          files.push_back({});
          const std::size_t made = files.size() - 1;
          change_names([&](auto& n) { n[call.name] = made; });
          opened[call.name] = made;
        }
        break;
      }
      case FileOp::kWrite:
      case FileOp::kTruncate:
        if (File* f = file_of()) {
          const DataChange c{call.value, call.bytes, call.op == FileOp::kTruncate};
          c.ApplyTo(f->now);
          f->pending.push_back(c);
        }
        break;
      case FileOp::kSync:
        if (File* f = file_of()) {
          f->synced = f->now;
          f->pending.clear();
        }
        break;
      case FileOp::kSyncFolder: folder_synced[call.name] = names.size() - 1; break;
      case FileOp::kRename: {
        const auto to = current.find(call.to);
        // A rename of two names of one file does nothing.
        if (named == current.end() || (to != current.end() && to->second == named->second)) break;
        const std::size_t file = named->second;
        change_names([&](auto& n) {
          n.erase(call.name);
          n[call.to] = file;
        });
        break;
      }
      case FileOp::kLink:
        if (named == current.end() || current.count(call.to)) break;
        change_names([&, file = named->second](auto& n) { n[call.to] = file; });
        break;
      case FileOp::kUnlink:
        if (named == current.end()) break;
        change_names([&](auto& n) { n.erase(call.name); });
        break;
      default: changed = false; break;
    }
    if (changed) cut(i + 1);
  }
  FolderImage final;
  final.names = names.back();
  for (const File& f : files) final.files.push_back(f.now);
  out.final = final.Canonical();
  return out;
}

}  // namespace testing_support
