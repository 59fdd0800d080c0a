/*
 * Builds gzip-compressed pax tar archives with libarchive from a list of entries, so tests can
 * craft any path, type, mode or link target. The entry type picks the form: a symlink stores its
 * target, a regular file whose path starts with "hard:" becomes a hard link, and other regular
 * files carry their bytes. Calls run open, then header and data per entry, then close and free.
 */
#pragma once
// Writes small tar archives entry by entry, including entries a honest build never makes.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tapquarry::update::testing {

struct tar_entry {
  std::string path;
  unsigned type = AE_IFREG;
  std::string content;  // a file's bytes, or a link's target
  unsigned mode = 0644;
};

inline void write_tar(const std::filesystem::path& file, const std::vector<tar_entry>& entries) {
  archive* out = archive_write_new();
  archive_write_set_format_pax_restricted(out);
  archive_write_add_filter_gzip(out);
  archive_write_open_filename(out, file.c_str());
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    // A type of 0 is written as a regular file.
    archive_entry_set_filetype(entry, e.type == 0 ? AE_IFREG : e.type);
    archive_entry_set_perm(entry, e.mode);
    if (e.type == AE_IFLNK) {
      archive_entry_set_symlink(entry, e.content.c_str());
    } else if (e.type == AE_IFREG && !e.content.empty() && e.path.rfind("hard:", 0) == 0) {
      archive_entry_set_pathname(entry, e.path.substr(5).c_str());
      archive_entry_set_hardlink(entry, e.content.c_str());
    } else if (e.type == AE_IFREG) {
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    }
    archive_write_header(out, entry);
    // Hard-link entries carry no data.
    if (e.type == AE_IFREG && e.path.rfind("hard:", 0) != 0) {
      archive_write_data(out, e.content.data(), e.content.size());
    }
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

}  // namespace tapquarry::update::testing
