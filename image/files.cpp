/*
 * Reads files whole and replaces them through a draft that is renamed into place. Before a write,
 * resolve follows links to the real target, so that draft and rename concern the same path. The
 * draft_file constructor does the work that can run out of space, commit does the rename, and the
 * destructor removes a draft that was not committed.
 */
#include "image/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using open_file = std::unique_ptr<FILE, decltype([](FILE* stream) { std::fclose(stream); })>;

// For a call that has just failed and set errno.
std::runtime_error call_error(const fs::path& file, const char* action) {
    // Read first, since building the message could change errno.
    const std::string cause = std::strerror(errno);
    return file_error(file, action + (": " + cause));
}

// Opening a pipe could block, and renaming over a device would remove it.
void refuse_special_file(const fs::path& file) {
    // A missing file passes here, and the caller's own open or access decides.
    std::error_code left_to_the_caller;
    const fs::file_status status = fs::status(file, left_to_the_caller);
    if (fs::is_directory(status)) {
        throw file_error(file, "is a folder, not a file");
    }
    if (fs::is_other(status)) {
        throw file_error(file, "is not a regular file");
    }
}

// The file that opening `file` would reach or create: a link's target is replaced, and the link
// stays. Nothing is folded by its spelling, or "missing/../name" would slip past every check.
fs::path resolve(const fs::path& file) {
    try {
        fs::path target = fs::current_path() / file;
        while (!fs::exists(target) && fs::is_symlink(target)) {
            // A relative link counts from its own folder: /a/link to "b/new" gives /a/b/new. An
            // absolute one replaces the whole path.
            target = target.parent_path() / fs::read_symlink(target);
        }
        // A new file has no canonical form yet, so its folder, which must exist, is resolved
        // instead.
        return fs::exists(target) ? fs::canonical(target)
                                  : fs::canonical(target.parent_path()) / target.filename();
    } catch (const fs::filesystem_error& error) {
        throw file_error(file, "cannot write: " + error.code().message());
    }
}

} // namespace

std::runtime_error file_error(const fs::path& file, const std::string& problem) {
    return std::runtime_error(file.string() + ": " + problem);
}

bytes read_file(const fs::path& file, uintmax_t limit) {
    refuse_special_file(file);
    const open_file stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        throw call_error(file, "cannot read");
    }
    // The size is settled here: bytes added later are left out, and a file that shrinks below it
    // fails the read.
    bytes contents(std::min(fs::file_size(file), limit));
    if (std::fread(contents.data(), 1, contents.size(), stream.get()) != contents.size()) {
        throw std::feof(stream.get()) ? file_error(file, "ended early while it was read")
                                      : call_error(file, "cannot read");
    }
    return contents;
}

void check_replaceable(const fs::path& file) {
    refuse_special_file(file);
    const fs::path target = resolve(file);
    // A rename does not ask for write permission on the old file, so a read-only one is refused
    // here. The folder needs both rights because the draft is made and renamed in it.
    if ((access(target.c_str(), W_OK) != 0 && errno != ENOENT) ||
        access(target.parent_path().c_str(), W_OK | X_OK) != 0) {
        throw call_error(file, "cannot write");
    }
}

bool same_file(const fs::path& one, const fs::path& other) {
    std::error_code not_there_yet;
    // equivalent catches two hard links, whose resolved paths differ. It cannot judge a missing
    // file, so then the paths decide.
    return fs::equivalent(one, other, not_there_yet) || resolve(one) == resolve(other);
}

void replace_file(const fs::path& file, byte_view contents) {
    draft_file(file, contents).commit();
}

draft_file::draft_file(const fs::path& file, byte_view contents) : file_(file) {
    check_replaceable(file);
    target_ = resolve(file);

    // Beside the target, since only a rename within one file system is atomic.
    draft_ = target_.parent_path() / (".draft-" + std::to_string(std::random_device()()));
    const open_file stream(std::fopen(draft_.c_str(), "wbx"));
    if (!stream) {
        throw call_error(file, "cannot write");
    }
    if (struct stat old = {}; stat(target_.c_str(), &old) == 0) {
        fchmod(fileno(stream.get()), old.st_mode & ACCESSPERMS); // not every file system can
    }
    // The data goes to the system and then to the disk before commit can give it the target's
    // name.
    if (std::fwrite(contents.data(), 1, contents.size(), stream.get()) != contents.size() ||
        std::fflush(stream.get()) != 0 || fsync(fileno(stream.get())) != 0) {
        // A constructor that throws gets no destructor call, so the draft is removed here, and the
        // removal must not change the cause that is reported.
        const int cause = errno;
        std::remove(draft_.c_str());
        errno = cause;
        throw call_error(file, "cannot write");
    }
}

draft_file::~draft_file() {
    std::remove(draft_.c_str()); // after a commit there is nothing left to remove
}

void draft_file::commit() {
    if (std::rename(draft_.c_str(), target_.c_str()) != 0) {
        throw call_error(file_, "cannot write");
    }
}

temporary_folder::temporary_folder() {
    std::error_code error;
    const fs::path parent = fs::temp_directory_path(error);
    if (error) {
        throw std::runtime_error("no folder for temporary files (see TMPDIR): " + error.message());
    }
    // Absolute, so that it holds for a process running in another folder. mkdtemp fills in the X's
    // in place.
    std::string name = fs::absolute(parent) / "brenvik-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
        throw call_error(name, "cannot create");
    }
    path_ = name;
}

temporary_folder::~temporary_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
