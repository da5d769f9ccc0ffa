// Whole files. Failures are std::runtime_error, with a message that is ready for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;
using byte_view = std::span<const uint8_t>;

std::runtime_error file_error(const std::filesystem::path& file, const std::string& problem);

// Reads a regular file, or its first `limit` bytes.
bytes read_file(const std::filesystem::path& file,
                uintmax_t limit = std::numeric_limits<uintmax_t>::max());

// Fails where replace_file can be seen to be hopeless, so that no work is done for nothing.
void check_replaceable(const std::filesystem::path& file);

// Whether both paths lead to one file, or would once it is written.
bool same_file(const std::filesystem::path& one, const std::filesystem::path& other);

// All or nothing: `file` is at every moment either what it was or the whole of `contents`.
void replace_file(const std::filesystem::path& file, byte_view contents);

// replace_file in two steps: `contents` go to the disk at once, but `file` changes only on commit.
class draft_file {
public:
    draft_file(const std::filesystem::path& file, byte_view contents);
    draft_file(const draft_file&) = delete;
    draft_file& operator=(const draft_file&) = delete;
    ~draft_file();

    void commit();

private:
    std::filesystem::path file_;   // as the caller named it
    std::filesystem::path target_; // where that leads
    std::filesystem::path draft_;
};

// A new, private folder, removed with all that it holds.
class temporary_folder {
public:
    temporary_folder();
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;
    ~temporary_folder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};
